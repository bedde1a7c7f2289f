#pragma once

// The controllers of the keystroke benchmarks: a two-hour meeting's transcript shown as its recording's, and
// saved once so that the file every keystroke replaces exists.

#include "EventLoopWaiting.h"
#include "GeneratedTranscripts.h"
#include "RecordingBuilders.h"
#include "ShownTranscriptTestAccess.h"
#include "WorkspaceFixture.h"
#include "workspace/RecordingsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"

#include <memory>

struct EditedMeeting {
    // The turn typed into, in the middle of the meeting.
    static constexpr qsizetype typedTurn = twoHourMeetingTurnCount / 2;

    // Shows the transcript and saves it with one character added to the typed turn; false when it could not
    // be saved.
    bool open()
    {
        ShownTranscriptTestAccess::show(*controllers, recording,
                                        TranscriptDocument::fresh(recording, twoHourMeetingBody(), fixture.now));
        controllers->transcriptSession().updateTranscriptBlock(
            typedTurn, controllers->transcriptSession().transcriptBlocks().at(typedTurn).text.toString() + QLatin1Char('.'));
        controllers->transcriptSession().finishTypedTextSaving();
        // The open recording's saved transcript is known once a worker has looked it up after the write.
        return waitUntil([this] { return controllers->recordings().currentSavedTranscriptURL().has_value(); });
    }

    WorkspaceFixture fixture;
    MeetingRecording recording = recordingIn(fixture.whisper.homePath(QStringLiteral("Meetings/All Hands")),
                                             {assetAt(fixture.whisper.homePath(QStringLiteral("Meetings/All Hands/call.m4a")),
                                                      RecordingAssetKind::audio)});
    std::unique_ptr<WorkspaceControllers> controllers = fixture.makeControllers();
};
