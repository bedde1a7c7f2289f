// Offering a meeting's own caption and text files, and promoting one of them to the recording's transcript,
// over real meeting folders with real speech.

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "QStringPrinting.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "WorkspaceTest.h"
#include "platform/FileContents.h"
#include "services/ExistingTranscriptImporter.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingIndexStore.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QDir>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWaitCondition>

#include <gtest/gtest.h>

namespace {

// Ends with a single newline, so a test that appends text starting with "\n" gets the blank line
// WebVTT needs between cues, and the longer file is still well formed.
const QByteArray timedCaptions("WEBVTT\n\n00:00:01.000 --> 00:00:03.000\n<v Ana>Hello everyone</v>\n\n"
                               "00:00:04.000 --> 00:00:06.500\n<v Bo>Hi Ana\n");
// No line here carries a cue time, which is what leads a promotion of it to the status for a
// transcript without media timestamps.
const QByteArray untimedNotes("Agenda\n\nBudget first, then hiring.\n");

// The real importer, whose transcripts wait until the test lets them go, in the order they were asked for, so
// that a promotion can be caught while it runs; with `holdsDiscoveries`, each search for files waits for one of
// `discoveryReleases` too.
class HeldImporter : public ExistingTranscriptImporting {
public:
    // Blocks the calling thread until a permit comes, so it has to run off the test's thread.
    // `holdsDiscoveries` has no lock, and is therefore set before the importer is handed to a view
    // model.
    QList<SourceArtifact> discoverCandidates(const MeetingRecording &recording) const override
    {
        if (holdsDiscoveries)
            discoveryReleases.acquire();
        return m_importer.discoverCandidates(recording);
    }

    // Each call takes a numbered turn and sleeps until that many releases have gone by. The first
    // call gets turn 0 and waits while `m_released` is 0; one release() makes it 1, which lets
    // turn 0 pass but keeps turn 1 waiting, since 1 <= 1.
    Result<TranscriptDocument> makeTranscript(const SourceArtifact &candidate, const MeetingRecording &recording,
                                              const QDateTime &now) const override
    {
        {
            QMutexLocker locker(&m_mutex);
            const int turn = m_asked++;
            // Signalled only once the turn is taken, so a test that has acquired `made` knows this
            // call's place in the order and that the next release() can't go to a later call.
            made.release();
            // A loop and not a single wait, because release() wakes all sleepers and those whose
            // turn hasn't come must go back to sleep.
            while (m_released <= turn)
                m_releasing.wait(&m_mutex);
        }
        // The real import starts only now, with the mutex dropped. A file changed while the call
        // was held is therefore met in its changed state.
        return m_importer.makeTranscript(candidate, recording, now);
    }

    // Lets the earliest transcript still held go.
    void release()
    {
        // The count stays, so a release made before the matching call arrives isn't lost: that
        // call finds its turn already passed and doesn't sleep. Waking a single thread could rouse
        // a later turn and leave the right one asleep.
        QMutexLocker locker(&m_mutex);
        ++m_released;
        m_releasing.wakeAll();
    }

    // Gains one permit for each transcript asked for. Tests acquire it to be sure that a promotion
    // has reached the importer before they go on.
    mutable QSemaphore made;
    bool holdsDiscoveries = false;
    // One permit frees one search, and a permit given early waits for the search that will take
    // it.
    mutable QSemaphore discoveryReleases;

private:
    ExistingTranscriptImporter m_importer;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_releasing;
    // Turns handed out so far, against `m_released`, the turns allowed to pass. Both are touched
    // only under `m_mutex`.
    mutable int m_asked = 0;
    int m_released = 0;
};

// Keeps the order of the files, so comparing two results checks the order of the offers as well as
// their content.
QStringList paths(const QList<SourceArtifact> &files)
{
    QStringList result;
    for (const SourceArtifact &file : files)
        result.append(file.originalPath);
    return result;
}

// Makes the speech once for the suite and copies it into each meeting folder, while `meetings` is
// fresh for each test. A test that needs held promotions calls holdPromotions() before opening
// anything, then openAndDiscover(), and only then offered(), which reads the list as it stands and
// doesn't wait.
class ExistingTranscriptIntakeTest : public WorkspaceTest {
protected:
    static void SetUpTestSuite()
    {
        s_speech = new QTemporaryDir;
        makeSpeechFile(s_speech->filePath(QStringLiteral("speech.wav")));
    }

    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes its folder from the disk.
        delete s_speech;
        s_speech = nullptr;
    }

