/*
 * Takes one typed edit through a write that fails and a later one that succeeds, checking after
 * each step both what the workspace shows and what the transcript file holds. The order matters:
 * the file is saved first, the edit is typed under a size limit, another recording is opened and
 * the first one reopened, and the limit ends before the next edit.
 */
#include "EditingWorkspace.h"
#include "EventLoopWaiting.h"
#include "FileSizeLimit.h"
#include "QStringPrinting.h"
#include "RecordingBuilders.h"
#include "RecordingImporting.h"
#include "platform/FileContents.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspaceControllers.h"

#include <gtest/gtest.h>

// Leaving a recording right after typing does not wait for the write: one that fails only then is still kept, its
// recording opened again shows what was typed (not the file that lacks it), and the next edit writes it all.
TEST(UnsavedEdits, AnEditWhoseWriteFailsAfterItsRecordingWasLeftIsShownWhenReopenedAndWrittenByTheNextEdit)
{
    WholeEditingWorkspace workspace;
    RecordingWorkspaceViewModel &model = *workspace.controllers;
    // Gives the recording a transcript file before anything is typed, so the reopening below has
    // an older text on disk that it could wrongly show.
    ASSERT_TRUE(model.store().transcripts().persistAssociatedTranscript(workspace.shown(), workspace.recording));
    const QString file = workspace.recordingTranscriptPath();
    // An unreadable or absent file counts as holding nothing, so a false result means only that
    // the words are not on disk.
    const auto fileHolds = [&](const char *text) { return readFileContents(file).value_or(QByteArray()).contains(text); };
    const MeetingRecording retro = recordingIn(workspace.fixture.whisper.homePath(QStringLiteral("Meetings/Retro")), {});
    {
        // Sixteen bytes is less than the edited sentence alone, so no complete transcript fits
        // while this scope lasts.
        const FileSizeLimit full(16);
        model.transcriptSession().updateTranscriptBlock(0, QStringLiteral("Good morning. Budget approved."));
        openRecordingAndWait(model, retro);
        // Opening the other recording can return before the write has failed, so the kept edit has
        // to be waited for.
        ASSERT_TRUE(waitUntil([&] { return model.unsavedWrites().holds(UnsavedWrites::Kind::transcript); }));
        EXPECT_FALSE(fileHolds("Budget approved."));

        openRecordingAndWait(model, workspace.recording);
        ASSERT_TRUE(model.shownTranscript().transcript());
        EXPECT_TRUE(model.shownTranscript().transcript()->body.contains(QStringLiteral("Budget approved.")));
        EXPECT_FALSE(fileHolds("Budget approved."));
    }

    model.transcriptSession().updateTranscriptBlock(0, QStringLiteral("Good morning. Budget approved. Ship Friday."));
    workspace.finishWrites();
    EXPECT_TRUE(fileHolds("Budget approved. Ship Friday."));
    EXPECT_FALSE(model.unsavedWrites().holds(UnsavedWrites::Kind::transcript));
    EXPECT_EQ(model.statusAlerts().statusText(), QStringLiteral("Edits saved locally"));
}
