// Choosing the language and the model of transcription, and installing the model: downloads from a server
// of the test's own, then real runs with the whisper stand-in.

#include "EventLoopWaiting.h"
#include "LocalHttpServer.h"
#include "ModelDownloadTargets.h"
#include "QStringPrinting.h"
#include "TranscriptionWorkspaceTest.h"
#include "models/TranscriptionError.h"
#include "platform/FileContents.h"
#include "services/TranscriptStore.h"
#include "services/WhisperSettingsStore.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptionController.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace {


// A download that sends a little and then waits for ever, until it is cancelled.
HttpResponse stallingDownload()
{
    // The announced length is 200,000,000 bytes and far fewer are sent, so the download cannot
    // complete by itself. A test can therefore look at the installing state for as long as it
    // needs, but has to end the download by a cancel, another choice or the end of the workspace.
    return HttpResponse::ok(WhisperSetup::modelBytes()).announcing(200'000'000).stalling();
}

// Gives the workspace a model hub on a local server, so each test decides with server.respond()
// what a download receives. The response has to be set before the call that starts the install,
// because the request may go out at once.
class ModelInstallTest : public TranscriptionWorkspaceTest {
protected:
    ModelInstallTest()
        : TranscriptionWorkspaceTest(false)
    {
        // The server is a member and so already exists when this body runs. The address is set
        // before rebuild(), so that the workspace the tests use is made with it.
        fixture.modelHub = server.url();
        rebuild();
    }

    // A download still running ends before the server and the folders go.
    ~ModelInstallTest() override
    {
        // The order matters: waitForDone() is called without a time limit, and a stalling download
        // would keep the pool busy for ever if the workspace, whose end cancels it, were still
        // there. The server is destroyed after this body and the base class's members after that.
        workspace.reset();
        backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    }

    // A view model that starts with what is installed now.
    void rebuild() { workspace = makeWorkspace(); }

    bool isInstalling() const
    {
        return workspace->transcription().modelInstallState() == LocalModelInstallState::installing();
    }

    // Hidden files count too, so a partial download left under a name with a leading dot would
    // also fail the checks for an empty folder.
    QStringList modelFiles() const
    {
        return QDir(fixture.whisper.modelsFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    // Opens a meeting with speech, the only one of its folder.
    MeetingRecording openMeeting()
    {
        // No call here opens the meeting: importing a folder with a single recording makes that
        // recording the current one, which the expectation confirms.
        const MeetingRecording weekly = parsed(folders.meeting(QStringLiteral("Inbox/Weekly"), at(9)));
        importAndWait(folders.path(QStringLiteral("Inbox")));
        EXPECT_EQ(workspace->recordings().recording(), weekly);
        return weekly;
    }

    LocalHttpServer server;
    // A hundred thousand bytes longer than what stallingDownload() sends, so comparing the
    // installed file with it shows a download that was cut short.
    QByteArray modelBytes = WhisperSetup::modelBytes() + QByteArray(100000, '\x02');
};

TEST_F(ModelInstallTest, ChoosingALanguageSaysWhatItNeedsAndInstallsWhenAsked)
{
    // The file is put in the folder directly, so the workspace is made anew to start with the
    // model as installed.
    installModel(WhisperModel::fastEnglish);
    rebuild();
    ASSERT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::installed());

    workspace->transcription().selectTranscriptionLanguage(TranscriptionLanguage::chinese, false);
    // Chinese moves the selection from Fast English to Multilingual. The install state follows the
    // selected model and becomes missing, while the set of installed models still holds Fast
    // English.
    EXPECT_EQ(workspace->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality);
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::missing());
    EXPECT_EQ(workspace->transcription().installedWhisperModels(), std::set<WhisperModel>{WhisperModel::fastEnglish});
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Multilingual is required for Chinese"));
    EXPECT_EQ(fixture.whisper.settings.value(QStringLiteral("selectedTranscriptionLanguage")).toString(),
              QStringLiteral("chinese"));

