#pragma once

#include "models/MeetingRecording.h"
#include "models/TranscriptDocument.h"

#include <QString>

class WorkspaceFixture;

// An archive as years of use leave it, for typing at a person's pace: many saved transcripts, a catalog of
// people, and a long meeting, promoted from its caption file, whose speakers are linked to some of them.
struct LongUsedArchive {
    static constexpr int turnCount = 1600;
    static constexpr int peopleCount = 300;
    static constexpr int linkedSpeakerCount = 40;

    // Writes the archive into the fixture's folder: `savedTranscriptCount` transcripts besides the meeting's
    // own, the people and the meeting's transcript. False when any of it could not be written.
    bool write(const WorkspaceFixture &fixture, int savedTranscriptCount);

    // The long meeting, and its transcript as stored.
    MeetingRecording recording;
    TranscriptDocument transcript;
};
