// Opens a two-hour meeting's transcript (about 1,500 turns) in the transcript editor and paints it, against
// reading the same body with the body parser in the same run: opening may cost at most three parses. Then types
// 100 characters into a turn in the middle of the meeting, each keystroke going through the editor's text, the
// view model and the save and drawn again, against a bare atomic write of the same document bytes in the same
// folder: a keystroke may cost at most three bare writes, and 95 of 100 must take less than a frame (16 ms).

#include "EditedMeeting.h"
#include "TimingSamples.h"
#include "WidgetBenchmark.h"
#include "platform/FileContents.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/transcript/TranscriptBlockTextView.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int openingCount = 10;
constexpr int keystrokeCount = 100;
constexpr double openingGoal = 3.0;
constexpr double keystrokeGoal = 3.0;
constexpr double percentileGoalMilliseconds = 16.0;
const char *const goal = "opening <= 3x a parse, keystroke <= 3x a bare atomic write, p95 < 16 ms";

struct Bench {
    EditedMeeting meeting;
    QUndoStack undoStack;
    QWidget window;
    Samples parses;
    Samples openings;
    Samples keystrokes;
    Samples bareWrites;
};

Bench *g_bench = nullptr;

// The editor as it appears when a transcript is opened: built inside the window, which is already on screen,
// laid out at a common window size and painted once.
std::unique_ptr<StructuredTranscriptEditor> openEditor()
{
    WorkspaceControllers &controllers = *g_bench->meeting.controllers;
    auto editor = std::make_unique<StructuredTranscriptEditor>(
        controllers.shownTranscript(), controllers.transcriptSession(), controllers.peopleCatalog(), controllers.review(),
        controllers.statusAlerts(), g_bench->undoStack, &g_bench->window);
    editor->setGeometry(g_bench->window.rect());
    editor->show();
    QCoreApplication::processEvents();
    g_bench->window.repaint();
    return editor;
}

// Each opening follows a parse of the same body, so that both meet the same load of the machine.
void openTranscript(benchmark::State &state)
{
    const QString body = g_bench->meeting.controllers->shownTranscript().transcript()->body;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const QList<TranscriptBlock> blocks = TranscriptBlockParser::parse(body);
        g_bench->parses.milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(blocks.size());

        start = std::chrono::steady_clock::now();
        const std::unique_ptr<StructuredTranscriptEditor> editor = openEditor();
        const double opening = millisecondsSince(start);
        g_bench->openings.milliseconds.push_back(opening);
        state.SetIterationTime(opening / 1000.0);
        if (editor->blockList()->rows().size() != blocks.size()) {
            state.SkipWithError("the editor does not show every turn");
            return;
        }
    }
}

void typeKey(QWidget *target, QChar character)
{
    const auto key = static_cast<Qt::Key>(character.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

// Each keystroke is followed by a bare write of the bytes it saved.
void typeIntoOneTurn(benchmark::State &state)
{
    const std::unique_ptr<StructuredTranscriptEditor> editor = openEditor();
    g_bench->window.activateWindow();
    TranscriptBlockRow *row = scrolledToRow(*editor->blockList(), EditedMeeting::typedTurn);
    if (!row) {
        state.SkipWithError("the middle turn was not scrolled into view");
        return;
    }
    TranscriptBlockTextView *text = row->makeTextView();
    text->setFocus();
    text->moveCursor(QTextCursor::End);

    const QString savedPath = *g_bench->meeting.controllers->recordings().currentSavedTranscriptURL();
    const QString barePath = savedPath + QStringLiteral(".bare");
    int typed = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        typeKey(text, QLatin1Char("abcdefghij"[typed++ % 10]));
        QCoreApplication::processEvents();
        text->repaint();
        const double keystroke = millisecondsSince(start);
        state.SetIterationTime(keystroke / 1000.0);
        g_bench->keystrokes.milliseconds.push_back(keystroke);

        const Result<QByteArray> saved = readFileContents(savedPath);
        start = std::chrono::steady_clock::now();
        const VoidResult written = saved ? writeFileAtomically(barePath, *saved) : VoidResult();
        g_bench->bareWrites.milliseconds.push_back(millisecondsSince(start));
        if (!saved || !written) {
            state.SkipWithError("the saved bytes could not be read or written again");
            return;
        }
    }
    g_bench->meeting.controllers->transcriptSession().finishTypedTextSaving();
    const QString turn =
        g_bench->meeting.controllers->transcriptSession().transcriptBlocks().at(EditedMeeting::typedTurn).text.toString();
    if (g_bench->meeting.controllers->statusAlerts().statusText() != QStringLiteral("Edits saved locally")
        || !turn.endsWith(QStringLiteral("abcdefghij")))
        state.SkipWithError("the keystrokes were not saved into the turn");
}

} // namespace

int main(int argc, char *argv[])
{
    prepareWidgetBenchmark();
    QApplication application(argc, argv);
    // Below the fixture's private home, never in the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);

    Bench bench;
    g_bench = &bench;
    bench.window.resize(1280, 800);
    bench.window.show();
    if (!bench.meeting.open()) {
        std::printf("editor: failed, the transcript could not be saved (goal: %s)\n", goal);
        return 1;
    }
    // The first editor loads the fonts and icons that every later one finds.
    openEditor();
    std::printf("transcript of %d turns, %.1f KB of body\n", twoHourMeetingTurnCount,
                bench.meeting.controllers->shownTranscript().transcript()->body.toUtf8().size() / 1024.0);

    benchmark::RegisterBenchmark("open", openTranscript)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(openingCount);
    benchmark::RegisterBenchmark("keystroke", typeIntoOneTurn)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(keystrokeCount);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (bench.openings.milliseconds.size() != openingCount || bench.keystrokes.milliseconds.size() != keystrokeCount) {
        std::printf("editor: failed (goal: %s)\n", goal);
        return 1;
    }
    const double opening = bench.openings.mean() / bench.parses.mean();
    const double keystroke = bench.keystrokes.mean() / bench.bareWrites.mean();
    const double percentile = bench.keystrokes.percentile95();
    std::printf("opening: mean %.2f ms; parse: mean %.2f ms\n", bench.openings.mean(), bench.parses.mean());
    std::printf("keystroke: mean %.2f ms, 95th percentile %.2f ms; bare atomic write: mean %.2f ms, 95th percentile %.2f ms\n",
                bench.keystrokes.mean(), percentile, bench.bareWrites.mean(), bench.bareWrites.percentile95());
    std::printf("editor: opening %.2fx a parse, keystroke %.2fx a bare atomic write, p95 %.2f ms (goal: %s)\n", opening,
                keystroke, percentile, goal);
    return opening <= openingGoal && keystroke <= keystrokeGoal && percentile < percentileGoalMilliseconds ? 0 : 1;
}
