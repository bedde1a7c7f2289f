#pragma once

#include "models/Error.h"

#include <functional>

struct MeetingRecording;

// Opening a listed recording, as a feature that brings recordings in asks for it.
class RecordingSelecting {
public:
    // Opens the recording at once and shows its transcript once it is read; `whenShown` runs then, unless
    // another recording was opened meanwhile. Leaving a shown transcript whose edits could not be written waits for
    // them, or for the user's word (see `SavedTranscriptOpener::whenShownTranscriptMayBeLeft`).
    virtual void selectRecording(const MeetingRecording &recording, std::function<void()> whenShown = {}) = 0;
    // Opens the recording that `prepare` makes ready on a worker (installing it, say): once it is, `whenReady` runs
    // with it on the window's thread and it is opened as `selectRecording` opens one. Counts as opening from the
    // call on; a failure goes to `whenFailed` instead, and another recording opened meanwhile drops both.
    virtual void prepareAndSelect(std::function<Result<MeetingRecording>()> prepare,
                                  std::function<void(const MeetingRecording &)> whenReady,
                                  std::function<void(const Error &)> whenFailed, std::function<void()> whenShown = {}) = 0;

protected:
    ~RecordingSelecting() = default;
};
