// Types a ten-letter query into the view model's archive search, one keystroke at a time, over 1,000 generated
// transcripts with the search index warm, and compares it with the transcript store searching the same ten
// prefixes itself, each keystroke counted until the view model lists every hit (the first screenful comes at
// once, the rest from the background). What the view model adds to the search (the recount before it, the
// handing over, publishing the results, the status line) must stay small: a keystroke may cost at most 1.3
// times the store's own search.

#include "EventLoopWaiting.h"
#include "GeneratedArchiveSearch.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingNotificationService.h"
#include "services/RecordingSourceStore.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptStore.h"
#include "services/URLSessionWhisperModelDownloader.h"
#include "services/WhisperProvisioner.h"
#include "services/WhisperResourceResolver.h"
#include "services/WhisperSettingsStore.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/ReviewMediaPlayer.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllers.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr double goal = 1.3;

// A desktop that is never asked anything: the search uses none of it.
class NoDesktop : public WorkspacePlatformPort {
public:
    std::optional<QString> chooseFolder(const Chooser &) override { return std::nullopt; }
    std::optional<QString> chooseFile(const MediaChooser &) override { return std::nullopt; }
    std::optional<QString> chooseSaveLocation(const SaveChooser &) override { return std::nullopt; }
    void presentShareMenu(const QString &) override {}
    void revealInFileManager(const QString &) override {}
    void open(const QString &) override {}
    UnsavedChangesAnswer askAboutUnsavedChanges(const UnsavedChangesQuestion &) override
    {
        return UnsavedChangesAnswer::stay;
    }
};

struct Workspace {
    explicit Workspace(const QString &root)
        : archive(root + QStringLiteral("/Quorvane"))
        , settings(root + QStringLiteral("/settings.ini"), QSettings::IniFormat)
        , settingsStore(settings)
    {
    }

    std::unique_ptr<WorkspaceControllers> makeControllers()
    {
        return std::make_unique<WorkspaceControllers>(WorkspaceCollaborators{
            .parser = std::make_shared<const RecordingFolderParser>(),
            .store = std::make_shared<const TranscriptStore>(archive),
            .whisperProvisioner = std::make_shared<WhisperProvisioner>(
                WhisperResourceResolver(settingsStore, archive + QStringLiteral("/resources"), {}, {}), settingsStore,
                std::make_shared<URLSessionWhisperModelDownloader>(QUrl(QStringLiteral("http://127.0.0.1:9/")))),
            .recordingSourceStore = std::make_shared<const RecordingSourceStore>(settings),
            .recordingInboxScanner = nullptr,
            .sampleArchiveProvider = std::make_shared<const SampleArchiveProvider>(archive),
            .sourceArtifactParser = nullptr,
            .existingTranscriptImporter = nullptr,
            .recordingNotificationService =
                std::make_shared<RecordingNotificationService>(QDBusConnection(QStringLiteral("no bus"))),
            .reviewMediaResolver = nullptr,
            .playbackController = new ReviewPlaybackController(ReviewMediaPlayer::factory()),
            .autoTranscriptionQueueStore = std::make_shared<const AutoTranscriptionQueueStore>(archive),
            .archiveHealthInspector = nullptr,
            .transcriptionServiceFactory = nullptr,
            .platformPort = std::make_shared<NoDesktop>(),
        });
    }

    QString archive;
    QSettings settings;
    WhisperSettingsStore settingsStore;
};

std::unique_ptr<WorkspaceControllers> g_controllers;

bool generate(Workspace &workspace)
{
    if (!writeGeneratedArchive(workspace.archive))
        return false;
    g_controllers = workspace.makeControllers();
    // Warm: the first search of a run reads and decodes every transcript file once.
    g_controllers->archiveSearch().updateArchiveSearchQuery(QStringLiteral("warm"));
    if (!waitUntil([] { return !g_controllers->archiveSearch().isSearching(); }, 600000))
        return false;
    return g_controllers->archiveSearch().archiveSearchResults().isEmpty()
        && g_controllers->statusAlerts().errorMessage() == std::nullopt;
}

void viewModelKeystrokes(benchmark::State &state)
{
    WorkspaceControllers &controllers = *g_controllers;
    for (auto _ : state) {
        controllers.archiveSearch().clearArchiveSearch();
        for (qsizetype typed = 1; typed <= typedArchiveQuery.size(); ++typed) {
            controllers.archiveSearch().updateArchiveSearchQuery(typedArchiveQuery.left(typed));
            if (!waitForEveryGeneratedMeeting(
                    [&controllers] { return controllers.archiveSearch().archiveSearchResults().size(); })) {
                state.SkipWithError("the view model's search did not find every meeting");
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    std::optional<Workspace> workspace;
    if (scratch.isValid())
        workspace.emplace(scratch.path());
    if (!workspace || !generate(*workspace)) {
        std::printf("search_keystroke: could not set up the archive (goal: <= %.1f)\n", goal);
        return 1;
    }

    const int status = compareKeystrokesWithTheStore("search_keystroke", g_controllers->store(), "view_model_keystrokes",
                                                     "view model", viewModelKeystrokes, goal);
    g_controllers.reset();
    return status;
}
