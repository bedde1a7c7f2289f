// An archive of five years of meetings: 10,000 recordings in a remembered folder and 10,000 saved transcripts of
// an hour's meeting each (about 60 KB of body and a caption file), one for each recording, generated here at run
// time. Reports, each
// against its goal:
// - a first start (the search index built, every recording's status stored for the first time) and a later
//   start (the index reused), each as the application starts: the window answering input, the remembered
//   folder's recordings listed, the archive counted, and the longest block of the window's thread meanwhile;
// - archive search per keystroke through the view model (until its first results are ready), p95
//   for a rare word and for a common one;
// - the recording list's build and first paint against a natural sort of the recordings;
// - one watch pass over as many unchanged meetings in a watched folder: the longest block of the window's
//   thread, and the pass against the inbox watcher's own scan;
// - the archive health screen: its first paint over the finished inspection, its records replaced, the
//   frames of scrolling through them, and the longest block of the window's thread in a refresh that finds the
//   same records;
// - opening a recording while the first start builds the search index: the longest block of the window's thread
//   from the click until its transcript shows, and how long that takes;
// - the memory of the process as the kernel counts it (/proc/self/status), each start in a process of its own as the
//   application starts, with nothing given back to the system on purpose: the peak of several first starts (the
//   search index built, every media file read, the statuses stored) and what several later starts hold once
//   settled, each against the archive's transcript bytes; and what the search holds against the archive's text;
// - 1,500 new meetings arriving at once in the watched folder: the longest block of the window's thread until
//   every one is listed;
// - the included sample opened right after a start in a home that never ran the media framework: the longest
//   block of the window's thread until its transcript shows and the review player knows the media's length.
// With "--write-home ROOT" it only writes such an archive for the application itself to start over, with
// scripts/real-window-starts: the library in ROOT/library, remembered in the settings of the home ROOT/home, whose
// archive holds a transcript for each meeting.
// QUORVANE_ARCHIVE_COUNT sets a smaller archive while iterating, and QUORVANE_ARCHIVE_SECTIONS the parts to run,
// separated by commas: "list" and "health" (each after the starts and the search, which write the saved
// transcripts they need), "archive" (the starts and the search with both of them), "watch" and "burst" (which
// need only the folder) and "sample"; all of them when unset. QUORVANE_ARCHIVE_STARTS sets how many first and
// how many later starts are measured in processes of their own (3 of each when unset).

#include "ArchiveHealthScreenFigures.h"
#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "FreshSampleOpening.h"
#include "GeneratedTranscripts.h"
#include "ProcessMemory.h"
#include "RecordingListControllers.h"
#include "TimingSamples.h"
#include "TranscriptBuilders.h"
#include "WatchedLibrary.h"
#include "models/NaturalSort.h"
#include "platform/ApplicationSettingsFile.h"
#include "platform/ApplicationSupport.h"
#include "platform/HeapRetention.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingSourceStore.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptSearchIndex.h"
#include "services/TranscriptStore.h"
#include "views/inbox/RecordingChoiceListModel.h"
#include "views/inbox/RecordingChoiceListView.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <expected>
#include <memory>
#include <string>
#include <vector>


