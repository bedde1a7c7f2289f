// Types into the real window as a person does: bursts of keys posted faster than they are handled, into a
// turn in the middle of a 1,600-turn meeting, in an archive of 2,000 and then 10,000 saved transcripts with a
// catalog of 300 people, 40 of them linked to the meeting's speakers. Each key's time runs from its posting
// to the first painting of the turn after it was handled: 95 of 100 keys must be painted within a frame
// (16 ms), none may take more than 50 ms, and the archive's size must not matter. Also reports the window
// thread's processor time per key.

#include "BackgroundWorkWaiting.h"
#include "KeyPaintTimer.h"
#include "LongUsedArchive.h"
#include "PostedKeys.h"
#include "ShownTranscriptTestAccess.h"
#include "TimingSamples.h"
#include "WidgetBenchmark.h"
#include "WorkspaceFixture.h"
#include "views/frame/MainWindow.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/transcript/TranscriptBlockTextView.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/TranscriptSessionController.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <ctime>

namespace {

constexpr int burstCount = 40;
constexpr int burstLength = 12;
constexpr double percentileGoalMilliseconds = 16.0;
constexpr double maximumGoalMilliseconds = 50.0;
const char *const goal = "p95 < 16 ms and max < 50 ms at 2,000 and at 10,000 transcripts";

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Figures {
    Samples latencies;
    double threadMillisecondsPerKey = 0;
    bool typedAsPosted = false;
};

std::optional<Figures> typeInArchive(int savedTranscriptCount)
{
    WorkspaceFixture fixture;
    LongUsedArchive archive;
    if (!archive.write(fixture, savedTranscriptCount))
        return std::nullopt;
    const std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel();
    MainWindow window(*viewModel);
    window.resize(1280, 800);
    window.show();
    window.activateWindow();
    ShownTranscriptTestAccess::show(*viewModel, archive.recording, archive.transcript);
    // The window's start counts the archive in the background; the typing comes after it, as a person's does.
    if (!waitForBackgroundWork(0, 60000))
        return std::nullopt;
    auto *editor = window.findChild<StructuredTranscriptEditor *>();
    if (!editor)
        return std::nullopt;
    constexpr qsizetype typedTurn = LongUsedArchive::turnCount / 2;
    TranscriptBlockRow *row = scrolledToRow(*editor->blockList(), typedTurn);
    if (!row)
        return std::nullopt;
    TranscriptBlockTextView *text = row->makeTextView(Qt::MouseFocusReason);
    text->moveCursor(QTextCursor::End);
    const QString before = text->text();
    runEventsFor(200);

    KeyPaintTimer timer(text);
    QString typed;
    const double threadStart = threadMilliseconds();
    for (int burst = 0; burst < burstCount; ++burst) {
        const QString keys = QStringLiteral("a quick one").repeated(2).first(burstLength);
        typed += keys;
        postKeys(text, keys);
        timer.posted(static_cast<int>(keys.size()));
        timer.waitUntilAllPainted();
        // The pause between bursts, in which the typed text is saved.
        idleFor(150);
    }
    const double threadTime = threadMilliseconds() - threadStart;
    viewModel->transcriptSession().finishTypedTextSaving();
    return Figures{.latencies = timer.latencies,
                   .threadMillisecondsPerKey = threadTime / static_cast<double>(typed.size()),
                   .typedAsPosted = text->text() == before + typed};
}

} // namespace

int main(int argc, char *argv[])
{
    prepareWidgetBenchmark();
    QApplication application(argc, argv);
    // Below the fixture's private home, never in the user's own folders.
    QStandardPaths::setTestModeEnabled(true);

    bool met = true;
    QStringList summary;
    for (const int archiveSize : {2000, 10000}) {
        const std::optional<Figures> figures = typeInArchive(archiveSize);
        if (!figures || figures->latencies.milliseconds.size() != burstCount * burstLength || !figures->typedAsPosted) {
            std::printf("typing: failed at %d transcripts, keys lost or not painted (goal: %s)\n", archiveSize, goal);
            return 1;
        }
        const double percentile = figures->latencies.percentile95();
        const double worst = figures->latencies.maximum();
        std::printf("%d transcripts: key to paint p95 %.2f ms, max %.2f ms, mean %.2f ms; window thread %.2f ms a key\n",
                    archiveSize, percentile, worst, figures->latencies.mean(), figures->threadMillisecondsPerKey);
        met = met && percentile < percentileGoalMilliseconds && worst < maximumGoalMilliseconds;
        summary.append(QStringLiteral("p95 %1 ms, max %2 ms at %3").arg(percentile, 0, 'f', 2).arg(worst, 0, 'f', 2).arg(archiveSize));
    }
    std::printf("typing: %s (goal: %s)\n", qPrintable(summary.join(QStringLiteral("; "))), goal);
    return met ? 0 : 1;
}
