// The recording views: an inbox of many meetings, a recording ready to transcribe, one whose folder already
// holds transcript files to take in, a transcription going on, and the sheet of a model being downloaded.

#include "FixtureArchive.h"
#include "LocalHttpServer.h"
#include "MediaFixtures.h"
#include "ScreenRegistry.h"
#include "StandInWhisper.h"
#include "WhisperSetup.h"
#include "services/TranscriptStore.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/transcript/TranscriptToolbar.h"
#include "views/widgets/ModelInstallSheet.h"
#include "views/widgets/SidebarMetric.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptionController.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

const QStringList manyMeetingTitles{
    QStringLiteral("Architecture Sync"), QStringLiteral("Budget Planning"), QStringLiteral("Candidate Debrief"),
    QStringLiteral("Data Platform Review"), QStringLiteral("Engineering Standup"), QStringLiteral("Finance Check-in"),
    QStringLiteral("Growth Experiments"), QStringLiteral("Hiring Committee"), QStringLiteral("Incident Retrospective"),
    QStringLiteral("Jobs to Be Done Interview"), QStringLiteral("Kickoff with Northwind"), QStringLiteral("Legal Review"),
    QStringLiteral("Marketing Launch Plan"), QStringLiteral("Onboarding Walkthrough"), QStringLiteral("Partner Demo"),
    QStringLiteral("Quarterly Business Review"), QStringLiteral("Roadmap Prioritisation"), QStringLiteral("Security Briefing"),
    QStringLiteral("Team Offsite Planning"), QStringLiteral("User Research Readout"),
};

// Spoken audio in most of them, a chat file only in every fifth, so the rows show their variants.
void addManyMeetings(ScreenshotStage &stage)
{
    const QString audio = FixtureArchive::meetingFolder(stage.home(), QStringLiteral("Customer Call"))
                          + QStringLiteral("/Customer Call.m4a");
    for (qsizetype index = 0; index < manyMeetingTitles.size(); ++index) {
        const QString &title = manyMeetingTitles.at(index);
        const QString folder = FixtureArchive::meetingFolder(stage.home(), title);
        QDir().mkpath(folder);
        if (index % 5 == 4)
            writeTextFile(folder + QStringLiteral("/chat.txt"), "11:00:05 From Bob Chen to Everyone: Thanks, all.\n");
        else
            QFile::copy(audio, folder + QLatin1Char('/') + title + QStringLiteral(".m4a"));
    }
    stage.relistMeetings();
}

const ScreenRegistration manyRecordings{{
    .name = QStringLiteral("inbox-many-recordings"),
    .stage = addManyMeetings,
}};

// A saved transcript that no longer reads, opened from the list: the alert over the recording's page. Its
// audio was deleted too, so the sidebar tells the media is missing.
const ScreenRegistration damagedTranscript{{
    .name = QStringLiteral("damaged-transcript"),
    .stage = [](ScreenshotStage &stage) {
        const MeetingRecording weekly = stage.recording(QStringLiteral("Weekly Sync"));
        const Result<std::optional<QString>> file = stage.viewModel().store().transcripts().savedTranscriptURL(weekly);
        if (!file || !*file)
            qFatal("Weekly Sync has no saved transcript to damage");
        writeTextFile(**file, "{\"title\": \"Weekly Sy");
        for (const RecordingAsset &media : weekly.transcriptionCandidates())
            QFile::remove(media.path);
        stage.openRecording(QStringLiteral("Weekly Sync"));
        stage.waitUntil(
            [&] {
                const QList<SidebarMetric *> metrics = stage.window().findChildren<SidebarMetric *>();
                return std::ranges::any_of(metrics, [](const SidebarMetric *metric) {
                    return metric->isVisible() && metric->value() == QStringLiteral("Media missing");
                });
            },
            QStringLiteral("the sidebar to find the audio missing"));
    },
}};

const ScreenRegistration recordingReady{{
    .name = QStringLiteral("recording-ready"),
    .stage = [](ScreenshotStage &stage) { stage.openRecording(QStringLiteral("Customer Call")); },
}};

