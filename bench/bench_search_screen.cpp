// Types a ten-letter query into the archive search screen's own field, one key at a time, over 1,000 generated
// transcripts with the search index warm: each keystroke goes through the field, the view model and the search,
// and counts until the screen has shown all the new hits (the rest after the first screenful come from the
// background) and the result list has been painted. The baseline is the
// transcript store searching the same ten prefixes itself. A keystroke on the screen may cost at most 1.5 times
// the store's own search.

#include "EventLoopWaiting.h"
#include "GeneratedArchiveSearch.h"
#include "WorkspaceFixture.h"
#include "views/archive/TranscriptArchiveSearchView.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceControllers.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr double goal = 1.5;

// Counts the paints of the result list.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

    int paints = 0;
};

struct Bench {
    WorkspaceFixture fixture;
    std::unique_ptr<WorkspaceControllers> controllers;
    std::unique_ptr<TranscriptArchiveSearchView> screen;
    QLineEdit *field = nullptr;
    QListView *results = nullptr;
    PaintCounter painted;
    int keystrokes = 0;
};

Bench *g_bench = nullptr;

bool generate(Bench &bench)
{
    if (!writeGeneratedArchive(bench.fixture.archive))
        return false;
    bench.controllers = bench.fixture.makeControllers();
    // Warm: the first search of a run reads and decodes every transcript file once.
    bench.controllers->archiveSearch().updateArchiveSearchQuery(QStringLiteral("warm"));
    if (!waitUntil([&bench] { return !bench.controllers->archiveSearch().isSearching(); }, 600000))
        return false;
    bench.controllers->archiveSearch().clearArchiveSearch();
    bench.screen = std::make_unique<TranscriptArchiveSearchView>(bench.controllers->archiveSearch(),
                                                                 bench.controllers->peopleCatalog(), true);
    bench.screen->resize(800, 600);
    bench.screen->show();
    if (!QTest::qWaitForWindowExposed(bench.screen.get()))
        return false;
    bench.field = bench.screen->findChild<QLineEdit *>();
    bench.results = bench.screen->findChild<QListView *>();
    if (!bench.field || !bench.results)
        return false;
    bench.results->viewport()->installEventFilter(&bench.painted);
    return bench.controllers->statusAlerts().errorMessage() == std::nullopt;
}

// The events a keystroke leaves behind: the screen's refresh, then the paint it asked for.
void showKeystroke()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void screenKeystrokes(benchmark::State &state)
{
    Bench &bench = *g_bench;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClick(bench.field, Qt::Key_Escape);
        showKeystroke();
        state.ResumeTiming();
        for (const QChar letter : typedArchiveQuery) {
            const int paintsBefore = bench.painted.paints;
            QTest::keyClick(bench.field, letter.toLatin1());
            // The screen reads the search once the key's events are handled, so until then it still lists the
            // keystroke before: the search's own list is this keystroke's.
            if (!waitForEveryGeneratedMeeting(
                    [&bench] { return bench.controllers->archiveSearch().archiveSearchResults().size(); })) {
                state.SkipWithError("a keystroke did not show every meeting");
                return;
            }
            showKeystroke();
            ++bench.keystrokes;
            if (!foundEveryGeneratedMeeting(bench.results->model()->rowCount()) || bench.painted.paints == paintsBefore
                || !bench.field->hasFocus()) {
                state.SkipWithError("a keystroke did not show every meeting in a freshly painted list");
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Headless, as the widget tests run, unless a display was asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Below the fixture's private home, never in the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);

    Bench bench;
    g_bench = &bench;
    if (!generate(bench))
        return reportFailure("search_screen", "could not set up the archive and the screen", "<= 1.5");
    bench.screen->activateWindow();
    if (!QTest::qWaitForWindowActive(bench.screen.get()))
        return reportFailure("search_screen", "the screen did not become active", "<= 1.5");

    return compareKeystrokesWithTheStore("search_screen", bench.controllers->store(), "screen_keystrokes", "search screen",
                                         screenKeystrokes, goal, [&bench] {
                                             return QStringLiteral("(%1 keystrokes typed, %2 paints)")
                                                 .arg(bench.keystrokes)
                                                 .arg(bench.painted.paints)
                                                 .toStdString();
                                         });
}
