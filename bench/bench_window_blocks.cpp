// The window's thread over an archive of 10,000 saved transcripts, as the archive screens spend it: the longest
// block of the thread while the health screen, built into the window hidden, readies itself as the window idles
// (before its first inspection, and over one already finished, which it fills with the records meanwhile);
// while it is shown before its inspection and fills with the 10,000 records and paints them; while it is shown
// over an inspection already finished; while the
// search screen lists the hits of a word that every transcript says, from the query until every hit is listed
// and painted; and in the window listing 10,000 meetings, from a click on one of them until its saved transcript
// is painted, the first open since the start. Each is printed against its goal, with how much of that block the
// thread itself ran and how long a thread of the process that only sleeps was held up meanwhile; the program fails
// when any goal is missed. The transcripts are short: what is measured is the screens' work per record and per hit, not reading the
// files.
// QUORVANE_ARCHIVE_COUNT sets a smaller archive while iterating.

#include "BackgroundWorkWaiting.h"
#include "BenchmarkRatio.h"
#include "EventLoopWaiting.h"
#include "GeneratedMeetings.h"
#include "GeneratedTranscripts.h"
#include "IdleThreadStalls.h"
#include "TranscriptBuilders.h"
#include "ViewModelBenchmark.h"
#include "WidgetBenchmark.h"
#include "WorkspaceFixture.h"
#include "services/RecordingSourceStore.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "views/archive/ArchiveHealthListModel.h"
#include "views/archive/ArchiveHealthRecordList.h"
#include "views/archive/ArchiveHealthView.h"
#include "views/archive/TranscriptArchiveSearchView.h"
#include "views/frame/MainWindow.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptBlockList.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceControllers.h"

#include <QApplication>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// The longest block of the window's thread in one case, how much the thread itself ran in the stretch that held it,
// and the longest a thread of the process that only sleeps overslept meanwhile: a block the window's thread hardly
// ran, while the sleeping thread overslept as long, is the machine's and not the window's work.
struct Block {
    double milliseconds = 0;
    double ranMilliseconds = 0;
    double idleStallMilliseconds = 0;

    bool met() const { return milliseconds <= blockGoalMilliseconds; }
};

// Watches from its making on.
class BlockWatch {
public:
    Block block() const
    {
        return {.milliseconds = m_lateness.longestMilliseconds(),
                .ranMilliseconds = m_lateness.longestRanMilliseconds(),
                .idleStallMilliseconds = m_idle.longestMilliseconds()};
    }

private:
    IdleThreadStalls m_idle;
    MainThreadLateness m_lateness;
};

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

// The screen built into the window hidden, as the window builds its screens, and left to ready itself while the
// window idles; the longest block of the window's thread meanwhile. None when it never was ready.
struct ReadiedScreen {
    std::unique_ptr<ArchiveHealthView> screen;
    Block readying;
};

std::optional<ReadiedScreen> readiedHealthScreen(WorkspaceControllers &controllers, QWidget &window)
{
    const BlockWatch watch;
    auto screen = std::make_unique<ArchiveHealthView>(controllers.archiveHealth(), controllers.navigation(),
                                                      controllers.platformPort(), controllers.review(), &window);
    if (!settle([&] { return screen->isReady(); }))
        return std::nullopt;
    return ReadiedScreen{std::move(screen), watch.block()};
}

void showIn(ArchiveHealthView &screen, const QWidget &window)
{
    screen.setGeometry(window.rect());
    screen.show();
}

// How long readying the screen held the window, and how long showing it did.
struct HealthBlocks {
    Block readying;
    Block shown;
};

// Whether showing the screen runs its inspection, the records arriving into it, or shows one already finished,
// as navigating to it in a later visit does.
enum class HealthInspection { runAsShown, alreadyFinished };

std::optional<HealthBlocks> healthBlocks(WorkspaceControllers &controllers, int count, HealthInspection inspection)
{
    const std::unique_ptr<QWidget> window = paintedWindow();
    std::optional<ReadiedScreen> readied = readiedHealthScreen(controllers, *window);
    if (!readied)
        return std::nullopt;
    ArchiveHealthView &screen = *readied->screen;
    const BlockWatch watch;
    showIn(screen, *window);
    const bool runsInspection = inspection == HealthInspection::runAsShown;
    if (runsInspection && !controllers.archiveHealth().isRefreshing())
        controllers.archiveHealth().refreshInBackground();
    const bool filled = settle([&] {
        return !(runsInspection && controllers.archiveHealth().isRefreshing())
            && screen.recordList()->recordModel()->rowCount() == count;
    });
    window->repaint();
    const Block block = watch.block();
    return filled ? std::optional(HealthBlocks{readied->readying, block}) : std::nullopt;
}

// From the query to every hit listed and painted; with the count of hits listed.
std::optional<std::pair<Block, qsizetype>> searchListedBlock(WorkspaceControllers &controllers, int count)
{
    ArchiveSearchController &search = controllers.archiveSearch();
    TranscriptArchiveSearchView screen(search, controllers.peopleCatalog(), true);
    screen.resize(800, 600);
    screen.show();
    auto *list = screen.findChild<QListView *>();
    if (!list)
        return std::nullopt;
    QCoreApplication::processEvents();
    const BlockWatch watch;
    search.updateArchiveSearchQuery(commonWords);
    const qsizetype expected = 2 * qsizetype(count);
    const bool listed = settle([&] { return !search.isSearching() && list->model()->rowCount() == expected; });
    screen.repaint();
    const Block block = watch.block();
    if (!listed)
        return std::nullopt;
    return std::pair(block, qsizetype(list->model()->rowCount()));
}