    // A meeting folder with speech, captions with times and notes without, read as the parser reads it.
    MeetingRecording meeting(const QString &name)
    {
        const QString folder = meetings.filePath(name);
        // These checks are EXPECT and not ASSERT because googletest's fatal assertions can't be
        // used in a function that returns a value.
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::copy(s_speech->filePath(QStringLiteral("speech.wav")), folder + QStringLiteral("/audio.wav")));
        EXPECT_TRUE(writeFileAtomically(folder + QStringLiteral("/captions.vtt"), timedCaptions));
        EXPECT_TRUE(writeFileAtomically(folder + QStringLiteral("/notes.txt"), untimedNotes));
        // The folder is parsed last, when all three files are in place. If the parser finds no
        // recording, value(0) gives a default-constructed one instead of reading past the list's
        // end.
        return RecordingFolderParser().recordings(folder).value().value(0);
    }

    // Opens the recording and waits for its files to be offered.
    QList<SourceArtifact> openAndDiscover(const MeetingRecording &recording)
    {
        openRecordingAndWait(*viewModel, recording);
        // Opening can be over while the search for files still runs, so the candidates are read
        // only after this second wait.
        EXPECT_TRUE(waitUntil([&] { return !viewModel->existingTranscriptIntake().isDiscovering(); }));
        return viewModel->existingTranscriptIntake().candidates();
    }

    // Looks only at what is offered at this moment. On a miss it fails the test and returns an
    // empty artifact, so the caller still runs on.
    SourceArtifact offered(const QString &fileName) const
    {
        for (const SourceArtifact &candidate : viewModel->existingTranscriptIntake().candidates()) {
            if (candidate.originalFileName == fileName)
                return candidate;
        }
        ADD_FAILURE() << "not offered: " << fileName.toStdString();
        return {};
    }

    // From here on, promotions wait for the test, and searches for files too when asked.
    std::shared_ptr<HeldImporter> holdPromotions(bool discoveriesToo = false)
    {
        // The importer is complete before the view model is rebuilt around it; the other
        // collaborators stay those of the fixture. The rebuild replaces the view model, so a
        // recording opened earlier would have to be opened again.
        auto held = std::make_shared<HeldImporter>();
        held->holdsDiscoveries = discoveriesToo;
        WorkspaceCollaborators collaborators = fixture.collaborators();
        collaborators.existingTranscriptImporter = held;
        rebuildViewModel(std::move(collaborators));
        return held;
    }

    // Starts promoting the first recording's captions and, while that promotion is held, opens the second; the
    // files offered for the second.
    QList<SourceArtifact> promoteThenOpenAnother(HeldImporter &held, const MeetingRecording &first,
                                                 const MeetingRecording &second)
    {
        openAndDiscover(first);
        viewModel->existingTranscriptIntake().promote(offered(QStringLiteral("captions.vtt")));
        // Waits up to ten seconds for the first promotion to take its turn in the importer.
        // Without this the second recording could open before the promotion was under way, and a
        // later promotion could no longer be told from it by order.
        EXPECT_TRUE(held.made.tryAcquire(1, 10000));
        return openAndDiscover(second);
    }

    void promoteAndWait(const SourceArtifact &candidate)
    {
        viewModel->existingTranscriptIntake().promote(candidate);
        ASSERT_TRUE(waitUntil([&] { return !viewModel->existingTranscriptIntake().isPromoting(); }));
    }

    QTemporaryDir meetings;

    static inline QTemporaryDir *s_speech = nullptr;
};

