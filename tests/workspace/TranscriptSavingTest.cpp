/*
 * Checks where an edited transcript is written and what a save changes besides the file. The same
 * edit is made on a recording's transcript, on the sample and on a transcript from the archive,
 * and each must reach its own file. Two waits matter: finishWrites comes before reading the file
 * and the status text, and waitForBackgroundWork before reading the recording index or the count
 * of saved transcripts, which workers bring up to date afterwards. The last tests block each path
 * in turn and expect an error with the edit still shown.
 */
#include "BackgroundWorkWaiting.h"
#include "EditingWorkspace.h"
#include "QStringPrinting.h"
#include "services/TranscriptSearchIndex.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace {

// Differs from the default body, so setting it is a real change that has to be saved.
const QString editedBody = QStringLiteral("[00:00] Speaker 1\nGood morning, all.");

// The sample has one fixed file below the archive folder, whatever recording is open.
QString samplePath(const EditingWorkspace &workspace)
{
    return workspace.fixture.archive + QStringLiteral("/Samples/Quorvane-Sample.quorvane.json");
}

} // namespace

// Gives the shown transcript a title and a folder that differ from the recording's. The saved file
// must carry the recording's values, while the shown document keeps its own.
TEST(TranscriptSaving, OpenRecordingsTranscriptIsSavedUnderTheRecordingsFolderAndName)
{
    EditingWorkspace workspace;
    TranscriptDocument shown = workspace.shown();
    shown.title = QStringLiteral("A title of its own");
    shown.recordingFolderPath = QStringLiteral("/elsewhere/Weekly Sync");
    // Set to a known number so the check below can tell that a text edit leaves it alone.
    shown.schemaVersion = 8;
    workspace.showAsRecording(shown);
    workspace.tick();

    workspace.controllers->transcriptSession().updateTranscriptBody(editedBody);
    workspace.finishWrites();

    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Edits saved locally"));
    EXPECT_EQ(workspace.shown().body, editedBody);
    EXPECT_EQ(workspace.shown().updatedAt, workspace.fixture.now);
    // The shown transcript keeps its own folder and title; text edits raise no version.
    EXPECT_EQ(workspace.shown().title, QStringLiteral("A title of its own"));
    EXPECT_EQ(workspace.shown().schemaVersion, 8);
    const std::optional<TranscriptDocument> saved = workspace.savedRecordingTranscript();
    // Stops here if no file was written, since the following lines dereference the result.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->body, editedBody);
    EXPECT_EQ(saved->recordingFolderPath, workspace.recording.folderPath);
    EXPECT_EQ(saved->title, QStringLiteral("Weekly Sync"));
    // The recording's index entry is written on a worker.
    ASSERT_TRUE(waitForBackgroundWork());

    // Statuses and index entries are both looked up by this ID, and the two must agree after a
    // save.
    const QString id = workspace.recording.recordingID();
    EXPECT_EQ(workspace.controllers->recordings().recordingStatuses().value(id), RecordingStatus::transcriptSaved);
    ASSERT_TRUE(workspace.controllers->recordings().recordingIndexEntries().contains(id));
    EXPECT_EQ(workspace.controllers->recordings().recordingIndexEntries().value(id).status,
              RecordingStatus::transcriptSaved);
    // The count is taken again on a worker after a save.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(workspace.controllers->archiveSearch().savedTranscriptCount(), 1);
}

// A status with a detail is set between two edits. The second save must replace the status and
// remove its detail, both in the controller's maps and in the index entry.
TEST(TranscriptSaving, SavedTranscriptClearsAnEarlierStatusOfTheRecording)
{
    EditingWorkspace workspace;
    workspace.controllers->transcriptSession().updateTranscriptBody(editedBody);
    workspace.controllers->recordings().saveStatus(RecordingStatus::needsAttention, workspace.recording,
                                                 QStringLiteral("Stale"));

    // Goes back to the default body because it must differ from the first edit's text; the stale
    // status is already set when this save starts.
    workspace.controllers->transcriptSession().updateTranscriptBody(EditingWorkspace::defaultBody);
    workspace.finishWrites();
    // The recording's index entry is written on a worker.
    ASSERT_TRUE(waitForBackgroundWork());

    const QString id = workspace.recording.recordingID();
    EXPECT_EQ(workspace.controllers->recordings().recordingStatuses().value(id), RecordingStatus::transcriptSaved);
    EXPECT_FALSE(workspace.controllers->recordings().recordingStatusDetails().contains(id));
    EXPECT_EQ(workspace.controllers->recordings().recordingIndexEntries().value(id).status,
              RecordingStatus::transcriptSaved);
    EXPECT_FALSE(workspace.controllers->recordings().recordingIndexEntries().value(id).statusDetail);
}

