// Choosing the language and the model of transcription, and installing the model: downloads from a server
// of the test's own, then real runs with the whisper stand-in.

#include "EventLoopWaiting.h"
#include "LocalHttpServer.h"
#include "ModelDownloadTargets.h"
#include "QStringPrinting.h"
#include "TranscriptionWorkspaceTest.h"
#include "models/TranscriptionError.h"
#include "platform/FileContents.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptionController.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {


// A download that sends a little and then waits for ever, until it is cancelled.
HttpResponse stallingDownload()
{
    return HttpResponse::ok(WhisperSetup::modelBytes()).announcing(200'000'000).stalling();
}

class ModelInstallTest : public TranscriptionWorkspaceTest {
protected:
    ModelInstallTest()
        : TranscriptionWorkspaceTest(false)
    {
        fixture.modelHub = server.url();
        rebuild();
    }

    // A download still running ends before the server and the folders go.
    ~ModelInstallTest() override
    {
        viewModel.reset();
        backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    }

    // A view model that starts with what is installed now.
    void rebuild() { viewModel = fixture.makeViewModel(); }

    bool isInstalling() const
    {
        return viewModel->transcription().modelInstallState() == LocalModelInstallState::installing();
    }

    QStringList modelFiles() const
    {
        return QDir(fixture.whisper.modelsFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    // Opens a meeting with speech, the only one of its folder.
    MeetingRecording openMeeting()
    {
        const MeetingRecording weekly = parsed(folders.meeting(QStringLiteral("Inbox/Weekly"), at(9)));
        importAndWait(folders.path(QStringLiteral("Inbox")));
        EXPECT_EQ(viewModel->recordings().recording(), weekly);
        return weekly;
    }

    LocalHttpServer server;
    QByteArray modelBytes = WhisperSetup::modelBytes() + QByteArray(100000, '\x02');
};

TEST_F(ModelInstallTest, ChoosingALanguageSaysWhatItNeedsAndInstallsWhenAsked)
{
    installModel(WhisperModel::fastEnglish);
    rebuild();
    ASSERT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::installed());

    viewModel->transcription().selectTranscriptionLanguage(TranscriptionLanguage::chinese, false);
    EXPECT_EQ(viewModel->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality);
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::missing());
    EXPECT_EQ(viewModel->transcription().installedWhisperModels(), std::set<WhisperModel>{WhisperModel::fastEnglish});
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Multilingual is required for Chinese"));
    EXPECT_EQ(fixture.whisper.settings.value(QStringLiteral("selectedTranscriptionLanguage")).toString(),
              QStringLiteral("chinese"));

    // The language already chosen changes nothing, not even with an install asked for.
    viewModel->statusAlerts().setErrorMessage(QStringLiteral("earlier"));
    viewModel->transcription().selectTranscriptionLanguage(TranscriptionLanguage::chinese, true);
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::missing());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Multilingual is required for Chinese"));
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(), QStringLiteral("earlier"));

    const QString multilingual = installModel(WhisperModel::multilingualQuality);
    viewModel->transcription().selectTranscriptionLanguage(TranscriptionLanguage::english, false);
    EXPECT_EQ(viewModel->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality)
        << "English keeps the model";
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Transcription language: English"));
    viewModel->transcription().selectTranscriptionLanguage(TranscriptionLanguage::autoDetect, false);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Transcription language: Auto-detect"));

    ASSERT_TRUE(QFile::remove(multilingual));
    server.respond(multilingualTarget, stallingDownload());
    viewModel->transcription().selectTranscriptionLanguage(TranscriptionLanguage::chinese, true);
    EXPECT_TRUE(isInstalling());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Downloading local model"));
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(), std::nullopt);
    EXPECT_FALSE(viewModel->transcription().shouldTranscribeAfterModelInstall());
    ASSERT_TRUE(server.waitForResponsesWritten(1));
    EXPECT_EQ(server.requestedTargets(), QList<QByteArray>{multilingualTarget});

    // Another language while it downloads cancels that install first.
    viewModel->transcription().selectTranscriptionLanguage(TranscriptionLanguage::english, false);
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::missing());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Multilingual is required for English"));
}

