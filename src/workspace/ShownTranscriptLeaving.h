#pragma once

#include <functional>

// Leaving the transcript the window shows, as every move to another recording or to a list asks for it.
class ShownTranscriptLeaving {
public:
    // Runs the move away from the shown transcript once the transcript may be left: at once, unless edits of a
    // transcript could not be written; then once they are, or once the user discarded them. Not when the user
    // stays.
    virtual void whenShownTranscriptMayBeLeft(std::function<void()> move) = 0;
    // What every way of leaving the shown transcript (closing it, or showing another recording's) must do: its
    // media stops and is let go, and its selected turns are forgotten, since their numbers mean nothing in the
    // next transcript.
    virtual void leaveShownTranscript() = 0;
    // Leaving the shown transcript for a list also stops its playback, as no sound may go on with no control on
    // screen, and drops a transcript still being read for the window: the list is where the user went.
    virtual void closeShownTranscript() = 0;

protected:
    ~ShownTranscriptLeaving() = default;
};