// The sample is shown through the same call as a recording's transcript, so its origin alone has
// to lead the save to the sample file.
TEST(TranscriptSaving, SampleIsSavedThroughTheSampleFileAndLeavesRecordingStatusesAlone)
{
    EditingWorkspace workspace;
    TranscriptDocument sample = workspace.shown();
    sample.origin = TranscriptDocument::Origin::sample;
    workspace.showAsRecording(sample);

    workspace.controllers->transcriptSession().updateTranscriptBody(editedBody);
    workspace.finishWrites();

    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Edits saved locally"));
    const Result<TranscriptDocument> saved = readTranscriptDocument(samplePath(workspace));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->body, editedBody);
    // Neither a transcript file nor a status may appear for the open recording, although it was
    // there when the sample was edited.
    EXPECT_FALSE(workspace.savedRecordingTranscript());
    EXPECT_TRUE(workspace.controllers->recordings().recordingStatuses().isEmpty());
    // The count is taken again on a worker after a save.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_TRUE(workspace.controllers->archiveSearch().hasSampleArchive());
    // The sample is reported through hasSampleArchive and stays out of the count of saved
    // transcripts.
    EXPECT_EQ(workspace.controllers->archiveSearch().savedTranscriptCount(), 0);
}

// Makes two edits with no wait between them, to show that both saves go to one file and that the
// later text is the one that remains.
TEST(TranscriptSaving, ArchiveTranscriptIsSavedOverItsOwnFileWithoutARecording)
{
    EditingWorkspace workspace;
    workspace.showFromArchive(workspace.shown());

    workspace.controllers->transcriptSession().updateTranscriptBody(editedBody);
    workspace.controllers->transcriptSession().updateTranscriptBody(editedBody + QStringLiteral(" Welcome."));
    workspace.finishWrites();

    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Edits saved locally"));
    EXPECT_FALSE(workspace.savedRecordingTranscript());
    EXPECT_TRUE(workspace.controllers->recordings().recordingStatuses().isEmpty());
    // The second save found the first one's file and wrote over it.
    const QStringList files = QDir(workspace.fixture.archive).entryList({QStringLiteral("*.quorvane.json")});
    // Exactly one file is allowed: a second name beside it would mean that the later save had made
    // a copy.
    ASSERT_EQ(files, QStringList{QStringLiteral("Weekly Sync.quorvane.json")});
    const Result<TranscriptDocument> saved = readTranscriptDocument(workspace.fixture.archive + QLatin1Char('/') + files.first());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->body, editedBody + QStringLiteral(" Welcome."));
    // The count is taken again on a worker after a save.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(workspace.controllers->archiveSearch().savedTranscriptCount(), 1);
}

struct SaveFailureCase {
    const char *name;
    // Brings up the transcript in the way that leads to the save path under test.
    std::function<void(EditingWorkspace &)> show;
    // Puts something in the way of the write.
    std::function<void(EditingWorkspace &)> block;
};

void PrintTo(const SaveFailureCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class TranscriptSaveFailure : public testing::TestWithParam<SaveFailureCase> {};

// A failed save must not cost the user the edit: the new body stays shown, the error is reported,
// and neither a status nor the count claims a saved transcript.
TEST_P(TranscriptSaveFailure, ShowsTheErrorAndKeepsTheEditShown)
{
    EditingWorkspace workspace;
    GetParam().show(workspace);
    // Nothing that showing started may make again what the block takes away.
    ASSERT_TRUE(waitForBackgroundWork());
    GetParam().block(workspace);

    workspace.controllers->transcriptSession().updateTranscriptBody(editedBody);
    workspace.finishWrites();

    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Save failed"));
    // The message has to exist before the next line can look into it.
    ASSERT_TRUE(workspace.controllers->statusAlerts().errorMessage());
    EXPECT_FALSE(workspace.controllers->statusAlerts().errorMessage()->isEmpty());
    EXPECT_EQ(workspace.shown().body, editedBody);
    EXPECT_TRUE(workspace.controllers->recordings().recordingStatuses().isEmpty());
    // Nothing was saved to count.
    workspace.controllers->archiveSearch().refreshSavedTranscriptCount();
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(workspace.controllers->archiveSearch().savedTranscriptCount(), 0);
}

// For the recording and the sample, a folder is made under the very name of the file, so no file
// can be written there. The archive transcript's file name is not fixed in advance, so its whole
// folder is replaced instead.
INSTANTIATE_TEST_SUITE_P(
    EachSavePath, TranscriptSaveFailure,
    testing::Values(
        SaveFailureCase{"OpenRecording", [](EditingWorkspace &) {},
                        [](EditingWorkspace &workspace) { QDir().mkpath(workspace.recordingTranscriptPath()); }},
        SaveFailureCase{"Sample",
                        [](EditingWorkspace &workspace) {
                            TranscriptDocument sample = workspace.shown();
                            sample.origin = TranscriptDocument::Origin::sample;
                            workspace.showAsRecording(sample);
                        },
                        [](EditingWorkspace &workspace) { QDir().mkpath(samplePath(workspace)); }},
        SaveFailureCase{"ArchiveTranscript",
                        [](EditingWorkspace &workspace) { workspace.showFromArchive(workspace.shown()); },
                        [](EditingWorkspace &workspace) {
                            // The archive folder is a file now, so no folder below it can be made.
                            const QString archive = workspace.fixture.archive;
                            // The folder is moved aside first because a file cannot be made while
                            // a folder has the same name.
                            QDir().rename(archive, archive + QStringLiteral(" moved"));
                            QFile file(archive);
                            // Opening for writing creates the empty file that takes the folder's
                            // place. A failed assertion leaves just this function; the test goes
                            // on but is marked as failed.
                            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                        }}),
    [](const testing::TestParamInfo<SaveFailureCase> &info) { return info.param.name; });