    // The language already chosen changes nothing, not even with an install asked for.
    workspace->statusAlerts().setErrorMessage(QStringLiteral("earlier"));
    // The message "earlier" is a marker: a choice that starts an install clears the error, as the
    // check further down shows, so its survival proves that this call did nothing.
    workspace->transcription().selectTranscriptionLanguage(TranscriptionLanguage::chinese, true);
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::missing());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Multilingual is required for Chinese"));
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), QStringLiteral("earlier"));

    // Installed without a rebuild this time. With the model in place the status names the language
    // and no longer says what is required.
    const QString multilingual = installModel(WhisperModel::multilingualQuality);
    workspace->transcription().selectTranscriptionLanguage(TranscriptionLanguage::english, false);
    EXPECT_EQ(workspace->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality)
        << "English keeps the model";
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Transcription language: English"));
    workspace->transcription().selectTranscriptionLanguage(TranscriptionLanguage::autoDetect, false);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Transcription language: Auto-detect"));

    // Auto-detect is the language at this point, so choosing Chinese below is a real change, and
    // with its file removed the model is missing again. Both are needed for the install to start.
    ASSERT_TRUE(QFile::remove(multilingual));
    server.respond(multilingualTarget, stallingDownload());
    workspace->transcription().selectTranscriptionLanguage(TranscriptionLanguage::chinese, true);
    EXPECT_TRUE(isInstalling());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Downloading local model"));
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
    EXPECT_FALSE(workspace->transcription().shouldTranscribeAfterModelInstall());
    ASSERT_TRUE(server.waitForResponsesWritten(1));
    // A single request in the whole test: the repeated choice of Chinese above, though it asked
    // for an install, downloaded nothing.
    EXPECT_EQ(server.requestedTargets(), QList<QByteArray>{multilingualTarget});

    // Another language while it downloads cancels that install first.
    workspace->transcription().selectTranscriptionLanguage(TranscriptionLanguage::english, false);
    // The state is missing and not cancelled, as it would be after cancelModelInstall(): the new
    // choice works the state out afresh for the selected model.
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::missing());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Multilingual is required for English"));
}

TEST_F(ModelInstallTest, ChoosingAModelSaysWhetherItIsInstalled)
{
    installModel(WhisperModel::fastEnglish);
    rebuild();
    workspace->transcription().selectWhisperModel(WhisperModel::fastEnglish, false);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("No recording loaded"))
        << "the selected one again: nothing";
    // The same model as before, but with the install asked for: the call now answers with a
    // status, and as the model is installed no download starts.
    workspace->transcription().selectWhisperModel(WhisperModel::fastEnglish, true);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Using Fast English"));

    workspace->transcription().selectWhisperModel(WhisperModel::multilingualQuality, false);
    EXPECT_EQ(workspace->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality);
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::missing());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Multilingual is not installed"));
    EXPECT_EQ(fixture.whisper.settings.value(QStringLiteral("selectedWhisperModel")).toString(),
              QStringLiteral("multilingualQuality"));

    // Asked again with the install: the download starts, with no transcription waiting for it.
    server.respond(multilingualTarget, stallingDownload());
    workspace->transcription().selectWhisperModel(WhisperModel::multilingualQuality, true);
    EXPECT_TRUE(isInstalling());
    EXPECT_FALSE(workspace->transcription().shouldTranscribeAfterModelInstall());
    EXPECT_FALSE(workspace->transcription().shouldTranscribeAllAfterModelInstall());
    // Choosing the model that is already downloading must not restart or cancel its install.
    workspace->transcription().selectWhisperModel(WhisperModel::multilingualQuality, true);
    EXPECT_TRUE(isInstalling()) << "the one downloading: nothing";

    // The English-only model cannot serve Chinese: refused, and the running install goes on.
    workspace->transcription().selectTranscriptionLanguage(TranscriptionLanguage::chinese, false);
    // The change of language ended the running download, so another response and another install
    // are needed before the refusal can be tested against a running one.
    server.respond(multilingualTarget, stallingDownload());
    workspace->transcription().installLocalModel(false, false);
    ASSERT_TRUE(isInstalling());
    workspace->transcription().selectWhisperModel(WhisperModel::fastEnglish, true);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Auto-detect and Chinese require Multilingual"));
    EXPECT_EQ(workspace->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality);
    // The refusal has to come before anything is cancelled; otherwise a choice that is not allowed
    // would still cost the user the download.
    EXPECT_TRUE(isInstalling());
}

TEST_F(ModelInstallTest, AnInstallForATranscriptionRunsItOnceTheModelIsInstalled)
{
    server.respond(englishTarget, HttpResponse::ok(modelBytes));
    const MeetingRecording weekly = openMeeting();
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::missing());
    // A missing model does not rule out a transcription, because transcribe() then installs the
    // model first and keeps the request until that is done.
    EXPECT_TRUE(workspace->transcription().canTranscribe());

    workspace->transcription().transcribe();
    EXPECT_TRUE(isInstalling());
    EXPECT_TRUE(workspace->transcription().shouldTranscribeAfterModelInstall());
    EXPECT_FALSE(workspace->transcription().isTranscribing());
    EXPECT_FALSE(workspace->transcription().canTranscribe()) << "no transcription while the model downloads";
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Downloading local model"));
    // Asked again meanwhile: the install goes on as it is.
    workspace->transcription().transcribe();
    EXPECT_TRUE(workspace->transcription().shouldTranscribeAfterModelInstall());

    // One wait covers the download and the run after it, as this status comes at the end of both.
    // No further call is made to start the transcription.
    ASSERT_TRUE(
        waitUntil([&] { return workspace->statusAlerts().statusText() == QStringLiteral("Transcript saved locally"); },
                  runTimeoutMs));
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::installed());
    EXPECT_EQ(workspace->transcription().installedWhisperModels(), std::set<WhisperModel>{WhisperModel::fastEnglish});
    EXPECT_FALSE(workspace->transcription().shouldTranscribeAfterModelInstall());
    EXPECT_FALSE(workspace->transcription().isTranscribing());
    const QString installed = QDir(fixture.whisper.modelsFolder()).filePath(fileName(WhisperModel::fastEnglish));
    EXPECT_EQ(readFileContents(installed).value_or(QByteArray()), modelBytes);
    EXPECT_EQ(fixture.whisper.settingsStore.load().modelPath, installed) << "the set-up is saved";
    // One request, although transcribe() was called twice: the second call joined the running
    // install.
    EXPECT_EQ(server.requestedTargets(), QList<QByteArray>{englishTarget});
    EXPECT_EQ(status(weekly), RecordingStatus::transcriptSaved);
    EXPECT_TRUE(workspace->store().transcripts().load(weekly).value());
}

