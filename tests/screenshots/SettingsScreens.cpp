// The settings window's panes, each over the fixture archive with both of its folders watched.

#include "FixtureArchive.h"
#include "QuorvaneApp.h"
#include "RecordingWorkspaceViewModel.h"
#include "ScreenRegistry.h"
#include "SettingsWindow.h"

#include <QDir>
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
    viewModel.importFolderInBackground(second);
    stage.waitUntil([&] { return viewModel.recordingSources().size() == 2; }, QStringLiteral("the second folder"));
    stage.settle();
    for (const RecordingSource &source : viewModel.recordingSources())
        viewModel.setWatching(true, source.id);
    stage.waitUntil(
        [&] {
            const QList<RecordingSource> sources = viewModel.recordingSources();
            return std::ranges::all_of(sources, &RecordingSource::isWatching);
        },
        QStringLiteral("both folders to be watched"));
}

QWidget &settingsPane(ScreenshotStage &stage, int pane)
{
    SettingsWindow &settings = stage.app().settingsWindow();
    settings.panes().setCurrentIndex(pane);
    stage.app().showSettings();
    stage.settle();
    return settings;
}

const QList<QSize> settingsSizes{QSize(620, 720), QSize(560, 480)};

const ScreenRegistration languageAndModel{{
    .name = QStringLiteral("settings-language-and-model"),
    .stage = [](ScreenshotStage &) {},
    .sizes = settingsSizes,
    .subject = [](ScreenshotStage &stage) -> QWidget & { return settingsPane(stage, 0); },
}};

const ScreenRegistration recordingInbox{{
    .name = QStringLiteral("settings-recording-inbox"),
    .stage = watchTwoFolders,
    .sizes = settingsSizes,
    .subject = [](ScreenshotStage &stage) -> QWidget & { return settingsPane(stage, 1); },
}};

const ScreenRegistration queue{{
    .name = QStringLiteral("settings-automatic-transcription-queue"),
    .stage = [](ScreenshotStage &) {},
    .sizes = settingsSizes,
    .subject = [](ScreenshotStage &stage) -> QWidget & { return settingsPane(stage, 2); },
}};

} // namespace
