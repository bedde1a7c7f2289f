#pragma once

// The view model of the keystroke benchmarks: a two-hour meeting's transcript shown as its recording's, and
// saved once so that the file every keystroke replaces exists.

#include "EventLoopWaiting.h"
#include "GeneratedTranscripts.h"
#include "RecordingBuilders.h"
#include "ShownTranscriptTestAccess.h"
#include "WorkspaceFixture.h"
#include "workspace/RecordingsController.h"
#include "workspace/TranscriptSessionController.h"

#include <memory>

struct EditedMeeting {
    // The turn typed into, in the middle of the meeting.
    static constexpr qsizetype typedTurn = twoHourMeetingTurnCount / 2;

    // Shows the transcript and saves it with one character added to the typed turn; false when it could not
    // be saved.
    bool open()
    {
        ShownTranscriptTestAccess::show(*viewModel, recording,
                                        TranscriptDocument::fresh(recording, twoHourMeetingBody(), fixture.now));
        viewModel->transcriptSession().updateTranscriptBlock(
            typedTurn, viewModel->transcriptSession().transcriptBlocks().at(typedTurn).text + QLatin1Char('.'));
        viewModel->transcriptSession().finishTypedTextSaving();
        // The open recording's saved transcript is known once a worker has looked it up after the write.
        return waitUntil([this] { return viewModel->recordings().currentSavedTranscriptURL().has_value(); });
    }

    WorkspaceFixture fixture;
    MeetingRecording recording = recordingIn(fixture.whisper.homePath(QStringLiteral("Meetings/All Hands")),
                                             {assetAt(fixture.whisper.homePath(QStringLiteral("Meetings/All Hands/call.m4a")),
                                                      RecordingAssetKind::audio)});
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel();
};