TEST_F(ModelInstallTest, AnInstallForABatchMarksTheRecordingsWithoutMediaFirst)
{
    server.respond(englishTarget, HttpResponse::ok(modelBytes));
    folders.meeting(QStringLiteral("Inbox/First"), at(9));
    meetingWithoutMedia(QStringLiteral("Inbox/Notes"), at(8));
    importAndWait(folders.path(QStringLiteral("Inbox")));

    // The small download may end within the wait for the batch's lookup, so what the install was started for is
    // taken as it starts.
    std::optional<bool> installStartedToTranscribeAll;
    {
        // The watching object limits the connection to this block. Once it is destroyed the
        // lambda, which writes to a local variable by reference, is no longer called.
        QObject watching;
        QObject::connect(&workspace->transcription(), &TranscriptionController::modelInstallStateChanged, &watching,
                         [&] {
                             // The signal also comes for other changes of state, so the flag is
                             // read just when the install is running.
                             if (isInstalling())
                                 installStartedToTranscribeAll =
                                     workspace->transcription().shouldTranscribeAllAfterModelInstall();
                         });
        workspace->transcription().transcribeAllRecordings();
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isPreparingBatch(); }));
    }
    // The optional tells three cases apart: empty if no install started, false if one started for
    // something else, and true if it started for the batch.
    EXPECT_EQ(installStartedToTranscribeAll, true);
    // Notes is marked as soon as the batch is prepared, before the wait for any transcription to
    // end.
    EXPECT_EQ(status(listed(QStringLiteral("Notes"))), RecordingStatus::needsAttention);
    EXPECT_FALSE(workspace->transcription().canTranscribeAll());

    // First has media and counts as the one transcribed; Notes has none and counts as the one
    // failed, not as skipped.
    const QString summary = QStringLiteral("1 transcribed · 0 skipped · 1 failed");
    ASSERT_TRUE(waitUntil([&] { return workspace->transcription().batchProgressText() == summary; }, runTimeoutMs));
    EXPECT_EQ(status(listed(QStringLiteral("First"))), RecordingStatus::transcriptSaved);
    EXPECT_FALSE(workspace->transcription().shouldTranscribeAllAfterModelInstall());
}

TEST_F(ModelInstallTest, ACancelledInstallStopsTheDownloadAndDropsTheWaitingTranscription)
{
    server.respond(englishTarget, stallingDownload());
    openMeeting();
    workspace->transcription().cancelModelInstall();
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::missing()) << "nothing to cancel";

    workspace->transcription().transcribe();
    // Cancelling waits until the server has answered, so that a download under way is stopped and
    // not one that has yet to begin.
    ASSERT_TRUE(server.waitForResponsesWritten(1));
    // How far it has come: the first bytes of the 200 MB the server announced.
    EXPECT_TRUE(waitUntil([&] {
        return workspace->statusAlerts().statusText() == QStringLiteral("Downloading local model (0 of 200 MB)");
    })) << workspace->statusAlerts().statusText().toStdString();
    // The cancelled state, the status and the dropped request are checked directly after the call,
    // so they must not depend on the worker having ended.
    workspace->transcription().cancelModelInstall();
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::cancelled());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Model install cancelled"));
    EXPECT_FALSE(workspace->transcription().shouldTranscribeAfterModelInstall());

    // The cancelled download's own end changes nothing.
    backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    // With the worker finished, the event loop still has to run for anything it posted to arrive;
    // without this the checks below could pass too early.
    settle();
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::cancelled());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Model install cancelled"));
    // A cancel is the user's own choice and is not shown as an error.
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
    EXPECT_FALSE(workspace->transcription().isTranscribing());
    EXPECT_EQ(modelFiles(), QStringList());

    // A cancelled install may start again.
    server.respond(englishTarget, HttpResponse::ok(modelBytes));
    // Started directly and not through transcribe(), so at the end no transcription may run, not
    // even the one dropped by the cancel.
    workspace->transcription().installLocalModel(false, false);
    ASSERT_TRUE(waitUntil([&] { return !isInstalling(); }, runTimeoutMs));
    settle();
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::installed());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Local model installed"))
        << "no late progress over it";
    EXPECT_FALSE(workspace->transcription().isTranscribing()) << "no transcription was waiting";
}

