#pragma once

#include "models/DiarizedSpeakerSegment.h"
#include "models/TimedTranscriptSegment.h"

#include <QList>
#include <QString>

// The time that heads a turn: whole seconds (halves away from zero, negatives as 0) written as total
// minutes and seconds, "%02d:%02d"; minutes are never carried into hours, so 3725 s is "62:05".
QString transcriptHeadingTime(double seconds);

// The body of a recording with one track per participant: every segment of every track in time order,
// consecutive segments of the same speaker joined into one turn.
struct ParticipantTrackTranscriptFormatter {
    static QString format(const QList<ParticipantTranscriptTrack> &tracks);
};

// The body of a single mixed source: each segment goes to the diarized speaker that overlaps it most
// ("Speaker 1" when none does), consecutive segments of the same speaker joined into one turn.
struct SpeakerTranscriptFormatter {
    static QString format(const QList<TimedTranscriptSegment> &timedSegments,
                          const QList<DiarizedSpeakerSegment> &diarizedSegments);

private:
    static int speakerNumber(const TimedTranscriptSegment &segment,
                             const QList<DiarizedSpeakerSegment> &diarizedSegments);
};