TEST_F(ModelInstallTest, ChoosingAModelSaysWhetherItIsInstalled)
{
    installModel(WhisperModel::fastEnglish);
    rebuild();
    viewModel->transcription().selectWhisperModel(WhisperModel::fastEnglish, false);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("No recording loaded"))
        << "the selected one again: nothing";
    viewModel->transcription().selectWhisperModel(WhisperModel::fastEnglish, true);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Using Fast English"));

    viewModel->transcription().selectWhisperModel(WhisperModel::multilingualQuality, false);
    EXPECT_EQ(viewModel->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality);
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::missing());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Multilingual is not installed"));
    EXPECT_EQ(fixture.whisper.settings.value(QStringLiteral("selectedWhisperModel")).toString(),
              QStringLiteral("multilingualQuality"));

    // Asked again with the install: the download starts, with no transcription waiting for it.
    server.respond(multilingualTarget, stallingDownload());
    viewModel->transcription().selectWhisperModel(WhisperModel::multilingualQuality, true);
    EXPECT_TRUE(isInstalling());
    EXPECT_FALSE(viewModel->transcription().shouldTranscribeAfterModelInstall());
    EXPECT_FALSE(viewModel->transcription().shouldTranscribeAllAfterModelInstall());
    viewModel->transcription().selectWhisperModel(WhisperModel::multilingualQuality, true);
    EXPECT_TRUE(isInstalling()) << "the one downloading: nothing";

    // The English-only model cannot serve Chinese: refused, and the running install goes on.
    viewModel->transcription().selectTranscriptionLanguage(TranscriptionLanguage::chinese, false);
    server.respond(multilingualTarget, stallingDownload());
    viewModel->transcription().installLocalModel(false, false);
    ASSERT_TRUE(isInstalling());
    viewModel->transcription().selectWhisperModel(WhisperModel::fastEnglish, true);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Auto-detect and Chinese require Multilingual"));
    EXPECT_EQ(viewModel->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality);
    EXPECT_TRUE(isInstalling());
}

TEST_F(ModelInstallTest, AnInstallForATranscriptionRunsItOnceTheModelIsInstalled)
{
    server.respond(englishTarget, HttpResponse::ok(modelBytes));
    const MeetingRecording weekly = openMeeting();
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::missing());
    EXPECT_TRUE(viewModel->transcription().canTranscribe());

    viewModel->transcription().transcribe();
    EXPECT_TRUE(isInstalling());
    EXPECT_TRUE(viewModel->transcription().shouldTranscribeAfterModelInstall());
    EXPECT_FALSE(viewModel->transcription().isTranscribing());
    EXPECT_FALSE(viewModel->transcription().canTranscribe()) << "no transcription while the model downloads";
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Downloading local model"));
    // Asked again meanwhile: the install goes on as it is.
    viewModel->transcription().transcribe();
    EXPECT_TRUE(viewModel->transcription().shouldTranscribeAfterModelInstall());

    ASSERT_TRUE(
        waitUntil([&] { return viewModel->statusAlerts().statusText() == QStringLiteral("Transcript saved locally"); },
                  runTimeoutMs));
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::installed());
    EXPECT_EQ(viewModel->transcription().installedWhisperModels(), std::set<WhisperModel>{WhisperModel::fastEnglish});
    EXPECT_FALSE(viewModel->transcription().shouldTranscribeAfterModelInstall());
    EXPECT_FALSE(viewModel->transcription().isTranscribing());
    const QString installed = QDir(fixture.whisper.modelsFolder()).filePath(fileName(WhisperModel::fastEnglish));
    EXPECT_EQ(readFileContents(installed).value_or(QByteArray()), modelBytes);
    EXPECT_EQ(fixture.whisper.settingsStore.load().modelPath, installed) << "the set-up is saved";
    EXPECT_EQ(server.requestedTargets(), QList<QByteArray>{englishTarget});
    EXPECT_EQ(status(weekly), RecordingStatus::transcriptSaved);
    EXPECT_TRUE(viewModel->store().transcripts().load(weekly).value());
}

TEST_F(ModelInstallTest, AnInstallForABatchMarksTheRecordingsWithoutMediaFirst)
{
    server.respond(englishTarget, HttpResponse::ok(modelBytes));
    folders.meeting(QStringLiteral("Inbox/First"), at(9));
    meetingWithoutMedia(QStringLiteral("Inbox/Notes"), at(8));
    importAndWait(folders.path(QStringLiteral("Inbox")));

    viewModel->transcription().transcribeAllRecordings();
    EXPECT_TRUE(isInstalling());
    EXPECT_TRUE(viewModel->transcription().shouldTranscribeAllAfterModelInstall());
    EXPECT_EQ(status(listed(QStringLiteral("Notes"))), RecordingStatus::needsAttention);
    EXPECT_FALSE(viewModel->transcription().canTranscribeAll());

    const QString summary = QStringLiteral("1 transcribed · 0 skipped · 1 failed");
    ASSERT_TRUE(waitUntil([&] { return viewModel->transcription().batchProgressText() == summary; }, runTimeoutMs));
    EXPECT_EQ(status(listed(QStringLiteral("First"))), RecordingStatus::transcriptSaved);
    EXPECT_FALSE(viewModel->transcription().shouldTranscribeAllAfterModelInstall());
}