TEST_F(ExistingTranscriptIntakeTest, TheFilesOfTheOpenRecordingAreOfferedAndNoOtherRecordingsFiles)
{
    const MeetingRecording first = meeting(QStringLiteral("First"));
    const MeetingRecording second = meeting(QStringLiteral("Second"));
    const QList<SourceArtifact> secondFiles = openAndDiscover(second);
    EXPECT_EQ(paths(secondFiles), (QStringList{second.folderPath + QStringLiteral("/captions.vtt"),
                                               second.folderPath + QStringLiteral("/notes.txt")}));
    // The meeting folder holds three files: audio.wav, captions.vtt and notes.txt.
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("3 recording files indexed"));

    // Opening the first and at once the second again: whatever the first search finds is never shown.
    QList<QList<SourceArtifact>> shown;
    // Keeps the list as it was at every change, since a brief showing of the first recording's
    // files would leave no trace in the final list.
    QObject::connect(&viewModel->existingTranscriptIntake(), &ExistingTranscriptIntakeController::candidatesChanged,
                     viewModel.get(), [&] { shown.append(viewModel->existingTranscriptIntake().candidates()); });
    // The searches wait until both are open, as a machine under load might make them.
    HeldWorkers workers;
    openRecordingAndWait(*viewModel, first);
    openRecordingAndWait(*viewModel, second);
    workers.release();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->existingTranscriptIntake().isDiscovering(); }));
    EXPECT_EQ(paths(viewModel->existingTranscriptIntake().candidates()), paths(secondFiles));
    // The overtaken search may end after the one that counts, so the history is judged only when
    // no work is left that could add to it.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_TRUE(std::ranges::none_of(shown, [&](const QList<SourceArtifact> &files) {
        // The list may be empty for a moment, and first() must not be called on an empty list.
        return !files.isEmpty() && files.first().originalPath.startsWith(first.folderPath);
    }));

    // A search for a recording that is not open shows nothing.
    viewModel->existingTranscriptIntake().discoverCandidates(first);
    // The second recording is still the open one. Asking on behalf of the first leaves the list
    // empty, so even the second's offers are gone afterwards.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_TRUE(viewModel->existingTranscriptIntake().candidates().isEmpty());
}

TEST_F(ExistingTranscriptIntakeTest, PromotingCaptionsWithTimesOpensTheSavedTranscript)
{
    const std::shared_ptr<HeldImporter> held = holdPromotions();
    const MeetingRecording recording = meeting(QStringLiteral("Weekly"));
    openAndDiscover(recording);
    const SourceArtifact captions = offered(QStringLiteral("captions.vtt"));

    viewModel->existingTranscriptIntake().promote(captions);
    // From here the promotion is known to be inside the importer, so the flag and the status are
    // seen in the middle of the run and not by luck of timing.
    ASSERT_TRUE(held->made.tryAcquire(1, 10000));
    EXPECT_TRUE(viewModel->existingTranscriptIntake().isPromoting());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Importing existing transcript"));
    // A second request while the first runs is ignored: it would otherwise be refused once the first is done.
    viewModel->existingTranscriptIntake().promote(captions);
    held->release();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->existingTranscriptIntake().isPromoting(); }));

    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Existing transcript imported with timestamps"));
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(), std::nullopt);
    ASSERT_TRUE(viewModel->shownTranscript().transcript());
    // A load that fails counts as nothing saved, so the next assertion reports it instead of
    // value() being called on an error.
    const std::optional<TranscriptDocument> saved = store.transcripts().load(recording).value_or(std::nullopt);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->body, viewModel->shownTranscript().transcript()->body);
    EXPECT_EQ(saved->importProvenance->sourceArtifactID, captions.id);
    EXPECT_TRUE(viewModel->existingTranscriptIntake().candidates().isEmpty());
    EXPECT_EQ(viewModel->review().selectedSourceArtifactID(), captions.id);
    EXPECT_EQ(viewModel->recordings().recordingStatuses().value(recording.recordingID()),
              RecordingStatus::transcriptSaved);
    // Waited for, unlike the checks above, because the count may catch up only after the promotion
    // has ended.
    EXPECT_TRUE(waitUntil([&] { return viewModel->archiveSearch().savedTranscriptCount() == 1; }));
    EXPECT_EQ(viewModel->playbackController().sourceURL(), recording.folderPath + QStringLiteral("/audio.wav"))
        << "review playback is ready";

    // With a transcript shown, nothing is replaced.
    const QByteArray file = readFileContents(store.transcripts().savedTranscriptURL(recording).value().value()).value();
    viewModel->existingTranscriptIntake().promote(captions);
    // Checked with no wait: the refusal comes within promote() itself, and the held importer,
    // which has no release left, isn't needed for it.
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Existing transcript was not replaced"));
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(),
              QStringLiteral("This recording already has an authoritative Quorvane transcript. It was not replaced."));
    EXPECT_EQ(readFileContents(store.transcripts().savedTranscriptURL(recording).value().value()).value(), file);
}

