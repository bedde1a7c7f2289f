// Work that throws on a worker, run through the workspace's own flows: the user is told that it failed and why;
// the flow that waited for it ends, and what it was about can be tried again.

#include "EventLoopWaiting.h"
#include "QStringPrinting.h"
#include "ThrownExceptions.h"
#include "TranscriptionWorkspaceTest.h"
#include "services/TranscriptionService.h"
#include "workspace/RecordingControllerWiring.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The application's transcription service, except that a run of the recordings of one folder name throws.
class TranscriptionThrowingFor final : public TranscriptionService {
public:
    // Takes shared ownership of the wrapped service. The exception arrives as a function and not
    // as an object, so that it is raised inside the run, on the thread that runs it.
    TranscriptionThrowingFor(std::shared_ptr<const TranscriptionService> service, QString folderName,
                             std::function<void()> raise)
        : m_service(std::move(service))
        , m_folderName(std::move(folderName))
        , m_raise(std::move(raise))
    {
    }

    // For the chosen folder name m_raise throws before the wrapped service is reached, so that run
    // produces no transcript. Other recordings pass straight through with the same progress
    // callback and stop token.
    Result<TranscriptDocument> transcribe(const MeetingRecording &recording, const ProgressCallback &progress,
                                          std::stop_token stopToken) const override
    {
        if (recording.folderName == m_folderName)
            m_raise();
        return m_service->transcribe(recording, progress, stopToken);
    }

private:
    std::shared_ptr<const TranscriptionService> m_service;
    QString m_folderName;
    std::function<void()> m_raise;
};

// Adds a workspace whose transcription throws for one folder name to the shared fixture. The rest
// of the fixture's collaborators stay as they are.
class ThrowingWorkTest : public TranscriptionWorkspaceTest {
protected:
    // Replaces the current workspace, so it has to be called before the import: the recordings
    // must be listed in the workspace that will run them.
    void transcribeThrowingFor(const QString &folderName, std::function<void()> raise)
    {
        WorkspaceCollaborators collaborators = fixture.collaborators();
        const TranscriptionServiceFactory application = defaultTranscriptionServiceFactory(fixture.archive);
        // The factory is called after this function has returned, so it captures by copy. That
        // includes folderName, which is a reference here but is stored as a string of its own.
        collaborators.transcriptionServiceFactory = [=](const WhisperCommandConfiguration &configuration,
                                                        TranscriptionLanguage language, WhisperModel model) {
            return std::make_shared<TranscriptionThrowingFor>(application(configuration, language, model), folderName,
                                                              raise);
        };
        workspace = makeWorkspace(std::move(collaborators));
    }

    // Gives an empty string for a recording that has no detail, so comparing it with a message
    // also proves that one was set.
    QString detail(const MeetingRecording &recording) const
    {
        return workspace->recordings().recordingStatusDetails().value(recording.recordingID());
    }
};

TEST_F(ThrowingWorkTest, ARunThatThrowsIsToldAndTheRecordingCanBeTranscribedAgain)
{
    const MeetingRecording weekly = parsed(folders.meeting(QStringLiteral("Inbox/Weekly"), at(9)));
    // Every round makes a new workspace and imports the same folder again. That works because a
    // run that throws saves no transcript for the next round to find.
    for (const ThrownException &testCase : thrownExceptions()) {
        SCOPED_TRACE(testCase.name);
        transcribeThrowingFor(weekly.folderName, testCase.raise);
        importAndWait(folders.path(QStringLiteral("Inbox")));
        ASSERT_EQ(workspace->recordings().recording(), weekly);

        workspace->transcription().transcribe();
        // The wait is bounded: an exception that left the controller transcribing forever fails
        // the test here instead of hanging it.
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, runTimeoutMs))
            << "the run never ended";
        EXPECT_EQ(workspace->statusAlerts().errorMessage(), testCase.message);
        EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Transcription failed"));
        EXPECT_EQ(status(weekly), RecordingStatus::needsAttention);
        EXPECT_EQ(detail(weekly), testCase.message);
        EXPECT_TRUE(workspace->transcription().canTranscribe()) << "it may be tried again";
    }
}

// One recording of a batch throws: it counts as failed, and the batch goes on with the next.
TEST_F(ThrowingWorkTest, ABatchGoesOnPastARecordingWhoseRunThrows)
{
    folders.meeting(QStringLiteral("Inbox/Alpha"), at(9));
    folders.meeting(QStringLiteral("Inbox/Bravo"), at(8));
    // One kind of exception is enough here, as the test above goes through the whole list.
    transcribeThrowingFor(QStringLiteral("Alpha"), thrownExceptions()[0].raise);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    const MeetingRecording alpha = listed(QStringLiteral("Alpha"));
    const MeetingRecording bravo = listed(QStringLiteral("Bravo"));

    workspace->transcription().transcribeAllRecordings();
    // Preparation is waited for first. While it lasts the batch need not count as transcribing
    // yet, so the second wait alone could end before the batch had begun.
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isPreparingBatch(); }));
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isBatchTranscribing(); }, runTimeoutMs));

    // Bravo is the one transcribed and Alpha the one failed. A run that throws is counted as
    // failed, not as skipped.
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("1 transcribed · 0 skipped · 1 failed"));
    EXPECT_EQ(status(alpha), RecordingStatus::needsAttention);
    EXPECT_EQ(detail(alpha), thrownExceptions()[0].message);
    EXPECT_EQ(status(bravo), RecordingStatus::transcriptSaved);
    EXPECT_TRUE(savedTranscript(bravo));
    EXPECT_FALSE(savedTranscript(alpha));
}

} // namespace
