// The settings window's panes: the language and model with the application's own whisper tool and without
// one, the recording inbox with two watched folders, and the automatic transcription queue with one item
// running, one failed and one waiting.

#include "FixtureArchive.h"
#include "RealWhisperTool.h"
#include "ScreenRegistry.h"
#include "StandInWhisper.h"
#include "app/QuorvaneApp.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingSourceStore.h"
#include "views/settings/SettingsWindow.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/TranscriptionController.h"

#include <QDir>
#include <QSettings>
#include <QTabWidget>

#include <algorithm>

namespace {

// Remembers a second meeting folder beside the fixture's and watches both, as a user with two meeting tools.
void watchTwoFolders(ScreenshotStage &stage)
{
    RecordingWorkspaceViewModel &viewModel = stage.viewModel();
    const QString second = stage.home() + QStringLiteral("/Documents/Recorded Calls");
    QDir().mkpath(second);
    QDir().rename(FixtureArchive::meetingFolder(stage.home(), QStringLiteral("Customer Call")),
                  second + QStringLiteral("/Customer Call"));
    viewModel.recordingImport().importFolderInBackground(second);
    stage.waitUntil([&] { return viewModel.recordings().recordingSources().size() == 2; },
                    QStringLiteral("the second folder"));
    stage.settle();
    for (const RecordingSource &source : viewModel.recordings().recordingSources())
        viewModel.recordingImport().setWatching(true, source.id);
    stage.waitUntil(
        [&] {
            const QList<RecordingSource> sources = viewModel.recordings().recordingSources();
            return std::ranges::all_of(sources, &RecordingSource::isWatching);
        },
        QStringLiteral("both folders to be watched"));
}

AutoTranscriptionQueueItem queueItem(const MeetingRecording &recording, const QString &sourceID, int minutesAgo)
{
    AutoTranscriptionQueueItem item;
    item.id = QUuid::createUuid();
    item.recordingID = recording.recordingID();
    item.recording = recording;
    item.sourceID = sourceID;
    item.createdAt = FixtureArchive::clock().addSecs(-60 * minutesAgo);
    item.updatedAt = item.createdAt;
    return item;
}

// A queue left by the last launch: the first waiting item starts at once with the stand-in, which takes its
// time; the multilingual model it never had failed the item before it.
void writeQueue(ScreenLaunch &launch)
{
    StandInWhisper::installTool(launch);
    StandInWhisper::installEnglishModel();
    StandInWhisper::makeRunsLast(launch);

    const QString meetings = QFileInfo(FixtureArchive::meetingFolder(launch.home, QStringLiteral("Weekly Sync"))).path();
    const Result<QList<MeetingRecording>> recordings = RecordingFolderParser().recordings(meetings);
    QSettings settings;
    const QList<RecordingSource> sources = RecordingSourceStore(settings).sources();
    if (!recordings || sources.isEmpty())
        qFatal("the fixture archive lists no meetings to queue");
    const auto recording = [&](const QString &name) {
        const auto found = std::ranges::find(*recordings, name, &MeetingRecording::folderName);
        if (found == recordings->end())
            qFatal("the fixture archive has no %s", qPrintable(name));
        return *found;
    };

    AutoTranscriptionQueueItem failed = queueItem(recording(QStringLiteral("All Hands")), sources.first().id, 30);
    failed.model = WhisperModel::multilingualQuality;
    failed.language = TranscriptionLanguage::autoDetect;
    failed.state = AutoTranscriptionQueueState::failed;
    failed.statusDetail = QStringLiteral("Multilingual is not installed. Install it, then retry.");
    const AutoTranscriptionQueueSnapshot queue{
        .items = {failed, queueItem(recording(QStringLiteral("Customer Call")), sources.first().id, 20),
                  queueItem(recording(QStringLiteral("Design Review")), sources.first().id, 10)},
    };
    if (const VoidResult saved = AutoTranscriptionQueueStore().save(queue); !saved)
        qFatal("the queue could not be written: %s", qPrintable(saved.error().message));
}

QWidget &settingsPane(ScreenshotStage &stage, int pane)
{
    SettingsWindow &settings = stage.app().settingsWindow();
    settings.panes().setCurrentIndex(pane);
    stage.app().showSettings();
    stage.settle();
    return settings;
}

// The pane once the tool it looks for on being shown has answered.
QWidget &languageAndModelPane(ScreenshotStage &stage)
{
    QWidget &settings = settingsPane(stage, 0);
    stage.waitUntil([&] { return stage.viewModel().transcription().whisperTool().has_value(); },
                    QStringLiteral("the tool's version"));
    stage.settle();
    return settings;
}

// The whisper-cli this build made as the application's own tool, its libraries beside it as installed.
void installBuiltTool(ScreenLaunch &launch)
{
    launch.environment.resourceFolder = launch.home + QStringLiteral("/application/share/quorvane");
    QDir().mkpath(launch.environment.resourceFolder);
    const QString whisperFolder = QFileInfo(QFileInfo(realWhisperToolPath()).absolutePath()).absolutePath();
    if (!QFile::link(whisperFolder, launch.environment.resourceFolder + QStringLiteral("/Whisper")))
        qFatal("the built whisper tool could not be linked into %s", qPrintable(launch.environment.resourceFolder));
}

const QList<QSize> settingsSizes{QSize(620, 720), QSize(560, 480)};

const ScreenRegistration languageAndModel{{
    .name = QStringLiteral("settings-language-and-model"),
    .stage = [](ScreenshotStage &) {},
    .sizes = settingsSizes,
    .prepare = installBuiltTool,
    .subject = languageAndModelPane,
}};

// Nothing among the resources of the picture's application, and no whisper-cli installed on the system.
const ScreenRegistration languageAndModelWithoutTool{{
    .name = QStringLiteral("settings-language-and-model-without-tool"),
    .stage = [](ScreenshotStage &) {},
    .sizes = settingsSizes,
    .prepare = [](ScreenLaunch &launch) {
        launch.environment.resourceFolder = launch.home + QStringLiteral("/application/share/quorvane");
    },
    .subject = languageAndModelPane,
}};

const ScreenRegistration recordingInbox{{
    .name = QStringLiteral("settings-recording-inbox"),
    .stage = watchTwoFolders,
    .sizes = settingsSizes,
    .subject = [](ScreenshotStage &stage) -> QWidget & { return settingsPane(stage, 1); },
}};

const ScreenRegistration queue{{
    .name = QStringLiteral("settings-automatic-transcription-queue"),
    .stage = [](ScreenshotStage &stage) {
        stage.waitUntil([&] { return stage.viewModel().autoTranscriptionQueue().isAutoTranscribing(); },
                        QStringLiteral("the queue to run"));
    },
    .sizes = settingsSizes,
    .prepare = writeQueue,
    .subject = [](ScreenshotStage &stage) -> QWidget & { return settingsPane(stage, 2); },
}};

} // namespace