TEST_F(ExistingTranscriptIntakeTest, PromotingNotesWithoutTimesSaysSo)
{
    const MeetingRecording recording = meeting(QStringLiteral("Weekly"));
    openAndDiscover(recording);
    promoteAndWait(offered(QStringLiteral("notes.txt")));
    EXPECT_EQ(viewModel->statusAlerts().statusText(),
              QStringLiteral("Existing transcript imported without media timestamps"));
    // The missing times change only the message; the transcript is saved all the same.
    EXPECT_TRUE(store.transcripts().load(recording).value());
}

TEST_F(ExistingTranscriptIntakeTest, AFileNoLongerOfferedOrChangedSinceIsNotPromoted)
{
    const MeetingRecording recording = meeting(QStringLiteral("Weekly"));
    openAndDiscover(recording);

    SourceArtifact unknown = offered(QStringLiteral("captions.vtt"));
    // Only the id is altered. Path and content still match a real offer, so the refusal rests on
    // the id.
    unknown.id = QStringLiteral("captions:elsewhere.vtt");
    promoteAndWait(unknown);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Transcript import failed"));
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(),
              QStringLiteral("The transcript source is no longer associated with this "
                             "recording. Rescan the recording and try again."));

    // Edited after it was offered: refused, and the files are looked at afresh.
    const SourceArtifact captions = offered(QStringLiteral("captions.vtt"));
    // The added cue leaves a valid caption file, so the import is refused for the change itself
    // and not for broken syntax.
    ASSERT_TRUE(writeFileAtomically(captions.originalPath, timedCaptions + "\n00:00:07.000 --> 00:00:08.000\nBye\n"));
    promoteAndWait(captions);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Transcript import failed"));
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(),
              QStringLiteral("The transcript source changed after Quorvane inspected it. "
                             "Review the updated file before trying again."));
    EXPECT_EQ(viewModel->shownTranscript().transcript(), std::nullopt);
    EXPECT_EQ(store.transcripts().load(recording).value(), std::nullopt);
    // The refusal starts a new search, and offered() would read the list too early without this
    // wait.
    ASSERT_TRUE(waitUntil([&] { return !viewModel->existingTranscriptIntake().isDiscovering(); }));
    // A different hash under the same name shows that the file was read again and the old offer
    // not just kept.
    EXPECT_NE(offered(QStringLiteral("captions.vtt")).sha256, captions.sha256);
}

