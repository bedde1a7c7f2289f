// The archive surfaces: the health screen with problems to repair and with none, the search screen with hits,
// and the person filter opened over it.

#include "ScreenRegistry.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "views/archive/ArchivePersonFilter.h"
#include "views/frame/MainWindow.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <algorithm>

namespace {

// A transcript whose review media is gone, and a record that no longer reads as a transcript.
void damageArchive(ScreenshotStage &stage)
{
    TranscriptStore store = stage.viewModel().store();
    TranscriptDocument moved = *stage.viewModel().store().transcripts().load(stage.recording(QStringLiteral("Weekly Sync"))).value();
    moved.title = QStringLiteral("Quarterly Planning");
    moved.recordingFolderPath = QDir(stage.home()).filePath(QStringLiteral("Documents/Moved Away/Quarterly Planning"));
    for (ReviewMediaSource &source : moved.reviewMediaSources)
        source.originalPath = QDir(moved.recordingFolderPath).filePath(QStringLiteral("call.m4a"));
    if (!store.transcripts().save(moved))
        qFatal("the damaged archive could not be written");
    const QString folder = *store.storageDirectory();
    QFile broken(QDir(folder).filePath(QStringLiteral("Transcripts/Budget Review.quorvane.json")));
    if (!broken.open(QIODevice::WriteOnly) || broken.write("{\"title\": \"Budget Rev") < 0)
        qFatal("the unreadable record could not be written");
}

void showHealth(ScreenshotStage &stage)
{
    stage.viewModel().navigation().showArchiveHealth();
    stage.waitUntil([&] { return !stage.viewModel().archiveHealth().isRefreshing(); }, QStringLiteral("the inspection"));
}

void searchFor(ScreenshotStage &stage, const QString &query)
{
    stage.viewModel().navigation().showArchiveSearch();
    stage.viewModel().archiveSearch().updateArchiveSearchQuery(query);
    stage.waitUntil([&] { return !stage.viewModel().archiveSearch().isSearching(); },
                    QStringLiteral("the search"));
}

const ScreenRegistration healthWithProblems{{
    .name = QStringLiteral("archive-health-problems"),
    .stage =
        [](ScreenshotStage &stage) {
            damageArchive(stage);
            showHealth(stage);
        },
}};

const ScreenRegistration healthy{{
    .name = QStringLiteral("archive-health-healthy"),
    .stage = showHealth,
}};

const ScreenRegistration searchResults{{
    .name = QStringLiteral("archive-search-results"),
    .stage = [](ScreenshotStage &stage) { searchFor(stage, QStringLiteral("the")); },
}};

const ScreenRegistration personFilterOpen{{
    .name = QStringLiteral("archive-person-filter"),
    .stage =
        [](ScreenshotStage &stage) {
            searchFor(stage, QStringLiteral("the"));
            stage.settle();
            // The empty state holds a search of its own, hidden here: the filter is the one on screen.
            const QList<ArchivePersonFilter *> filters = stage.window().findChildren<ArchivePersonFilter *>();
            const auto shown = std::ranges::find_if(filters, &QWidget::isVisible);
            if (shown == filters.end())
                qFatal("the archive search screen shows no person filter");
            ArchivePersonFilter *filter = *shown;
            // As the user opens it.
            filter->button()->click();
        },
}};

} // namespace
