// Very long transcripts: opening them, typing into them and indexing one at the first start. Each case runs in a
// process of its own, with a home of its own, and reports against its goals:
// - opening a 20 MB and a 200 MB transcript, each the saved transcript of a listed recording, as a click on its
//   card opens it while the transcript editor is on screen: the longest block of the window's thread until it
//   (or the refusal of one too large to edit) is shown <= 50 ms; for the 20 MB one, the time until it shows
//   <= 3x reading and parsing the same file directly in the same run; the peak memory while it opens, beyond
//   what the process held before the click, <= 4x the file;
// - typing into a turn of a 20 MB and of a 60 MB transcript opened in the window, ten keys a second from a thread of
//   their own: key to paint p50, p95 and max, and the process's peak resident while typing, also beyond what the
//   window held before the transcript was shown; goals: for the 20 MB one p95 <= 50 ms and that peak beyond the
//   window <= 4x the file, for the 60 MB one p95 <= 100 ms;
// - the first start's search index build over an archive of one 200 MB transcript: the process's peak resident
//   <= 3x the file;
// - changes to a 60 MB transcript shown in the window other than typing (selecting a turn, adding a bookmark,
//   renaming a speaker): the longest block of the window's thread, from the change until its row shows it, <= 50 ms.
// Memory is read from /proc without giving the heap back first, as the kernel counts the process.

#include "BenchmarkRatio.h"
#include "GeneratedMeetings.h"
#include "GeneratedTranscripts.h"
#include "ProcessMemory.h"
#include "TimingSamples.h"
#include "KeyPaintTimer.h"
#include "PostedKeys.h"
#include "RecordingBuilders.h"
#include "TranscriptBuilders.h"
#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "WidgetBenchmark.h"
#include "ViewModelBenchmark.h"
#include "WorkspaceFixture.h"
#include "models/ParsedTranscriptBody.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptStore.h"
#include "views/frame/MainWindow.h"
#include "views/transcript/TranscriptBlockRow.h"
#include "views/transcript/TranscriptBlockTextView.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "services/RecordingFolderParser.h"
#include "services/TranscriptSearchIndex.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptBlockList.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDevice>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <chrono>
#include <cstdio>
#include <utility>
#include <string>
#include <thread>

#include <malloc.h>