// Its audio deleted since the folder was read: the page tells the media missing rather than ready.
const ScreenRegistration recordingReadyMediaMissing{{
    .name = QStringLiteral("recording-ready-media-missing"),
    .stage = [](ScreenshotStage &stage) {
        const MeetingRecording call = stage.recording(QStringLiteral("Customer Call"));
        for (const RecordingAsset &media : call.transcriptionCandidates())
            QFile::remove(media.path);
        stage.openRecording(QStringLiteral("Customer Call"));
        stage.waitUntil(
            [&] {
                const QList<SymbolLabel *> labels = stage.window().findChildren<SymbolLabel *>();
                return std::ranges::any_of(labels, [](const SymbolLabel *label) {
                    return label->isVisible() && label->text() == QStringLiteral("Media missing");
                });
            },
            QStringLiteral("the recording page to find the audio missing"));
    },
}};

// Captions with media times and plain notes without: the two states a file can be taken in with.
const ScreenRegistration intake{{
    .name = QStringLiteral("existing-transcript-intake"),
    .stage = [](ScreenshotStage &stage) {
        const QString folder = FixtureArchive::meetingFolder(stage.home(), QStringLiteral("Customer Call"));
        writeTextFile(folder + QStringLiteral("/captions.vtt"),
                      "WEBVTT\n\n00:00:00.000 --> 00:00:05.000\nGood morning, everyone.\n\n"
                      "00:00:05.000 --> 00:00:09.000\nLet us start with the release plan.\n");
        writeTextFile(folder + QStringLiteral("/notes.txt"),
                      "Customer call notes\nThey asked about the export format and the next release date.\n");
        stage.relistMeetings();
        stage.openRecording(QStringLiteral("Customer Call"));
        stage.waitUntil([&] { return !stage.viewModel().existingTranscriptIntake().candidates().isEmpty(); },
                        QStringLiteral("the existing transcript files"));
        stage.settle();
    },
}};

// The tool takes its time (StandInWhisper::makeRunsLast), so the toolbar shows the run's step, the time so far
// and the way to cancel.
const ScreenRegistration transcriptionInProgress{{
    .name = QStringLiteral("transcription-in-progress"),
    .stage = [](ScreenshotStage &stage) {
        stage.openRecording(QStringLiteral("Customer Call"));
        stage.viewModel().transcription().transcribe();
        stage.waitUntil(
            [&] {
                return stage.viewModel().statusAlerts().statusText() == QStringLiteral("Transcribing locally")
                    && stage.viewModel().transcription().transcriptionElapsedSeconds() >= 3;
            },
            QStringLiteral("the whisper tool to run for a while"));
    },
    .prepare = [](ScreenLaunch &launch) {
        StandInWhisper::installTool(launch);
        StandInWhisper::installEnglishModel();
        StandInWhisper::makeRunsLast(launch);
    },
}};

// Transcribing without the model downloads it first, from a server that sends the start of the file and then
// keeps the rest back, so the download is still going in the pictures.
const ScreenRegistration modelInstall{{
    .name = QStringLiteral("model-install-sheet"),
    .stage = [](ScreenshotStage &stage) {
        stage.openRecording(QStringLiteral("Customer Call"));
        stage.viewModel().transcription().transcribe();
        const auto *toolbar = stage.window().detailArea()->findChild<TranscriptToolbar *>();
        stage.waitUntil([&] { return toolbar->modelInstallSheet() && toolbar->modelInstallSheet()->isVisible(); },
                        QStringLiteral("the model install sheet"));
    },
    .prepare = [](ScreenLaunch &launch) {
        StandInWhisper::installTool(launch);
        auto server = std::make_shared<LocalHttpServer>();
        const QUrl model = downloadURL(WhisperModel::fastEnglish, server->url());
        server->respond(model.path().toUtf8() + '?' + model.query().toUtf8(),
                        HttpResponse::ok(WhisperSetup::modelBytes()).announcing(200'000'000).stalling());
        launch.environment.modelHubURL = server->url();
        launch.keptAlive.push_back(std::move(server));
        ++launch.lastingJobs;
    },
}};

} // namespace
