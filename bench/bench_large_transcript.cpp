// Opening very long transcripts in the window: a 20 MB and a 200 MB transcript, each the saved transcript of a
// listed recording, opened as a click on its card opens it while the transcript editor is on screen. Reports
// for each, against its goal:
// - the longest block of the window's thread from the click until the transcript (or the refusal of one too
//   large to edit) is shown: <= 50 ms;
// - for the 20 MB one, the time until it shows against reading and parsing the same file directly in the same
//   run (the document decoded and its body read into turns): <= 3x;
// - the peak memory of the process while it opens, beyond what it held before the click: <= 4x the file.
// It also reports, without a goal, how long each key typed into a turn of the 20 MB transcript holds the window.

#include "BenchmarkRatio.h"
#include "GeneratedMeetings.h"
#include "GeneratedTranscripts.h"
#include "ProcessMemory.h"
#include "RecordingControllers.h"
#include "TimingSamples.h"
#include "TranscriptBuilders.h"
#include "ViewModelBenchmark.h"
#include "WorkspaceFixture.h"
#include "models/ParsedTranscriptBody.h"
#include "platform/HeapRetention.h"
#include "services/RecordingFolderParser.h"
#include "services/TranscriptSearchIndex.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptBlockList.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QApplication>
#include <QFileInfo>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <string>

#include <malloc.h>

namespace {

constexpr double blockGoalMilliseconds = 50;
constexpr double shownGoalRatio = 3;
constexpr double memoryGoalRatio = 4;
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
OpeningFigures open(RecordingControllers &controllers, const TranscriptBlockList &rows, const MeetingRecording &recording)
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
    figures.peakMegabytes = double(statusKilobytes("VmHWM") - before) * 1024 / megabyte;
    figures.shown = controllers.shownTranscript().transcript().has_value();
    return figures;
}

// Keys typed one at a time into a turn in the middle of the shown transcript, each until the editor shows it: the
// mean and the longest time the window's thread took for a key.
std::pair<double, double> typingMilliseconds(RecordingControllers &controllers, QUndoStack &undoStack)
{
    constexpr int keys = 30;
    TranscriptSessionController &session = controllers.transcriptSession();
    const QList<TranscriptBlock> blocks = session.shownBodyBlocks();
    const int turn = int(blocks.size() / 2);
    QString text = blocks.at(turn).text.toString();
    double total = 0;
    double longest = 0;
    for (int key = 0; key < keys; ++key) {
        const auto began = std::chrono::steady_clock::now();
        text += QLatin1Char('x');
        session.updateTranscriptBlock(turn, text, &undoStack);
        QCoreApplication::processEvents();
        const double milliseconds = millisecondsSince(began);
        total += milliseconds;
        longest = std::max(longest, milliseconds);
    }
    return {total / keys, longest};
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

} // namespace

int main(int argc, char *argv[])
{
    // As the application keeps its heap, before any thread runs.
    retainLargeHeapBlocks();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const char *const goal = "<= 50 ms block, 20 MB shown <= 3x read and parse, peak <= 4x the file";

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid())
        return reportFailure("large_transcript", "no scratch folder", goal);
    useHomeBelow(scratch.path());
    WorkspaceFixture fixture;
    const std::optional<QString> library = generateMeetingLibrary(scratch.path(), 2);
    const Result<QList<MeetingRecording>> recordings =
        library ? RecordingFolderParser().recordings(*library) : Result<QList<MeetingRecording>>(QList<MeetingRecording>());
    if (!recordings || recordings->size() != 2)
        return reportFailure("large_transcript", "the meetings could not be generated", goal);

    const MeetingRecording &twenty = recordings->at(0);
    const MeetingRecording &twoHundred = recordings->at(1);
    const qint64 twentyBytes = writeLongTranscript(fixture.archive, twenty, 20 * megabyte);
    const qint64 twoHundredBytes = writeLongTranscript(fixture.archive, twoHundred, 200 * megabyte);
    if (twentyBytes == 0 || twoHundredBytes == 0)
        return reportFailure("large_transcript", "the transcripts could not be written", goal);

    std::unique_ptr<RecordingControllers> controllers = fixture.makeRecordingControllers();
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

    const QString twentyPath = fixture.archive
        + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(twenty.recordingID());
    const double baseline = readAndParseMilliseconds(twentyPath);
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
    const auto [typingMean, typingLongest] = typingMilliseconds(*controllers, undoStack);
    std::printf("a key typed into a turn of the %.0f MB transcript: %.1f ms on average, the longest %.1f ms (no goal)\n",
                double(twentyBytes) / megabyte, typingMean, typingLongest);
    std::fflush(stdout);

    const OpeningFigures large = open(*controllers, rows, twoHundred);
    const double largeMemory = large.peakMegabytes * megabyte / double(twoHundredBytes);
    const bool largeMet = large.longestBlockMilliseconds <= blockGoalMilliseconds && largeMemory <= memoryGoalRatio;
    std::printf("%.0f MB transcript: %s after %.0f ms (\"%s\"); longest block of the window's thread %.1f ms (goal: "
                "<= %.0f ms); peak memory %.0f MB, %.2fx the file (goal: <= %.0fx), %s\n",
                double(twoHundredBytes) / megabyte, large.shown ? "shown" : "refused", large.shownMilliseconds,
                qPrintable(controllers->statusAlerts().statusText()), large.longestBlockMilliseconds,
                blockGoalMilliseconds, large.peakMegabytes, largeMemory, memoryGoalRatio, verdict(largeMet));

    std::printf("large_transcript: 20 MB %.2fx in %.1f ms blocks at %.2fx memory, 200 MB %.1f ms blocks at %.2fx "
                "memory (goal: %s)\n",
                ratio, small.longestBlockMilliseconds, smallMemory, large.longestBlockMilliseconds, largeMemory, goal);
    return smallMet && largeMet ? 0 : 1;
}