namespace {

constexpr double blockGoalMilliseconds = 50;
constexpr double shownGoalRatio = 3;
constexpr double memoryGoalRatio = 4;
constexpr double indexingGoalRatio = 3;
constexpr qint64 megabyte = 1000 * 1000;

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// Writes a transcript of about `bytes` for the recording where its saved transcript belongs; the file's size.
qint64 writeLongTranscript(const QString &archive, const MeetingRecording &recording, qint64 bytes)
{
    TranscriptDocument transcript = generatedTranscript(1, qsizetype(bytes * 95 / 100));
    transcript.recordingFolderPath = recording.folderPath;
    transcript.title = recording.folderName;
    const QString path =
        archive + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(recording.recordingID());
    if (!writeTranscriptFile(path, transcript))
        return 0;
    return QFileInfo(path).size();
}

struct OpeningFigures {
    double shownMilliseconds = 0;
    double longestBlockMilliseconds = 0;
    double peakMegabytes = 0;
    bool shown = false;
};

// A click on the recording's card, with the editor on screen, until what it opens is shown: for a transcript, until
// the editor's rows, which a worker works out for a long one after the opening is over, are in the list.
OpeningFigures open(WorkspaceControllers &controllers, const TranscriptBlockList &rows,
                    const MeetingRecording &recording)
{
    malloc_trim(0);
    const long before = statusKilobytes("VmRSS");
    resetPeakMemory();
    OpeningFigures figures;
    {
        MainThreadLateness lateness;
        const auto began = std::chrono::steady_clock::now();
        controllers.recordingOpening().selectRecording(recording);
        const auto showing = [&] {
            return controllers.recordingOpening().isOpening()
                || (controllers.shownTranscript().transcript().has_value() && rows.rows().isEmpty());
        };
        while (showing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        // Shown once the editor has been laid out and painted with it.
        QCoreApplication::processEvents();
        figures.shownMilliseconds = millisecondsSince(began);
        figures.longestBlockMilliseconds = lateness.longestMilliseconds();
    }
    // Memory freed after the peak was reset can leave the peak under what the process held when it began: nothing
    // was added then.
    figures.peakMegabytes = double(std::max(statusKilobytes("VmHWM") - before, 0L)) * 1024 / megabyte;
    figures.shown = controllers.shownTranscript().transcript().has_value();
    return figures;
}

// Reading and parsing the file directly on this thread, as a baseline for the opening of the same file.
double readAndParseMilliseconds(const QString &path)
{
    const auto began = std::chrono::steady_clock::now();
    const Result<TranscriptDocument> read = readTranscriptDocument(path);
    const ParsedTranscriptBody parsed(read ? read->body : QString());
    const double milliseconds = millisecondsSince(began);
    return read && !parsed.blocks().isEmpty() ? milliseconds : -1;
}


// Each case runs in a process of its own, started for it, so that what one case leaves in the heap never counts
// against the next, and the first start's index build is measured as a first start is: in a fresh process.
const QString openingCase = QStringLiteral("--opening");
const QString typingCase = QStringLiteral("--typing");
const QString indexingCase = QStringLiteral("--indexing");
const QString changesCase = QStringLiteral("--changes");

QString transcriptPath(const QString &archive, const MeetingRecording &recording)
{
    return archive + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(recording.recordingID());
}

// The opening of a 20 MB and a 200 MB transcript, one after the other, in this process.
int measureOpening(const QString &scratch)
{
    const char *const goal = "<= 50 ms block, 20 MB shown <= 3x read and parse, peak <= 4x the file";
    useHomeBelow(scratch);
    WorkspaceFixture fixture;
    const std::optional<QString> library = generateMeetingLibrary(scratch, 2);
    const Result<QList<MeetingRecording>> recordings =
        library ? RecordingFolderParser().recordings(*library) : Result<QList<MeetingRecording>>(QList<MeetingRecording>());
    if (!recordings || recordings->size() != 2)
        return reportFailure("opening", "the meetings could not be generated", goal);

    const MeetingRecording &twenty = recordings->at(0);
    const MeetingRecording &twoHundred = recordings->at(1);
    const qint64 twentyBytes = writeLongTranscript(fixture.archive, twenty, 20 * megabyte);
    const qint64 twoHundredBytes = writeLongTranscript(fixture.archive, twoHundred, 200 * megabyte);
    if (twentyBytes == 0 || twoHundredBytes == 0)
        return reportFailure("opening", "the transcripts could not be written", goal);

    std::unique_ptr<WorkspaceControllers> controllers = fixture.makeControllers();
    controllers->recordingImport().applyRememberedRecordings(*recordings, false);
    QUndoStack undoStack;
    QWidget window;
    window.resize(1280, 800);
    StructuredTranscriptEditor editor(controllers->shownTranscript(), controllers->transcriptSession(),
                                      controllers->peopleCatalog(), controllers->review(),
                                      controllers->statusAlerts(), undoStack, &window);
    editor.setGeometry(window.rect());
    window.show();
    QCoreApplication::processEvents();

    const double baseline = readAndParseMilliseconds(transcriptPath(fixture.archive, twenty));
    const TranscriptBlockList &rows = *editor.findChild<TranscriptBlockList *>();
    const OpeningFigures small = open(*controllers, rows, twenty);
    const double ratio = small.shownMilliseconds / baseline;
    const double smallMemory = small.peakMegabytes * megabyte / double(twentyBytes);
    const bool smallMet = small.shown && small.longestBlockMilliseconds <= blockGoalMilliseconds
        && ratio <= shownGoalRatio && smallMemory <= memoryGoalRatio;
    std::printf("%.0f MB transcript: shown after %.0f ms, reading and parsing it %.0f ms: %.2fx (goal: <= %.0fx); "
                "longest block of the window's thread %.1f ms (goal: <= %.0f ms); peak memory %.0f MB, %.2fx the file "
                "(goal: <= %.0fx), %s\n",
                double(twentyBytes) / megabyte, small.shownMilliseconds, baseline, ratio, shownGoalRatio,
                small.longestBlockMilliseconds, blockGoalMilliseconds, small.peakMegabytes, smallMemory,
                memoryGoalRatio, verdict(smallMet));
    std::fflush(stdout);

    const OpeningFigures large = open(*controllers, rows, twoHundred);
    const double largeMemory = large.peakMegabytes * megabyte / double(twoHundredBytes);
    const bool largeMet = large.longestBlockMilliseconds <= blockGoalMilliseconds && largeMemory <= memoryGoalRatio;
    std::printf("%.0f MB transcript: %s after %.0f ms (\"%s\"); longest block of the window's thread %.1f ms (goal: "
                "<= %.0f ms); peak memory %.0f MB, %.2fx the file (goal: <= %.0fx), %s\n",
                double(twoHundredBytes) / megabyte, large.shown ? "shown" : "refused", large.shownMilliseconds,
                qPrintable(controllers->statusAlerts().statusText()), large.longestBlockMilliseconds,
                blockGoalMilliseconds, large.peakMegabytes, largeMemory, memoryGoalRatio, verdict(largeMet));
    std::printf("opening: 20 MB %.2fx in %.1f ms blocks at %.2fx memory, 200 MB %.1f ms blocks at %.2fx memory\n", ratio,
                small.longestBlockMilliseconds, smallMemory, large.longestBlockMilliseconds, largeMemory);
    return smallMet && largeMet ? 0 : 1;
}

// Posts keys to the turn's text at a person's pace from a thread of its own, as a keyboard's keys arrive whatever
// the window's thread is doing: a key that comes while the window is held waits, and its wait counts.
class PacedKeys {
public:
    PacedKeys(QObject *target, KeyPaintTimer &timer, QString keys, std::chrono::milliseconds pace)
    {
        // A key event made without a device asks for the primary keyboard, which Qt makes on first use as a child
        // of the application: made from the keys' thread, it would be a child in another thread than its parent.
        QInputDevice::primaryKeyboard();
        m_thread = std::thread([target, &timer, keys = std::move(keys), pace] {
            for (const QChar key : keys) {
                timer.posted(1);
                postKeys(target, QString(key));
                std::this_thread::sleep_for(pace);
            }
        });
    }
    ~PacedKeys() { m_thread.join(); }

private:
    std::thread m_thread;
};

// The recording's transcript opened in the window, its archive holding that transcript alone, as a click on the
// recording's card opens it, once the window's start has settled.
struct WindowWithTranscript {
    WorkspaceFixture fixture;
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel;
    std::unique_ptr<MainWindow> window;
    StructuredTranscriptEditor *editor = nullptr;
    qint64 fileBytes = 0;
    // What the window held before the transcript was opened.
    double residentWithoutTranscript = 0;
};

// What failed, when the transcript was not shown.
std::optional<const char *> openInWindow(WindowWithTranscript &opened, const QString &scratch)
{
    const Result<QList<MeetingRecording>> recordings = RecordingFolderParser().recordings(scratch + QStringLiteral("/library"));
    if (!recordings || recordings->size() != 1)
        return "the meeting could not be read";
    const MeetingRecording &recording = recordings->first();
    const QString &archive = opened.fixture.archive;
    // The fixture's archive lies in a home of its own: the transcript the case was given moves there.
    if (!QDir().mkpath(archive + QStringLiteral("/Transcripts"))
        || !QFile::rename(transcriptPath(scratch, recording), transcriptPath(archive, recording)))
        return "the transcript could not be put in the archive";
    opened.fileBytes = QFileInfo(transcriptPath(archive, recording)).size();

    opened.viewModel = opened.fixture.makeViewModel();
    RecordingWorkspaceViewModel &viewModel = *opened.viewModel;
    viewModel.recordingImport().applyRememberedRecordings(*recordings, false);
    opened.window = std::make_unique<MainWindow>(viewModel);
    MainWindow &window = *opened.window;
    window.resize(1280, 800);
    window.show();
    window.activateWindow();
    runEventsFor(500);
    opened.residentWithoutTranscript = double(statusKilobytes("VmRSS")) * 1024 / megabyte;
    // With the reading of its turns that the opening makes.
    viewModel.recordingOpening().selectRecording(recording);
    // The editor is made once there is a transcript to show.
    const bool shown = waitUntil(
        [&] {
            opened.editor = window.findChild<StructuredTranscriptEditor *>();
            return !viewModel.recordingOpening().isOpening() && opened.editor
                && !opened.editor->blockList()->rows().isEmpty();
        },
        120000);
    if (!shown)
        return "the transcript was not shown";
    // The window's start counts the archive, which indexes the transcript.
    if (!waitForBackgroundWork(0, 120000))
        return "the window's start did not settle";
    return std::nullopt;
}

// Typing into a turn in the middle of the recording's transcript in the window.
int measureTyping(const QString &scratch)
{
    const char *const goal = "20 MB: key to paint p95 <= 50 ms, peak resident <= 4x the file; 60 MB: p95 <= 100 ms";
    useHomeBelow(scratch);
    WindowWithTranscript opened;
    if (const std::optional<const char *> failure = openInWindow(opened, scratch))
        return reportFailure("typing", *failure, goal);
    RecordingWorkspaceViewModel *const viewModel = opened.viewModel.get();
    StructuredTranscriptEditor *const editor = opened.editor;
    // What typing costs is measured beyond what the window held without the transcript.
    const double residentWithoutTranscript = opened.residentWithoutTranscript;
    const double fileMegabytes = double(opened.fileBytes) / megabyte;
    const bool isTwenty = fileMegabytes < 40;
    const double percentileGoal = isTwenty ? 50 : 100;
    const qsizetype turns = editor->blockList()->rows().size();
    TranscriptBlockRow *row = scrolledToRow(*editor->blockList(), turns / 2);
    if (!row)
        return reportFailure("typing", "the turn was not shown", goal);
    TranscriptBlockTextView *text = row->makeTextView(Qt::MouseFocusReason);
    text->moveCursor(QTextCursor::End);
    const QString before = text->text();
    runEventsFor(500);

    const double residentBefore = double(statusKilobytes("VmRSS")) * 1024 / megabyte;
    resetPeakMemory();
    KeyPaintTimer timer(text);
    // Ten keys a second, a quick typist's pace, for twelve seconds: saves run while the keys come.
    const QString typed = QStringLiteral("we should look again ").repeated(6);
    {
        constexpr std::chrono::milliseconds pace(100);
        const PacedKeys keys(text, timer, typed, pace);
        // The window's thread runs its events, asleep between them, while the keys come.
        idleFor(int(typed.size() * pace.count()));
        while (timer.postedCount() < typed.size())
            idleFor(int(pace.count()));
        timer.waitUntilAllPainted();
    }
    viewModel->transcriptSession().finishTypedTextSaving();
    const double peak = double(statusKilobytes("VmHWM")) * 1024 / megabyte;
    const Samples &latencies = timer.latencies;
    if (latencies.milliseconds.size() != size_t(typed.size()) || text->text() != before + typed)
        return reportFailure("typing", "keys were lost or not painted", goal);

    const double p95 = latencies.percentile95();
    const double memoryRatio = (peak - residentWithoutTranscript) / fileMegabytes;
    const bool met = p95 <= percentileGoal && (!isTwenty || memoryRatio <= memoryGoalRatio);
    std::printf("typing into a %.0f MB transcript (%lld turns), %lld keys at ten a second: key to paint p50 %.1f ms, "
                "p95 %.1f ms (goal: <= %.0f ms), max %.1f ms; resident %.0f MB without the transcript, %.0f MB before "
                "typing, peak %.0f MB while typing (%.2fx the file), %.0f MB beyond the window without it: %.2fx the "
                "file (goal: %s), %s\n",
                fileMegabytes, qlonglong(turns), qlonglong(typed.size()), latencies.percentile(0.5), p95, percentileGoal,
                latencies.maximum(), residentWithoutTranscript, residentBefore, peak, peak / fileMegabytes,
                peak - residentWithoutTranscript, memoryRatio, isTwenty ? "<= 4x" : "none", verdict(met));
    std::printf("typing %.0f MB: p95 %.1f ms, max %.1f ms, peak %.2fx\n", fileMegabytes, p95, latencies.maximum(),
                memoryRatio);
    return met ? 0 : 1;
}

// A change to the shown transcript other than typing, from the call that makes it until the list's rows show it.
struct ShownChange {
    const char *what;
    std::function<void()> make;
    std::function<bool()> isShown;
};

// Changes that leave the turns' texts as they were, made to a transcript of some 200,000 turns shown in the window:
// each, from the call that makes it until its row shows it, is to hold the window's thread no longer than 50 ms.
int measureChanges(const QString &scratch)
{
    const char *const goal = "each change: longest block of the window's thread <= 50 ms";
    useHomeBelow(scratch);
    WindowWithTranscript opened;
    if (const std::optional<const char *> failure = openInWindow(opened, scratch))
        return reportFailure("changes", *failure, goal);
    RecordingWorkspaceViewModel &viewModel = *opened.viewModel;
    TranscriptBlockList &list = *opened.editor->blockList();
    const qsizetype turns = list.rows().size();
    // A turn in the middle whose speaker shows its label: a named speaker's headings show its name already.
    const QMap<QString, QString> &named = viewModel.shownTranscript().transcript()->speakerNames;
    qsizetype middle = turns / 2;
    while (middle < turns && (!list.rows().at(middle).block.speaker || named.contains(*list.rows().at(middle).block.speaker)))
        ++middle;
    // The changed turn is on screen, as the one a person clicks on is.
    if (middle == turns || !scrolledToRow(list, middle))
        return reportFailure("changes", "the turn was not shown", goal);
    runEventsFor(500);
    const QString speaker = *list.rows().at(middle).block.speaker;
    const QString renamed = speaker + QStringLiteral(" Renamed");
    // What the turn's row shows, built as it is on screen.
    const auto shownInRow = [&list, middle] {
        const TranscriptBlockRow *row = list.builtRow(middle);
        return row && row->content() == list.rows().at(middle) ? std::optional(row->content()) : std::nullopt;
    };
    // A bookmark added with nothing played goes to the first turn.
    const auto firstRowsBookmarked = [&list] {
        return std::ranges::any_of(list.rows().first(std::min<qsizetype>(list.rows().size(), 5)),
                                   [](const TranscriptBlockRowContent &content) { return !content.bookmarks.isEmpty(); });
    };
    const std::array changes{
        ShownChange{"selecting a turn", [&] { viewModel.shownTranscript().toggleTranscriptBlockSelection(int(middle)); },
                    [&] { return shownInRow() && shownInRow()->isSelected; }},
        ShownChange{"adding a bookmark", [&] { viewModel.review().addReviewBookmark(); }, firstRowsBookmarked},
        ShownChange{"renaming a speaker",
                    [&] {
                        viewModel.transcriptSession().updateSpeakerName(
                            viewModel.shownTranscript().transcript()->canonicalSpeakerIdentity(speaker), renamed);
                    },
                    [&] { return shownInRow() && shownInRow()->block.speaker == renamed; }},
    };
    bool met = true;
    QStringList summary;
    for (const ShownChange &change : changes) {
        double longest = 0;
        double called = 0;
        {
            MainThreadLateness lateness;
            const auto began = std::chrono::steady_clock::now();
            change.make();
            called = millisecondsSince(began);
            if (!waitUntil(change.isShown, 120000))
                return reportFailure("changes", "a change was not shown", goal);
            QCoreApplication::processEvents();
            opened.window->repaint();
            longest = lateness.longestMilliseconds();
        }
        // Its save is over before the next change, as a person's next click comes after it.
        if (!waitForBackgroundWork(0, 120000))
            return reportFailure("changes", "a change's save did not end", goal);
        runEventsFor(200);
        const bool changeMet = longest <= blockGoalMilliseconds;
        met = met && changeMet;
        std::printf("%s in a %.0f MB transcript (%lld turns): longest block of the window's thread %.1f ms, the call "
                    "that made it %.1f ms (goal: <= %.0f ms), %s\n",
                    change.what, double(opened.fileBytes) / megabyte, qlonglong(turns), longest, called,
                    blockGoalMilliseconds, verdict(changeMet));
        summary.append(QStringLiteral("%1 %2 ms").arg(QString::fromUtf8(change.what)).arg(longest, 0, 'f', 1));
    }
    std::printf("changes: %s\n", qPrintable(summary.join(QStringLiteral(", "))));
    return met ? 0 : 1;
}

// The first start's build of the search index over an archive that holds one very long transcript, as the
// window's start begins it with the count of saved transcripts.
int measureIndexing(const QString &archive)
{
    const char *const goal = "peak resident <= 3x the transcript";
    qint64 transcriptBytes = 0;
    for (const QFileInfo &file : QDir(archive + QStringLiteral("/Transcripts")).entryInfoList(QDir::Files))
        transcriptBytes += file.size();
    const auto began = std::chrono::steady_clock::now();
    const Result<qsizetype> count = TranscriptStore(archive).search().savedTranscriptCount();
    const double milliseconds = millisecondsSince(began);
    const double peak = double(statusKilobytes("VmHWM")) * 1024 / megabyte;
    if (!count || *count != 1)
        return reportFailure("indexing", "the transcript was not counted", goal);
    const double ratio = peak * megabyte / double(transcriptBytes);
    const qint64 indexBytes = QFileInfo(archive + QLatin1Char('/') + TranscriptSearchIndex::fileName).size();
    const bool met = ratio <= indexingGoalRatio;
    std::printf("first start indexing a %.0f MB transcript: %.1f s, peak resident %.0f MB, %.2fx the file (goal: <= "
                "%.0fx); index file %.0f MB, %s\n",
                double(transcriptBytes) / megabyte, milliseconds / 1000, peak, ratio, indexingGoalRatio,
                double(indexBytes) / megabyte, verdict(met));
    std::printf("indexing %.0f MB: peak %.2fx, index %.0f MB\n", double(transcriptBytes) / megabyte, ratio,
                double(indexBytes) / megabyte);
    return met ? 0 : 1;
}

// Runs a case in a process of its own, passing its report on; its last line, and whether it met its goals.
std::pair<QString, bool> runCase(const QString &name, const QString &folder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {name, folder});
    process.waitForFinished(-1);
    const QByteArray output = process.readAllStandardOutput();
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fflush(stdout);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    const bool met = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return {QString::fromUtf8(lines.last()), met};
}

// A folder holding one meeting in "library" and its saved transcript, about `bytes` long, in "Transcripts".
bool writeTypingHome(const QString &home, qint64 bytes)
{
    useHomeBelow(home);
    const std::optional<QString> library = generateMeetingLibrary(home, 1);
    const Result<QList<MeetingRecording>> recordings =
        library ? RecordingFolderParser().recordings(*library) : Result<QList<MeetingRecording>>(QList<MeetingRecording>());
    return recordings && recordings->size() == 1 && QDir().mkpath(home + QStringLiteral("/Transcripts"))
        && writeLongTranscript(home, recordings->first(), bytes) > 0;
}

} // namespace