TEST_F(ExistingTranscriptIntakeTest, APromotionFinishingAfterAnotherRecordingOpenedIsSavedButNotShown)
{
    const std::shared_ptr<HeldImporter> held = holdPromotions();
    const MeetingRecording first = meeting(QStringLiteral("First"));
    const MeetingRecording second = meeting(QStringLiteral("Second"));
    const QList<SourceArtifact> secondFiles = promoteThenOpenAnother(*held, first, second);
    held->release();

    ASSERT_TRUE(waitUntil([&] { return store.transcripts().load(first).value_or(std::nullopt).has_value(); }));
    // The transcript can be on disk before the promotion's last steps have run. Waiting for them
    // gives a wrong update of the view the chance to show up in the checks below.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(viewModel->recordings().recording(), second);
    EXPECT_EQ(viewModel->shownTranscript().transcript(), std::nullopt);
    EXPECT_EQ(paths(viewModel->existingTranscriptIntake().candidates()), paths(secondFiles));
    // The status still speaks of the second recording; the success of the first isn't announced
    // over it.
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("3 recording files indexed"));
}

TEST_F(ExistingTranscriptIntakeTest, APromotionFailingAfterAnotherRecordingOpenedLeavesThatRecordingsOffers)
{
    const std::shared_ptr<HeldImporter> held = holdPromotions();
    const MeetingRecording first = meeting(QStringLiteral("First"));
    const MeetingRecording second = meeting(QStringLiteral("Second"));
    openAndDiscover(first);
    const SourceArtifact captions = offered(QStringLiteral("captions.vtt"));
    viewModel->existingTranscriptIntake().promote(captions);
    ASSERT_TRUE(held->made.tryAcquire(1, 10000));
    const QList<SourceArtifact> secondFiles = openAndDiscover(second);
    // Written between the call to the importer and its release, so the content no longer matches
    // the offer that was promoted.
    ASSERT_TRUE(writeFileAtomically(captions.originalPath, timedCaptions + "\n00:00:07.000 --> 00:00:08.000\nBye\n"));
    held->release();

    // A failure is announced even though another recording is open, in contrast to a late success.
    ASSERT_TRUE(waitUntil(
        [&] { return viewModel->statusAlerts().statusText() == QStringLiteral("Transcript import failed"); }));
    ASSERT_TRUE(waitForBackgroundWork());
    // The refusal must not start a search on behalf of the first recording, which would replace
    // the second's offers.
    EXPECT_FALSE(viewModel->existingTranscriptIntake().isDiscovering());
    EXPECT_EQ(paths(viewModel->existingTranscriptIntake().candidates()), paths(secondFiles));
    EXPECT_EQ(store.transcripts().load(first).value(), std::nullopt);
}

// Opening another recording lets the first promotion go on in the background; its end must neither take the
// flag of the promotion started since nor leave its own saved transcript unrecorded.
TEST_F(ExistingTranscriptIntakeTest, AnOlderPromotionFinishingLeavesTheNewerOnesFlagAndRecordsItsOwnStatus)
{
    const std::shared_ptr<HeldImporter> held = holdPromotions();
    const MeetingRecording first = meeting(QStringLiteral("First"));
    const MeetingRecording second = meeting(QStringLiteral("Second"));
    promoteThenOpenAnother(*held, first, second);
    viewModel->existingTranscriptIntake().promote(offered(QStringLiteral("captions.vtt")));
    // The helper used up the first permit of `made`, so this one belongs to the second promotion,
    // which now holds turn 1.
    ASSERT_TRUE(held->made.tryAcquire(1, 10000));

    // Frees turn 0 alone: the first recording's promotion ends while the second's stays held.
    held->release();
    ASSERT_TRUE(waitUntil([&] { return store.transcripts().load(first).value_or(std::nullopt).has_value(); }));
    ASSERT_TRUE(waitUntil([&] {
        return viewModel->recordings().recordingStatuses().value(first.recordingID())
            == RecordingStatus::transcriptSaved;
    }));
    // Its index entry is written on a worker.
    ASSERT_TRUE(waitUntil([&] {
        return viewModel->recordings().recordingIndexEntries().value(first.recordingID()).status
            == RecordingStatus::transcriptSaved;
    }));
    // The entry is read from the store too, so the status is known to be kept on disk and not only
    // in the controller.
    EXPECT_EQ(store.recordingIndex().recordingIndexEntry(first).value().value().status, RecordingStatus::transcriptSaved);
    EXPECT_TRUE(viewModel->existingTranscriptIntake().isPromoting()) << "the second is still running";

    held->release();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->existingTranscriptIntake().isPromoting(); }));
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Existing transcript imported with timestamps"));
    ASSERT_TRUE(viewModel->shownTranscript().transcript());
    EXPECT_EQ(viewModel->recordings().recordingStatuses().value(second.recordingID()),
              RecordingStatus::transcriptSaved);
    EXPECT_TRUE(waitUntil([&] { return viewModel->archiveSearch().savedTranscriptCount() == 2; }));
}