// The window started over `count` meetings of the remembered library, as the application starts it: the meetings
// listed and the archive counted, with one meeting's transcript saved meanwhile. Then from a click on that meeting
// until its transcript is painted in the window; none when it never was.
std::optional<Block> firstOpenBlock(WorkspaceFixture &fixture, const QString &library, int count)
{
    if (!RecordingSourceStore(fixture.whisper.settings).add(library))
        return std::nullopt;
    const std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel();
    MainWindow window(*viewModel);
    window.resize(1280, 800);
    window.show();
    viewModel->archiveSearch().refreshSavedTranscriptCountInBackground();
    viewModel->recordingImport().loadRememberedRecordingSourcesInBackground(false);
    if (!settle([&] { return viewModel->recordings().recordingChoices().size() == count; }))
        return std::nullopt;
    const MeetingRecording recording = viewModel->recordings().recordingChoices().at(count / 2);
    TranscriptDocument transcript = generatedTranscript(count, transcriptBodyLength);
    transcript.recordingFolderPath = recording.folderPath;
    transcript.title = recording.folderName;
    if (!viewModel->store().transcripts().save(transcript))
        return std::nullopt;
    // The click comes once the start's work is over, as a person's does.
    if (!waitForBackgroundWork(0, 600000))
        return std::nullopt;

    const BlockWatch watch;
    bool shown = false;
    viewModel->recordingOpening().selectRecording(recording, [&shown] { shown = true; });
    const bool painted = settle([&] {
        const auto *editor = window.findChild<StructuredTranscriptEditor *>();
        return shown && editor && editor->isVisible() && editor->blockList()->builtRow(0);
    });
    window.repaint();
    const Block block = watch.block();
    const std::optional<TranscriptDocument> &opened = viewModel->shownTranscript().transcript();
    if (!painted || !opened || opened->title != recording.folderName)
        return std::nullopt;
    return block;
}

void printBlock(const QString &what, const Block &block)
{
    std::printf("%s: longest block of the window's thread %.1f ms (it ran %.1f ms of the %.1f ms between two of its "
                "timer's ticks); a thread that only sleeps overslept by up to %.1f ms meanwhile (goal: %s, %s)\n",
                qPrintable(what), block.milliseconds, block.ranMilliseconds,
                block.milliseconds + MainThreadLateness::tickMilliseconds, block.idleStallMilliseconds, goal,
                block.met() ? "met" : "MISSED");
    std::fflush(stdout);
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
    QTemporaryDir scratch;
    const std::optional<QString> library = scratch.isValid() ? generateMeetingLibrary(scratch.path(), count) : std::nullopt;
    if (!library)
        return reportFailure("window_blocks", "could not write the meetings", goal);
    std::unique_ptr<WorkspaceControllers> controllers = fixture.makeControllers();

    const std::optional<HealthBlocks> filledBlocks = healthBlocks(*controllers, count, HealthInspection::runAsShown);
    const std::optional<HealthBlocks> shownBlocks =
        filledBlocks ? healthBlocks(*controllers, count, HealthInspection::alreadyFinished) : std::nullopt;
    if (!filledBlocks || !shownBlocks)
        return reportFailure("window_blocks", "the health screen did not list every transcript record", goal);
    const Block &readied = filledBlocks->readying;
    const Block &readiedOverRecords = shownBlocks->readying;
    const Block &filled = filledBlocks->shown;
    const Block &shown = shownBlocks->shown;
    printBlock(QStringLiteral("health screen readying itself, hidden, while the window idles (the first screen of "
                              "the process)"),
               readied);
    printBlock(QStringLiteral("health screen readying itself, hidden, over %1 records already inspected").arg(count),
               readiedOverRecords);
    printBlock(QStringLiteral("health screen shown and filling with %1 records as its inspection ends").arg(count),
               filled);
    printBlock(QStringLiteral("health screen shown over %1 records already inspected").arg(count), shown);

    const std::optional<std::pair<Block, qsizetype>> listed = searchListedBlock(*controllers, count);
    if (!listed)
        return reportFailure("window_blocks", "the search did not list a hit in every transcript", goal);
    printBlock(QStringLiteral("search listing %1 hits of a word in every transcript").arg(listed->second), listed->first);

    // The window's start is the view model's own, over the same archive.
    controllers.reset();
    const std::optional<Block> opened = firstOpenBlock(fixture, *library, count);
    if (!opened)
        return reportFailure("window_blocks", "the clicked meeting's transcript was not painted", goal);
    printBlock(QStringLiteral("first open of a meeting in the window listing %1 meetings, until its transcript is "
                              "painted").arg(count),
               *opened);

    const bool met = readied.met() && readiedOverRecords.met() && filled.met() && shown.met() && listed->first.met()
        && opened->met();
    std::printf("window_blocks: health readied %.1f and %.1f ms, health filled %.1f ms, health shown %.1f ms, hits "
                "listed %.1f ms, first open %.1f ms (goal: %s each)%s\n",
                readied.milliseconds, readiedOverRecords.milliseconds, filled.milliseconds, shown.milliseconds,
                listed->first.milliseconds, opened->milliseconds, goal, met ? "" : ", MISSED");
    return met ? 0 : 1;
}
