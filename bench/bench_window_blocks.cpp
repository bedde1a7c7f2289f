// The window's thread over an archive of 10,000 saved transcripts, as the archive screens spend it: the longest
// block of the thread while the health screen, shown before its inspection, fills with the 10,000 records and
// paints them; while the health screen is built and painted over an inspection already finished; and while the
// search screen lists the hits of a word that every transcript says, from the query until every hit is listed
// and painted. Each is printed against its goal; the program fails when any is missed. The transcripts are
// short: what is measured is the screens' work per record and per hit, not reading the files.
// QUORVANE_ARCHIVE_COUNT sets a smaller archive while iterating.

#include "ArchiveControllers.h"
#include "BenchmarkRatio.h"
#include "EventLoopWaiting.h"
#include "GeneratedTranscripts.h"
#include "TranscriptBuilders.h"
#include "ViewModelBenchmark.h"
#include "WidgetBenchmark.h"
#include "WorkspaceFixture.h"
#include "views/archive/ArchiveHealthListModel.h"
#include "views/archive/ArchiveHealthRecordList.h"
#include "views/archive/ArchiveHealthView.h"
#include "views/archive/TranscriptArchiveSearchView.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"

#include <QApplication>
#include <QListView>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr double blockGoalMilliseconds = 50;
constexpr qsizetype transcriptBodyLength = 2000;
// Every generated meeting says it, in its text and in its captions: two hits each.
const QString commonWords = QStringLiteral("before the");
constexpr char goal[] = "<= 50 ms";

int archiveCount()
{
    bool valid = false;
    const int count = qEnvironmentVariableIntValue("QUORVANE_ARCHIVE_COUNT", &valid);
    return valid && count > 0 ? count : 10000;
}

bool writeArchive(const QString &archive, int count)
{
    for (int number = 0; number < count; ++number) {
        const QString path =
            archive + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(number, 64, 16, QLatin1Char('0'));
        if (!writeTranscriptFile(path, generatedTranscript(number, transcriptBodyLength)))
            return false;
    }
    return true;
}

// Handles the window's events until `done`, then lets the paint it asked for happen.
template <typename Done>
bool settle(Done done)
{
    if (!waitUntil(done, 600000))
        return false;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}

std::unique_ptr<ArchiveHealthView> healthScreen(ArchiveControllers &controllers, QWidget &window)
{
    auto screen = std::make_unique<ArchiveHealthView>(controllers.archiveHealth(), controllers.navigation(),
                                                      controllers.platformPort(), controllers.review(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    return screen;
}

// A window painted once, as the application's window is long before a screen is put into it: a window's first
// paint makes and fills its backing store, which is no screen's work.
std::unique_ptr<QWidget> paintedWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// The screen shown first, its inspection run as showing it asks, the records arriving into it.
std::optional<double> healthFilledBlock(ArchiveControllers &controllers, int count)
{
    const std::unique_ptr<QWidget> window = paintedWindow();
    MainThreadLateness lateness;
    const std::unique_ptr<ArchiveHealthView> screen = healthScreen(controllers, *window);
    if (!controllers.archiveHealth().isRefreshing())
        controllers.archiveHealth().refreshInBackground();
    const bool filled = settle([&] {
        return !controllers.archiveHealth().isRefreshing() && screen->recordList()->recordModel()->rowCount() == count;
    });
    window->repaint();
    const double longest = lateness.longestMilliseconds();
    return filled ? std::optional(longest) : std::nullopt;
}

// The screen built over an inspection already finished, as navigating back to it does.
std::optional<double> healthShownBlock(ArchiveControllers &controllers, int count)
{
    const std::unique_ptr<QWidget> window = paintedWindow();
    MainThreadLateness lateness;
    const std::unique_ptr<ArchiveHealthView> screen = healthScreen(controllers, *window);
    const bool shown = settle([&] { return screen->recordList()->recordModel()->rowCount() == count; });
    window->repaint();
    const double longest = lateness.longestMilliseconds();
    return shown ? std::optional(longest) : std::nullopt;
}

// From the query to every hit listed and painted; with the count of hits listed.
std::optional<std::pair<double, qsizetype>> searchListedBlock(ArchiveControllers &controllers, int count)
{
    ArchiveSearchController &search = controllers.archiveSearch();
    TranscriptArchiveSearchView screen(search, controllers.peopleCatalog(), true);
    screen.resize(800, 600);
    screen.show();
    auto *list = screen.findChild<QListView *>();
    if (!list)
        return std::nullopt;
    QCoreApplication::processEvents();
    MainThreadLateness lateness;
    search.updateArchiveSearchQuery(commonWords);
    const qsizetype expected = 2 * qsizetype(count);
    const bool listed = settle([&] { return !search.isSearching() && list->model()->rowCount() == expected; });
    screen.repaint();
    const double longest = lateness.longestMilliseconds();
    if (!listed)
        return std::nullopt;
    return std::pair(longest, qsizetype(list->model()->rowCount()));
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char *argv[])
{
    prepareWidgetBenchmark();
    QApplication application(argc, argv);
    // Below the fixture's private home, never in the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    const int count = archiveCount();

    WorkspaceFixture fixture;
    if (!writeArchive(fixture.archive, count))
        return reportFailure("window_blocks", "could not write the archive", goal);
    std::unique_ptr<ArchiveControllers> controllers = fixture.makeArchiveControllers();

    const std::optional<double> filled = healthFilledBlock(*controllers, count);
    const std::optional<double> shown = filled ? healthShownBlock(*controllers, count) : std::nullopt;
    if (!filled || !shown)
        return reportFailure("window_blocks", "the health screen did not list every transcript record", goal);
    const bool filledMet = *filled <= blockGoalMilliseconds;
    const bool shownMet = *shown <= blockGoalMilliseconds;
    std::printf("health screen filling with %d records as its inspection ends: longest block of the window's thread "
                "%.1f ms (goal: %s, %s)\n",
                count, *filled, goal, verdict(filledMet));
    std::printf("health screen shown over %d records already inspected: longest block of the window's thread %.1f ms "
                "(goal: %s, %s)\n",
                count, *shown, goal, verdict(shownMet));
    std::fflush(stdout);

    const std::optional<std::pair<double, qsizetype>> listed = searchListedBlock(*controllers, count);
    if (!listed)
        return reportFailure("window_blocks", "the search did not list a hit in every transcript", goal);
    const bool listedMet = listed->first <= blockGoalMilliseconds;
    std::printf("search listing %lld hits of a word in every transcript: longest block of the window's thread %.1f ms "
                "(goal: %s, %s)\n",
                static_cast<long long>(listed->second), listed->first, goal, verdict(listedMet));

    const bool met = filledMet && shownMet && listedMet;
    std::printf("window_blocks: health filled %.1f ms, health shown %.1f ms, hits listed %.1f ms (goal: %s each)%s\n",
                *filled, *shown, listed->first, goal, met ? "" : ", MISSED");
    return met ? 0 : 1;
}