int main(int argc, char *argv[])
{
    prepareWidgetBenchmark();
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments.at(1) == openingCase)
        return measureOpening(arguments.at(2));
    if (arguments.size() == 3 && arguments.at(1) == typingCase)
        return measureTyping(arguments.at(2));
    if (arguments.size() == 3 && arguments.at(1) == indexingCase)
        return measureIndexing(arguments.at(2));
    if (arguments.size() == 3 && arguments.at(1) == changesCase)
        return measureChanges(arguments.at(2));

    const char *const goal = "opening: <= 50 ms block, 20 MB shown <= 3x read and parse, peak <= 4x the file; typing: "
                             "20 MB p95 <= 50 ms and peak <= 4x the file, 60 MB p95 <= 100 ms; first start indexing "
                             "200 MB: peak <= 3x the file; changes to a 60 MB transcript other than typing: <= 50 ms block each";
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid())
        return reportFailure("large_transcript", "no scratch folder", goal);
    const QString twenty = scratch.filePath(QStringLiteral("twenty"));
    const QString sixty = scratch.filePath(QStringLiteral("sixty"));
    const QString indexed = scratch.filePath(QStringLiteral("indexed"));
    const QString changed = scratch.filePath(QStringLiteral("changed"));
    // A name given runs the cases of that kind alone ("opening", "typing", "indexing" or "changes").
    const QString only = arguments.size() == 2 ? QStringLiteral("--") + arguments.at(1) : QString();
    const auto runs = [&only](const QString &name) { return only.isEmpty() || name == only; };
    if (runs(typingCase) && (!writeTypingHome(twenty, 20 * megabyte) || !writeTypingHome(sixty, 60 * megabyte)))
        return reportFailure("large_transcript", "the typing cases' transcripts could not be written", goal);
    if (runs(indexingCase)
        && (!QDir().mkpath(indexed + QStringLiteral("/Transcripts"))
            || writeLongTranscript(indexed, recordingIn(QStringLiteral("/meetings/Offsite"), {}), 200 * megabyte) == 0))
        return reportFailure("large_transcript", "the indexing case's transcript could not be written", goal);
    if (runs(changesCase) && !writeTypingHome(changed, 60 * megabyte))
        return reportFailure("large_transcript", "the changes case's transcript could not be written", goal);

    QStringList summary;
    bool met = true;
    for (const auto &[name, folder] : {std::pair(openingCase, scratch.filePath(QStringLiteral("opening"))),
                                       std::pair(typingCase, twenty), std::pair(typingCase, sixty),
                                       std::pair(indexingCase, indexed), std::pair(changesCase, changed)}) {
        if (!runs(name))
            continue;
        const auto [last, caseMet] = runCase(name, folder);
        summary.append(last);
        met = met && caseMet;
    }
    std::printf("large_transcript: %s (goal: %s)\n", qPrintable(summary.join(QStringLiteral("; "))), goal);
    return met ? 0 : 1;
}