TEST_F(ExistingTranscriptIntakeTest, ASearchWhoseRecordingLeftTheListEndsWithoutOffering)
{
    const std::shared_ptr<HeldImporter> held = holdPromotions(true);
    const MeetingRecording recording = meeting(QStringLiteral("Weekly"));
    const MeetingRecording other = meeting(QStringLiteral("Other"));
    openRecordingAndWait(*viewModel, recording);
    // The search is stuck waiting for its permit, so the reload below is certain to come first.
    EXPECT_TRUE(viewModel->existingTranscriptIntake().isDiscovering());
    // A reload without the open recording (its folder went), before the search comes back.
    viewModel->recordingImport().applyRememberedRecordings({other}, false);
    held->discoveryReleases.release();
    // The reload has already closed the recording, before the freed search can report back.
    ASSERT_EQ(viewModel->recordings().recording(), std::nullopt);

    EXPECT_TRUE(waitUntil([&] { return !viewModel->existingTranscriptIntake().isDiscovering(); }));
    EXPECT_TRUE(viewModel->existingTranscriptIntake().candidates().isEmpty());
}

TEST_F(ExistingTranscriptIntakeTest, TheIncludedSampleIsNeverPromotedTo)
{
    // An installation that fails becomes an empty optional, which the assertion below reports.
    const std::optional<MeetingRecording> sample = [&]() -> std::optional<MeetingRecording> {
        const auto installed = SampleArchiveProvider(fixture.archive).installWithRefreshState(QUORVANE_SOURCE_RESOURCES);
        return installed ? std::optional(installed->recording) : std::nullopt;
    }();
    ASSERT_TRUE(sample);
    openRecordingAndWait(*viewModel, *sample);
    const QString status = viewModel->statusAlerts().statusText();
    // This is the controller's own coroutine, not the helper of the fixture. An artifact that was
    // never offered would normally bring an error message, so the unchanged status shows that the
    // sample is turned away before that check.
    QCoro::waitFor(viewModel->existingTranscriptIntake().promoteAndWait(SourceArtifact{}));
    EXPECT_EQ(viewModel->statusAlerts().statusText(), status);
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(), std::nullopt);
}

TEST_F(ExistingTranscriptIntakeTest, AViewModelDestroyedWhileReadingWritesNothing)
{
    const std::shared_ptr<HeldImporter> held = holdPromotions();
    const MeetingRecording recording = meeting(QStringLiteral("Weekly"));
    openAndDiscover(recording);
    viewModel->existingTranscriptIntake().promote(offered(QStringLiteral("captions.vtt")));
    // Makes sure the worker is inside the importer when the view model goes. The test's own shared
    // pointer keeps the importer alive for the release that follows.
    ASSERT_TRUE(held->made.tryAcquire(1, 10000));
    viewModel.reset();
    held->release();
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(store.transcripts().load(recording).value(), std::nullopt);

    // Nor does a search that outlives its view model touch anything.
    viewModel = fixture.makeViewModel();
    // Returns without waiting for the search, so the view model can be destroyed while it still
    // runs.
    openRecordingAndWait(*viewModel, recording);
    viewModel.reset();
    EXPECT_TRUE(waitForBackgroundWork());
}

} // namespace