namespace {

constexpr qsizetype hourMeetingBodyLength = 60000;
// One meeting in a thousand says it.
const QString rareWord = QStringLiteral("quetzal");
constexpr int rareWordSpacing = 1000;
// Every meeting says it, in its body and in its captions.
const QString commonWord = QStringLiteral("budget");

constexpr double startGoalMilliseconds = 1500;
constexpr double keystrokeGoalMilliseconds = 50;
constexpr double listGoalRatio = 3;
constexpr double searchMemoryGoalShare = 0.25;
constexpr double watchGoalRatio = 1.5;
constexpr double blockGoalMilliseconds = 50;
// One frame of a 60 Hz display.
constexpr double frameGoalMilliseconds = 1000.0 / 60;
constexpr double openedGoalMilliseconds = 1000;
constexpr double settledMemoryGoalRatio = 1.0;
constexpr double firstStartPeakGoalRatio = 1.5;
constexpr int burstMeetingCount = 1500;
// Runs a start alone in a process of its own, as the application would, and prints its peak and settled resident
// memory.
constexpr char startInOwnProcessArgument[] = "--start-in-own-process";
constexpr char writeHomeArgument[] = "--write-home";

int archiveCount()
{
    bool valid = false;
    const int count = qEnvironmentVariableIntValue("QUORVANE_ARCHIVE_COUNT", &valid);
    return valid && count > 0 ? count : 10000;
}

int ownProcessStartCount()
{
    bool valid = false;
    const int count = qEnvironmentVariableIntValue("QUORVANE_ARCHIVE_STARTS", &valid);
    return valid && count > 0 ? count : 3;
}

bool sectionRequested(const QString &section)
{
    const QString requested = qEnvironmentVariable("QUORVANE_ARCHIVE_SECTIONS");
    return requested.isEmpty() || requested.split(QLatin1Char(',')).contains(section);
}

// "archive" asks for every part that runs after the starts and the search.
bool archivePartRequested(const QString &part)
{
    return sectionRequested(QStringLiteral("archive")) || sectionRequested(part);
}

bool saysRareWord(int number)
{
    return number % rareWordSpacing == rareWordSpacing / 2;
}

// The transcript of each of the library's meetings, saved as transcribing it would: their summed size, none when
// one could not be written.
std::optional<qint64> writeArchive(const QString &archive, const QString &library)
{
    const Result<QList<MeetingRecording>> recordings = RecordingFolderParser().recordings(library);
    if (!recordings)
        return std::nullopt;
    qint64 bytes = 0;
    for (int number = 0; number < recordings->size(); ++number) {
        const MeetingRecording &recording = recordings->at(number);
        TranscriptDocument transcript = generatedTranscript(number, hourMeetingBodyLength);
        transcript.recordingFolderPath = recording.folderPath;
        transcript.title = recording.folderName;
        if (saysRareWord(number))
            transcript.body += QStringLiteral("[59:59] Speaker 1\nThe %1 is the last thing we said.\n").arg(rareWord);
        const QString path =
            archive + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(recording.recordingID());
        if (!writeTranscriptFile(path, transcript))
            return std::nullopt;
        bytes += QFileInfo(path).size();
    }
    return bytes;
}

// Waits on the window's thread, handling its events, until `done`.
template <typename Done>
void processEventsUntil(Done done)
{
    // Without a time limit: with one, the wait does not wait, and spinning here starves the background work it
    // waits for on two cores. A lateness timer wakes it.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct StartFigures {
    double answersInputMilliseconds = 0;
    double listedMilliseconds = 0;
    double countedMilliseconds = 0;
    double longestBlockMilliseconds = 0;
    // Of a recording opened once the list shows, while the search index is still being built.
    std::optional<double> openedMilliseconds;
    std::optional<double> openingBlockMilliseconds;
};

// A start as the application makes it: the view model, then the remembered folder's recordings read and
// listed, and the archive counted from the search index, both in the background. The window's thread is
// watched from before the view model is made until both are done.
std::unique_ptr<RecordingWorkspaceViewModel> start(WorkspaceFixture &fixture, int recordingCount, int transcriptCount,
                                                   StartFigures &figures, bool openWhileIndexing = false)
{
    const auto began = std::chrono::steady_clock::now();
    MainThreadLateness lateness;
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel();
    viewModel->archiveSearch().refreshSavedTranscriptCountInBackground();
    viewModel->recordingImport().loadRememberedRecordingSourcesInBackground(false);
    QCoreApplication::processEvents();
    figures.answersInputMilliseconds = millisecondsSince(began);
    processEventsUntil([&] { return viewModel->recordings().recordingChoices().size() == recordingCount; });
    figures.listedMilliseconds = millisecondsSince(began);
    if (openWhileIndexing && viewModel->store().search().isSearchIndexBuilding()) {
        MainThreadLateness opening;
        const auto clicked = std::chrono::steady_clock::now();
        viewModel->recordingOpening().selectRecording(
            viewModel->recordings().recordingChoices().at(recordingCount / 2));
        processEventsUntil([&] { return !viewModel->recordingOpening().isOpening(); });
        figures.openedMilliseconds = millisecondsSince(clicked);
        figures.openingBlockMilliseconds = opening.longestMilliseconds();
    }
    processEventsUntil([&] { return viewModel->archiveSearch().savedTranscriptCount() == transcriptCount; });
    figures.countedMilliseconds = millisecondsSince(began);
    figures.longestBlockMilliseconds = lateness.longestMilliseconds();
    return viewModel;
}

// Each prefix of `word` typed into the archive search, `rounds` times; the time of each keystroke until its first
// results are ready. None when the whole word did not find `expected` results in the end.
std::optional<Samples> typeIntoSearch(RecordingWorkspaceViewModel &viewModel, const QString &word, qsizetype expected,
                                      int rounds)
{
    Samples samples;
    for (int round = 0; round < rounds; ++round) {
        viewModel.archiveSearch().clearArchiveSearch();
        for (qsizetype typed = 1; typed <= word.size(); ++typed) {
            const auto began = std::chrono::steady_clock::now();
            viewModel.archiveSearch().updateArchiveSearchQuery(word.left(typed));
            // The first hits are read on a worker.
            if (!waitUntil([&viewModel] { return !viewModel.archiveSearch().isSearching(); }, 600000))
                return std::nullopt;
            samples.milliseconds.push_back(millisecondsSince(began));
        }
        // Beyond the first screenful, the hits come from the background: the whole list must be the archive's.
        QDeadlineTimer deadline(600000);
        while (viewModel.archiveSearch().archiveSearchResults().size() != expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (viewModel.archiveSearch().archiveSearchResults().size() != expected)
            return std::nullopt;
    }
    return samples;
}

// The best of three runs of each, in milliseconds: the natural sort, then the list's build and first paint; none when
// the list does not show every recording with its saved transcript.
std::optional<std::pair<double, double>> listAgainstSort(RecordingWorkspaceViewModel &viewModel, int count)
{
    QWidget window;
    window.resize(1280, 800);
    window.show();
    double sort = std::numeric_limits<double>::max();
    double list = std::numeric_limits<double>::max();
    for (int run = 0; run < 3; ++run) {
        auto began = std::chrono::steady_clock::now();
        QList<MeetingRecording> recordings = viewModel.recordings().recordingChoices();
        naturalSort(recordings, &MeetingRecording::folderName);
        sort = std::min(sort, millisecondsSince(began));

        began = std::chrono::steady_clock::now();
        RecordingChoiceListView view(recordingListControllers(viewModel), &window);
        view.setGeometry(window.rect());
        view.show();
        QCoreApplication::processEvents();
        window.repaint();
        list = std::min(list, millisecondsSince(began));
        const QList<RecordingChoiceRow> &rows = view.model()->rows();
        if (rows.size() != count || !std::ranges::all_of(rows, [](const RecordingChoiceRow &row) {
                return row.savedTranscriptURL.has_value();
            }))
            return std::nullopt;
    }
    return std::pair(sort, list);
}

struct WatchFigures {
    double scanMilliseconds = 0;
    double passMilliseconds = 0;
    double longestBlockMilliseconds = 0;
};

// Three passes over the library's `count` unchanged meetings, each after the watcher's own scan of them, summed.
std::expected<WatchFigures, std::string> watchPasses(const QString &library, int count)
{
    WatchedLibrary watched;
    watched.meetingCount = count;
    if (const std::optional<std::string> failure = watchLibrary(watched, library))
        return std::unexpected(*failure);
    WatchFigures figures;
    for (int run = 0; run < 3; ++run) {
        const std::expected<double, std::string> scan = watcherScanMilliseconds(watched);
        if (!scan)
            return std::unexpected(scan.error());
        const std::expected<ViewModelRun, std::string> pass = watchPassMilliseconds(watched);
        if (!pass)
            return std::unexpected(pass.error());
        figures.scanMilliseconds += *scan;
        figures.passMilliseconds += pass->milliseconds;
        figures.longestBlockMilliseconds = std::max(figures.longestBlockMilliseconds, pass->longestBlockMilliseconds);
    }
    return figures;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// What a part of the benchmark found against its goals: whether all were met, and its part of the last line.
struct SectionVerdict {
    bool met = false;
    std::string figures;
    std::string goals;
};

std::string formatted(const char *format, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// A start of the application over the archive, in a new process that remembers the library: the peak of its
// resident memory, and what it holds once whatever the start left running in the background is done, as a few
// seconds later it is, in kilobytes.
int reportStartInOwnProcess(const QString &archive, const QString &library)
{
    QStandardPaths::setTestModeEnabled(true);
    WorkspaceFixture fixture;
    fixture.archive = archive;
    RecordingSourceStore(fixture.whisper.settings).add(library);
    StartFigures figures;
    const int count = archiveCount();
    const std::unique_ptr<RecordingWorkspaceViewModel> viewModel = start(fixture, count, count, figures);
    if (!waitForBackgroundWork(0, 600000))
        return 1;
    // Read before anything is printed, so that the figure is the start's own writes.
    const qint64 written = ioBytes("wchar");
    std::printf("%ld %ld %lld\n", statusKilobytes("VmHWM"), statusKilobytes("VmRSS"), static_cast<long long>(written));
    return 0;
}

// The archive of `archiveCount()` meetings in a home below `root` that the application itself starts in, as
// its user left it: the folder remembered, a transcript saved for each meeting, nothing the application keeps
// beside them. Prints the transcripts' bytes.
int writeApplicationHome(const QString &given)
{
    // A relative HOME is no home to the application, which then takes the user's own.
    const QString root = QDir(given).absolutePath();
    useHomeBelow(root);
    const std::optional<QString> library = generateMeetingLibrary(root, archiveCount());
    const Result<QString> archive = archiveFolder(std::nullopt);
    if (!library || !archive)
        return reportFailure("archive_10k", "the library could not be generated", "see above");
    QSettings settings(applicationSettingsPath(), QSettings::IniFormat);
    if (!RecordingSourceStore(settings).add(*library))
        return reportFailure("archive_10k", "the library could not be remembered", "see above");
    const std::optional<qint64> bytes = writeArchive(*archive, *library);
    if (!bytes)
        return reportFailure("archive_10k", "the archive could not be written", "see above");
    std::printf("%lld\n", static_cast<long long>(*bytes));
    return 0;
}

struct ProcessMemory {
    long peakKilobytes = 0;
    long settledKilobytes = 0;
    // All the start handed to write calls: its stored files, its log.
    qint64 writtenBytes = 0;
};

// What `reportStartInOwnProcess` reports from a process of its own; none when it failed.
std::optional<ProcessMemory> startInOwnProcess(const QString &archive, const QString &library)
{
    QProcess start;
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(startInOwnProcessArgument), archive, library});
    if (!start.waitForFinished(-1) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> figures = start.readAllStandardOutput().trimmed().split(' ');
    bool peakValid = false;
    bool settledValid = false;
    bool writtenValid = false;
    const ProcessMemory memory{figures.value(0).toLong(&peakValid), figures.value(1).toLong(&settledValid),
                               figures.value(2).toLongLong(&writtenValid)};
    return peakValid && settledValid && writtenValid ? std::optional(memory) : std::nullopt;
}

// Takes away what a start of the application leaves beside the transcripts, so that the next one is a first start.
void forgetEarlierStarts(const QString &archive)
{
    for (const char *name : {"TranscriptSearchIndex.json", "TranscriptSearchIndex.grams",
                             "TranscriptSearchIndex.changes.json", "TranscriptSearchIndex.changes.grams",
                             "RecordingIndex.json", "MediaDurations.json"})
        QFile::remove(archive + QLatin1Char('/') + QLatin1String(name));
}

struct StartMemoryVerdict {
    bool met = false;
    double firstPeakRatio = 0;
    double settledRatio = 0;
    // What a later start after one transcript changed wrote, against that transcript's size.
    double changedWriteRatio = 0;
};

// What a later start may write after one transcript changed, against that transcript's file: the index's entry
// holds the document and its search text, beside the runs of its characters and the recording list's own files.
constexpr double changedWriteGoalRatio = 20;

// One transcript of the archive written again with a line more, as saving an edit would, later than any start so
// far; its new size, none when it could not be.
std::optional<qint64> changeOneTranscript(const QString &archive)
{
    QDirIterator transcripts(archive + QStringLiteral("/Transcripts"), {QStringLiteral("*.quorvane.json")}, QDir::Files);
    if (!transcripts.hasNext())
        return std::nullopt;
    const QString path = transcripts.next();
    Result<TranscriptDocument> transcript = readTranscriptDocument(path);
    if (!transcript)
        return std::nullopt;
    transcript->body += QStringLiteral("[60:00] Speaker 1\nOne more thing before we go.\n");
    if (!writeTranscriptFile(path, *transcript)
        || !setModificationTime(path, QDateTime::currentDateTimeUtc().addSecs(-2)))
        return std::nullopt;
    return QFileInfo(path).size();
}

// Several first starts, each after the files of the one before were taken away, then as many later starts, each in a
// process of its own: the largest peak of a first start and the most a later start held once settled, against the
// archive's transcript bytes. The archive is left as a first start finds it.
std::optional<StartMemoryVerdict> measureStartMemory(const QString &archive, const QString &library,
                                                     double archiveMegabytes)
{
    StartMemoryVerdict measured;
    const int starts = ownProcessStartCount();
    for (const bool isFirst : {true, false}) {
        for (int number = 1; number <= starts; ++number) {
            if (isFirst)
                forgetEarlierStarts(archive);
            const std::optional<ProcessMemory> memory = startInOwnProcess(archive, library);
            if (!memory)
                return std::nullopt;
            const double peakRatio = memory->peakKilobytes / 1024.0 / archiveMegabytes;
            const double settledRatio = memory->settledKilobytes / 1024.0 / archiveMegabytes;
            std::printf("%s start %d of %d in a process of its own: peak %.0f MB (%.2fx the archive), settled %.0f MB "
                        "(%.2fx)\n",
                        isFirst ? "first" : "later", number, starts, memory->peakKilobytes / 1024.0, peakRatio,
                        memory->settledKilobytes / 1024.0, settledRatio);
            std::fflush(stdout);
            if (isFirst)
                measured.firstPeakRatio = std::max(measured.firstPeakRatio, peakRatio);
            else
                measured.settledRatio = std::max(measured.settledRatio, settledRatio);
        }
    }
    // The later starts left the index as the archive is; one transcript changed since, and the next start writes.
    const std::optional<qint64> changedBytes = changeOneTranscript(archive);
    const std::optional<ProcessMemory> afterChange = changedBytes ? startInOwnProcess(archive, library) : std::nullopt;
    if (!afterChange)
        return std::nullopt;
    const qint64 indexBytes = QFileInfo(archive + QStringLiteral("/TranscriptSearchIndex.json")).size();
    measured.changedWriteRatio = static_cast<double>(afterChange->writtenBytes) / static_cast<double>(*changedBytes);
    const bool changedWriteMet = measured.changedWriteRatio <= changedWriteGoalRatio;
    std::printf("later start after one transcript of %.0f KB changed: wrote %.2f MB in all (the index file holds %.0f "
                "MB), %.1fx the changed transcript (goal: <= %.0fx, %s)\n",
                *changedBytes / 1024.0, afterChange->writtenBytes / 1e6, indexBytes / 1e6, measured.changedWriteRatio,
                changedWriteGoalRatio, verdict(changedWriteMet));
    forgetEarlierStarts(archive);
    const bool firstPeakMet = measured.firstPeakRatio <= firstStartPeakGoalRatio;
    const bool settledMet = measured.settledRatio <= settledMemoryGoalRatio;
    std::printf("first start: peak resident memory at most %.2fx the archive's %.0f MB in %d starts (goal: <= %.1fx in "
                "every one, %s)\n",
                measured.firstPeakRatio, archiveMegabytes, starts, firstStartPeakGoalRatio, verdict(firstPeakMet));
    std::printf("later start, settled: resident memory at most %.2fx the archive in %d starts (goal: <= %.1fx in every "
                "one, %s)\n",
                measured.settledRatio, starts, settledMemoryGoalRatio, verdict(settledMet));
    measured.met = firstPeakMet && settledMet && changedWriteMet;
    return measured;
}

// The starts, the archive search, the recording list and the health screen over the saved transcripts of the
// library's `count` meetings, written into the fixture's archive.
std::expected<SectionVerdict, std::string> measureArchive(WorkspaceFixture &fixture, const QString &library, int count)
{
    auto began = std::chrono::steady_clock::now();
    const std::optional<qint64> archiveBytes = writeArchive(fixture.archive, library);
    if (!archiveBytes)
        return std::unexpected("the archive could not be written");
    std::printf("generated %d transcripts, %.1f KB each, %.0f MB in all, in %.1f s\n", count,
                static_cast<double>(*archiveBytes) / 1024.0 / count, static_cast<double>(*archiveBytes) / 1e6,
                millisecondsSince(began) / 1000);
    std::fflush(stdout);

    const auto printStart = [](const char *which, const StartFigures &figures) {
        std::printf("%s: window answers input after %.0f ms, recordings listed after %.0f ms, archive counted after "
                    "%.0f ms, longest block of the window's thread %.1f ms (goal: <= %.0f ms, %s)\n",
                    which, figures.answersInputMilliseconds, figures.listedMilliseconds, figures.countedMilliseconds,
                    figures.longestBlockMilliseconds, blockGoalMilliseconds,
                    verdict(figures.longestBlockMilliseconds <= blockGoalMilliseconds));
        std::fflush(stdout);
    };
    const double archiveMegabytes = static_cast<double>(*archiveBytes) / (1024.0 * 1024.0);
    const std::optional<StartMemoryVerdict> startMemory = measureStartMemory(fixture.archive, library, archiveMegabytes);
    if (!startMemory)
        return std::unexpected("a start in a process of its own did not report its memory");

    StartFigures first;
    start(fixture, count, count, first, true);
    printStart("first start (index built, statuses first stored)", first);
    const bool openingMet = first.openedMilliseconds && *first.openedMilliseconds <= openedGoalMilliseconds
        && *first.openingBlockMilliseconds <= blockGoalMilliseconds;
    if (first.openedMilliseconds)
        std::printf("opening a recording while the first start builds the search index: shown after %.0f ms (goal: "
                    "<= %.0f ms), longest block of the window's thread %.1f ms (goal: <= %.0f ms), %s\n",
                    *first.openedMilliseconds, openedGoalMilliseconds, *first.openingBlockMilliseconds,
                    blockGoalMilliseconds, verdict(openingMet));
    else
        std::printf("opening a recording while the first start builds the search index: the build was over before "
                    "the list showed, MISSED\n");

    // A later start is a new process; here, a new store and so a new search index read from its file.
    const long beforeLaterStartKilobytes = statusKilobytes("VmRSS");
    StartFigures later;
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel = start(fixture, count, count, later);
    const bool startMet = later.answersInputMilliseconds <= startGoalMilliseconds;
    printStart("later start (index reused)", later);
    std::printf("later start: window answers input after %.0f ms (goal: <= %.0f ms, %s)\n",
                later.answersInputMilliseconds, startGoalMilliseconds, verdict(startMet));

    began = std::chrono::steady_clock::now();
    viewModel->archiveSearch().updateArchiveSearchQuery(rareWord);
    waitUntil([&viewModel] { return !viewModel->archiveSearch().isSearching(); }, 600000);
    std::printf("first search after the later start: %.0f ms\n", millisecondsSince(began));
    std::fflush(stdout);
    const qsizetype rareHits = (count + rareWordSpacing / 2) / rareWordSpacing;
    const std::optional<Samples> rare = typeIntoSearch(*viewModel, rareWord, rareHits, 3);
    const std::optional<Samples> common = typeIntoSearch(*viewModel, commonWord, 2 * qsizetype(count), 3);
    if (!rare || !common)
        return std::unexpected("a search did not find what the archive holds");
    const long searchingKilobytes = statusKilobytes("VmRSS") - beforeLaterStartKilobytes;
    const bool searchMet =
        rare->percentile95() <= keystrokeGoalMilliseconds && common->percentile95() <= keystrokeGoalMilliseconds;
    std::printf("search per keystroke (view model's first results ready): rare word p95 %.1f ms (mean %.1f), common "
                "word p95 %.1f ms (mean %.1f) (goal: <= %.0f ms, %s)\n",
                rare->percentile95(), rare->mean(), common->percentile95(), common->mean(), keystrokeGoalMilliseconds,
                verdict(searchMet));
    const double searchShare = searchingKilobytes * 1024.0 / static_cast<double>(*archiveBytes);
    const bool memoryMet = searchShare <= searchMemoryGoalShare;
    std::printf("memory held by the later start and its searches: %.0f MB, %.0f %% of the archive's %.0f MB "
                "(goal: <= %.0f %%, %s)\n",
                searchingKilobytes / 1024.0, 100 * searchShare, static_cast<double>(*archiveBytes) / 1e6,
                100 * searchMemoryGoalShare, verdict(memoryMet));
    viewModel->archiveSearch().clearArchiveSearch();
    std::fflush(stdout);

    bool met = startMet && searchMet && memoryMet && first.longestBlockMilliseconds <= blockGoalMilliseconds
        && later.longestBlockMilliseconds <= blockGoalMilliseconds && openingMet && startMemory->met;
    std::string figures = formatted("start %.0f ms, keystroke p95 %.1f/%.1f ms, search memory %.0f %%, opening "
                                    "while indexing %.0f ms/%.1f ms, first start peak %.2fx, settled %.2fx, written "
                                    "after one change %.1fx",
                                    later.answersInputMilliseconds, rare->percentile95(), common->percentile95(),
                                    100 * searchShare, first.openedMilliseconds.value_or(-1),
                                    first.openingBlockMilliseconds.value_or(-1), startMemory->firstPeakRatio,
                                    startMemory->settledRatio, startMemory->changedWriteRatio);
    std::string goals = formatted("<= %.0f ms, <= %.0f ms, <= %.0f %%, <= %.0f ms/%.0f ms, <= %.1fx, <= %.1fx, <= %.0fx",
                                  startGoalMilliseconds, keystrokeGoalMilliseconds, 100 * searchMemoryGoalShare,
                                  openedGoalMilliseconds, blockGoalMilliseconds, firstStartPeakGoalRatio,
                                  settledMemoryGoalRatio, changedWriteGoalRatio);
    if (archivePartRequested(QStringLiteral("list"))) {
        const std::optional<std::pair<double, double>> list = listAgainstSort(*viewModel, count);
        if (!list)
            return std::unexpected("the list did not show every recording with its saved transcript");
        const double listRatio = list->second / list->first;
        const bool listMet = listRatio <= listGoalRatio;
        met = met && listMet;
        std::printf("recording list: build and first paint %.1f ms, natural sort %.1f ms: %.2fx (goal: <= %.0fx, %s)\n",
                    list->second, list->first, listRatio, listGoalRatio, verdict(listMet));
        figures += formatted(", list %.2fx", listRatio);
        goals += formatted(", <= %.0fx", listGoalRatio);
    }

    if (archivePartRequested(QStringLiteral("health"))) {
        const std::optional<ArchiveHealthScreenFigures> health = measureArchiveHealthScreen(*viewModel, count);
        if (!health)
            return std::unexpected("the health screen did not list every transcript record");
        const bool healthMet = health->firstPaintMilliseconds <= blockGoalMilliseconds
            && health->replacedMilliseconds <= frameGoalMilliseconds
            && health->scrollFrames.percentile95() <= frameGoalMilliseconds;
        std::printf("health screen: inspection %.0f ms in the background; first paint %.1f ms (goal: <= %.0f ms), "
                    "records replaced and painted %.1f ms, scrolling frames p95 %.1f ms, longest %.1f ms (goal: <= "
                    "%.1f ms a frame), %s\n",
                    health->inspectionMilliseconds, health->firstPaintMilliseconds, blockGoalMilliseconds,
                    health->replacedMilliseconds, health->scrollFrames.percentile95(),
                    std::ranges::max(health->scrollFrames.milliseconds), frameGoalMilliseconds, verdict(healthMet));
        const bool healthRefreshMet = health->sameRecordsRefreshBlockMilliseconds <= blockGoalMilliseconds;
        std::printf("health screen: a refresh that finds the same records, longest block of the window's thread "
                    "%.1f ms (goal: <= %.0f ms, %s)\n",
                    health->sameRecordsRefreshBlockMilliseconds, blockGoalMilliseconds, verdict(healthRefreshMet));
        met = met && healthMet && healthRefreshMet;
    }
    return SectionVerdict{met, std::move(figures), std::move(goals)};
}

// Passes of the watch loop over the library's `count` unchanged meetings.
std::expected<SectionVerdict, std::string> measureWatch(const QString &library, int count)
{
    const std::expected<WatchFigures, std::string> watch = watchPasses(library, count);
    if (!watch)
        return std::unexpected(watch.error());
    const double watchRatio = watch->passMilliseconds / watch->scanMilliseconds;
    const bool watchMet = watchRatio <= watchGoalRatio && watch->longestBlockMilliseconds <= blockGoalMilliseconds;
    std::printf("watch pass over %d unchanged meetings: %.0f ms against the watcher's scan %.0f ms: %.2fx, longest "
                "block of the window's thread %.1f ms (goal: <= %.1fx, <= %.0f ms, %s)\n",
                count, watch->passMilliseconds / 3, watch->scanMilliseconds / 3, watchRatio,
                watch->longestBlockMilliseconds, watchGoalRatio, blockGoalMilliseconds, verdict(watchMet));
    return SectionVerdict{watchMet, formatted("watch %.2fx/%.1f ms", watchRatio, watch->longestBlockMilliseconds),
                          formatted("<= %.1fx/%.0f ms", watchGoalRatio, blockGoalMilliseconds)};
}

// Dates every entry below the folder, the folder too, so that the watch finds its meetings settled.
bool dateTree(const QString &folder, const QDateTime &at)
{
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        if (!setModificationTime(entries.next(), at))
            return false;
    }
    return setModificationTime(folder, at);
}

// `burstMeetingCount` new meetings moved at once into a watched folder of `count`, dated a minute before the watch's
// clock: the passes until every one is listed, and the longest block of the window's thread meanwhile.
std::expected<SectionVerdict, std::string> measureBurst(const QString &scratch, const QString &library, int count)
{
    WatchedLibrary watched;
    watched.meetingCount = count;
    if (const std::optional<std::string> failure = watchLibrary(watched, library))
        return std::unexpected(*failure);
    const std::optional<QString> arriving = generateMeetingLibrary(scratch + QStringLiteral("/burst"), burstMeetingCount);
    if (!arriving)
        return std::unexpected("the new meetings could not be generated");
    const QDateTime settled = watched.fixture->now.addSecs(-60);
    for (int number = 1; number <= burstMeetingCount; ++number) {
        const QString from = *arriving + QStringLiteral("/Meeting %1").arg(number, 3, 10, QLatin1Char('0'));
        const QString to = library + QStringLiteral("/Arrived %1").arg(number, 4, 10, QLatin1Char('0'));
        if (!QDir().rename(from, to) || !dateTree(to, settled))
            return std::unexpected("the new meetings could not be moved into the watched folder");
    }

    const int expected = count + burstMeetingCount;
    const auto began = std::chrono::steady_clock::now();
    MainThreadLateness lateness;
    // The first pass takes the new meetings' fingerprints; one four seconds later finds them unchanged.
    for (int pass = 0; pass < 3 && watched.viewModel->recordings().recordingChoices().size() != expected; ++pass) {
        watched.fixture->now = watched.fixture->now.addSecs(4);
        QCoro::waitFor(watched.viewModel->watching().scanWatchedRecordingSourcesNow());
    }
    waitForBackgroundWork(0, 600000);
    const double listedMilliseconds = millisecondsSince(began);
    const double longestBlock = lateness.longestMilliseconds();
    if (watched.viewModel->recordings().recordingChoices().size() != expected)
        return std::unexpected("the new meetings were not all listed");
    const bool met = longestBlock <= blockGoalMilliseconds;
    std::printf("%d new meetings at once in a watched folder of %d: all listed after %.0f ms, longest block of the "
                "window's thread %.1f ms (goal: <= %.0f ms, %s)\n",
                burstMeetingCount, count, listedMilliseconds, longestBlock, blockGoalMilliseconds, verdict(met));
    // The library is left as it was found, for the sections that follow.
    for (int number = 1; number <= burstMeetingCount; ++number)
        QDir(library + QStringLiteral("/Arrived %1").arg(number, 4, 10, QLatin1Char('0'))).removeRecursively();
    return SectionVerdict{met, formatted("burst %.1f ms", longestBlock), formatted("<= %.0f ms", blockGoalMilliseconds)};
}

// Last, as the sample joins the archive the other parts count.
std::expected<SectionVerdict, std::string> measureFreshSampleOpening(WorkspaceFixture &fixture)
{
    const std::expected<FreshSampleOpeningFigures, std::string> opened = openSampleInFreshHome(fixture);
    if (!opened)
        return std::unexpected(opened.error());
    const bool met = opened->longestBlockMilliseconds <= blockGoalMilliseconds;
    std::printf("the included sample opened at once in a fresh home: shown after %.0f ms, the review player ready "
                "after %.0f ms, longest block of the window's thread %.1f ms (goal: <= %.0f ms, %s)\n",
                opened->shownMilliseconds, opened->playerReadyMilliseconds, opened->longestBlockMilliseconds,
                blockGoalMilliseconds, verdict(met));
    return SectionVerdict{met, formatted("fresh sample %.1f ms", opened->longestBlockMilliseconds),
                          formatted("<= %.0f ms", blockGoalMilliseconds)};
}

} // namespace

int main(int argc, char *argv[])
{
    // As the application keeps its heap, before any thread runs.
    retainLargeHeapBlocks();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (argc == 4 && qstrcmp(argv[1], startInOwnProcessArgument) == 0)
        return reportStartInOwnProcess(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], writeHomeArgument) == 0)
        return writeApplicationHome(QString::fromLocal8Bit(argv[2]));
    const int count = archiveCount();

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid())
        return reportFailure("archive_10k", "no scratch folder", "see above");
    useHomeBelow(scratch.path());
    useFreshMediaRegistry(scratch.path());
    WorkspaceFixture fixture;

    const std::optional<QString> library = generateMeetingLibrary(scratch.path(), count);
    if (!library)
        return reportFailure("archive_10k", "the library could not be generated", "see above");
    RecordingSourceStore(fixture.whisper.settings).add(*library);
    std::vector<SectionVerdict> verdicts;
    if (archivePartRequested(QStringLiteral("list")) || archivePartRequested(QStringLiteral("health"))) {
        const std::expected<SectionVerdict, std::string> archive = measureArchive(fixture, *library, count);
        if (!archive)
            return reportFailure("archive_10k", archive.error().c_str(), "see above");
        verdicts.push_back(*archive);
        std::fflush(stdout);
    }
    if (sectionRequested(QStringLiteral("burst"))) {
        const std::expected<SectionVerdict, std::string> burst = measureBurst(scratch.path(), *library, count);
        if (!burst)
            return reportFailure("archive_10k", burst.error().c_str(), "see above");
        verdicts.push_back(*burst);
        std::fflush(stdout);
    }
    if (sectionRequested(QStringLiteral("watch"))) {
        const std::expected<SectionVerdict, std::string> watch = measureWatch(*library, count);
        if (!watch)
            return reportFailure("archive_10k", watch.error().c_str(), "see above");
        verdicts.push_back(*watch);
    }
    if (sectionRequested(QStringLiteral("sample"))) {
        const std::expected<SectionVerdict, std::string> sample = measureFreshSampleOpening(fixture);
        if (!sample)
            return reportFailure("archive_10k", sample.error().c_str(), "see above");
        verdicts.push_back(*sample);
    }

    std::printf("peak memory of the process: %.0f MB\n", statusKilobytes("VmHWM") / 1024.0);
    std::string figures;
    std::string goals;
    for (const SectionVerdict &section : verdicts) {
        figures += (figures.empty() ? "" : ", ") + section.figures;
        goals += (goals.empty() ? "" : ", ") + section.goals;
    }
    std::printf("archive_10k: %s (goal: %s)\n", figures.c_str(), goals.c_str());
    return std::ranges::all_of(verdicts, &SectionVerdict::met) ? 0 : 1;
}
