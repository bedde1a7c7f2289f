#pragma once

#include <QList>
#include <QString>

// A transcribed span of audio.
struct TimedTranscriptSegment {
    double startSeconds = 0;
    double endSeconds = 0;
    // Without white space at either end.
    QString text;

    bool operator==(const TimedTranscriptSegment &) const = default;
};

// The segments of one participant's own track, with the speaker it belongs to.
struct ParticipantTranscriptTrack {
    QString speaker;
    QList<TimedTranscriptSegment> segments;

    bool operator==(const ParticipantTranscriptTrack &) const = default;
};