TEST_F(ModelInstallTest, ACancelledInstallStopsTheDownloadAndDropsTheWaitingTranscription)
{
    server.respond(englishTarget, stallingDownload());
    openMeeting();
    viewModel->transcription().cancelModelInstall();
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::missing()) << "nothing to cancel";

    viewModel->transcription().transcribe();
    ASSERT_TRUE(server.waitForResponsesWritten(1));
    // How far it has come: the first bytes of the 200 MB the server announced.
    EXPECT_TRUE(waitUntil([&] {
        return viewModel->statusAlerts().statusText() == QStringLiteral("Downloading local model (0 of 200 MB)");
    })) << viewModel->statusAlerts().statusText().toStdString();
    viewModel->transcription().cancelModelInstall();
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::cancelled());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Model install cancelled"));
    EXPECT_FALSE(viewModel->transcription().shouldTranscribeAfterModelInstall());

    // The cancelled download's own end changes nothing.
    backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    settle();
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::cancelled());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Model install cancelled"));
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(), std::nullopt);
    EXPECT_FALSE(viewModel->transcription().isTranscribing());
    EXPECT_EQ(modelFiles(), QStringList());

    // A cancelled install may start again.
    server.respond(englishTarget, HttpResponse::ok(modelBytes));
    viewModel->transcription().installLocalModel(false, false);
    ASSERT_TRUE(waitUntil([&] { return !isInstalling(); }, runTimeoutMs));
    settle();
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::installed());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Local model installed"))
        << "no late progress over it";
    EXPECT_FALSE(viewModel->transcription().isTranscribing()) << "no transcription was waiting";
}

// A transcription waiting for an install moves on to the model chosen instead: installed already, it starts.
TEST_F(ModelInstallTest, ChoosingAnInstalledModelDuringAnInstallStartsTheWaitingTranscription)
{
    server.respond(englishTarget, stallingDownload());
    const MeetingRecording weekly = openMeeting();
    viewModel->transcription().transcribe();
    ASSERT_TRUE(server.waitForResponsesWritten(1));
    installModel(WhisperModel::multilingualQuality);

    viewModel->transcription().selectWhisperModel(WhisperModel::multilingualQuality, true);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Preparing local transcription"));
    EXPECT_TRUE(viewModel->transcription().isTranscribing());
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::installed());
    ASSERT_TRUE(waitUntil([&] { return !viewModel->transcription().isTranscribing(); }, runTimeoutMs));
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Transcript saved locally"));
    const std::optional<TranscriptDocument> saved = viewModel->store().transcripts().load(weekly).value_or(std::nullopt);
    ASSERT_TRUE(saved && saved->transcriptionMetadata);
    EXPECT_EQ(saved->transcriptionMetadata->model, WhisperModel::multilingualQuality);
    EXPECT_EQ(modelFiles(), QStringList{fileName(WhisperModel::multilingualQuality)});
}

TEST_F(ModelInstallTest, AFailedInstallShowsWhyAndDropsTheWaitingTranscription)
{
    const MeetingRecording weekly = openMeeting();
    const RecordingStatus before = status(weekly);
    struct Case {
        const char *name;
        HttpResponse response;
        bool withoutTool;
        QString message;
        QString status;
    };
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
        viewModel->transcription().transcribe();
        ASSERT_TRUE(waitUntil([&] { return !isInstalling(); }, runTimeoutMs));
        EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::failed(testCase.message));
        EXPECT_EQ(viewModel->statusAlerts().errorMessage(), testCase.message);
        EXPECT_EQ(viewModel->statusAlerts().statusText(), testCase.status);
        EXPECT_FALSE(viewModel->transcription().shouldTranscribeAfterModelInstall());
        EXPECT_FALSE(viewModel->transcription().isTranscribing());
        EXPECT_EQ(status(weekly), before);
        EXPECT_EQ(modelFiles(), QStringList());
    }
    EXPECT_EQ(server.requestedTargets(), QList<QByteArray>{englishTarget}) << "nothing is downloaded without a tool";
}

TEST_F(ModelInstallTest, AViewModelDestroyedDuringAnInstallWritesNothingAfterwards)
{
    server.respond(englishTarget, stallingDownload());
    viewModel->transcription().installLocalModel(false, false);
    ASSERT_TRUE(server.waitForResponsesWritten(1));

    viewModel.reset();
    backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    settle();
    EXPECT_EQ(modelFiles(), QStringList());
    EXPECT_EQ(fixture.whisper.settingsStore.load(), WhisperCommandConfiguration{});
}

} // namespace