// A transcription waiting for an install moves on to the model chosen instead: installed already, it starts.
TEST_F(ModelInstallTest, ChoosingAnInstalledModelDuringAnInstallStartsTheWaitingTranscription)
{
    server.respond(englishTarget, stallingDownload());
    const MeetingRecording weekly = openMeeting();
    workspace->transcription().transcribe();
    ASSERT_TRUE(server.waitForResponsesWritten(1));
    // Multilingual appears on disk while the download of Fast English hangs. That download never
    // completes, so a transcription that runs can have come only from the choice below.
    installModel(WhisperModel::multilingualQuality);

    workspace->transcription().selectWhisperModel(WhisperModel::multilingualQuality, true);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Preparing local transcription"));
    // Checked with no wait in between: the waiting request is taken over within the call that
    // selects the model.
    EXPECT_TRUE(workspace->transcription().isTranscribing());
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::installed());
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, runTimeoutMs));
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Transcript saved locally"));
    const std::optional<TranscriptDocument> saved = workspace->store().transcripts().load(weekly).value_or(std::nullopt);
    ASSERT_TRUE(saved && saved->transcriptionMetadata);
    // The metadata shows that the run used the model chosen last and not the one the transcription
    // first waited for.
    EXPECT_EQ(saved->transcriptionMetadata->model, WhisperModel::multilingualQuality);
    // Nothing of the abandoned Fast English download remains beside the installed model.
    EXPECT_EQ(modelFiles(), QStringList{fileName(WhisperModel::multilingualQuality)});
}

TEST_F(ModelInstallTest, AFailedInstallShowsWhyAndDropsTheWaitingTranscription)
{
    const MeetingRecording weekly = openMeeting();
    // Kept for comparison, since a failed install says nothing about the recording and must leave
    // its status as it was.
    const RecordingStatus before = status(weekly);
    struct Case {
        const char *name;
        HttpResponse response;
        bool withoutTool;
        QString message;
        QString status;
    };
    // The order counts: removeTool() is not undone, so the case without the tool comes last. It
    // also starts from the failed state of the first case, which shows that a failed install can
    // be tried again.
    const Case cases[] = {
        {"the server has no such file", HttpResponse::withStatus(404, "Not Found"), false,
         QStringLiteral("The transcription model download could not be completed."),
         QStringLiteral("Model install failed")},
        {"no tool to install for", HttpResponse::ok(QByteArray()), true, fixture.whisper.toolMissingMessage(),
         QStringLiteral("Transcription tool not found")},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        server.respond(englishTarget, testCase.response);
        if (testCase.withoutTool)
            removeTool();
        workspace->transcription().transcribe();
        ASSERT_TRUE(waitUntil([&] { return !isInstalling(); }, runTimeoutMs));
        // The failed state carries the message, so this compares the reason as well as the kind of
        // state; the same text has to appear as the error message.
        EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::failed(testCase.message));
        EXPECT_EQ(workspace->statusAlerts().errorMessage(), testCase.message);
        EXPECT_EQ(workspace->statusAlerts().statusText(), testCase.status);
        EXPECT_FALSE(workspace->transcription().shouldTranscribeAfterModelInstall());
        EXPECT_FALSE(workspace->transcription().isTranscribing());
        EXPECT_EQ(status(weekly), before);
        EXPECT_EQ(modelFiles(), QStringList());
    }
    // Both cases set a response for the same target, yet one request arrives: the missing tool is
    // found before the download starts.
    EXPECT_EQ(server.requestedTargets(), QList<QByteArray>{englishTarget}) << "nothing is downloaded without a tool";
}

TEST_F(ModelInstallTest, AViewModelDestroyedDuringAnInstallWritesNothingAfterwards)
{
    server.respond(englishTarget, stallingDownload());
    workspace->transcription().installLocalModel(false, false);
    ASSERT_TRUE(server.waitForResponsesWritten(1));

    // The workspace goes while the download hangs. The wait after it can return only because this
    // cancels the download.
    workspace.reset();
    backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    settle();
    EXPECT_EQ(modelFiles(), QStringList());
    // A completed install saves the model's path in the settings, so settings still equal to the
    // defaults show that the interrupted one never reached that step.
    EXPECT_EQ(fixture.whisper.settingsStore.load(), WhisperCommandConfiguration{});
}

} // namespace
