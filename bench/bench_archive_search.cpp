// Searches 1,000 generated transcripts of about 60 KB each for a rare and a common word with the search
// index warm, and compares each with ripgrep counting the same word, case ignored, over the same texts
// written as plain files. Our search must take at most twice ripgrep's time. So must the first search of a
// later launch, whose index comes from its file: a new store over the same archive, its memory shown before and
// after that search.

#include "BenchmarkRatio.h"
#include "GeneratedTranscripts.h"
#include "ProcessMemory.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "platform/HeapRetention.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include <malloc.h>

namespace {

constexpr int transcriptCount = 1000;
constexpr double goal = 2.0;
// In a few transcripts only.
const QString rareWord = QStringLiteral("Zanzibarite");
constexpr int rareEvery = 250;
// In every turn of every transcript.
const QString commonWord = QStringLiteral("budget");

QString g_archive;
QString g_plainFolder;
std::optional<TranscriptStore> g_store;

// The text a search looks in, as a plain file: title, folder, body and the supporting files' texts.
QString plainText(const TranscriptDocument &transcript)
{
    QStringList parts{transcript.title, transcript.recordingFolderPath, transcript.body};
    for (const SourceArtifact &artifact : transcript.sourceArtifacts)
        parts.append(artifact.searchableText());
    return parts.join(QLatin1Char('\n'));
}

bool generate(const QString &root)
{
    g_archive = root + QStringLiteral("/Quorvane");
    g_plainFolder = root + QStringLiteral("/plain");
    qint64 bytes = 0;
    for (int number = 0; number < transcriptCount; ++number) {
        TranscriptDocument transcript = generatedTranscript(number);
        if (number % rareEvery == 7)
            transcript.body += QStringLiteral("\n\n[99:00] Speaker 1\nThe sample of ") + rareWord
                + QStringLiteral(" came back from the lab.");
        const QString path = g_archive + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(number, 64, 16, QLatin1Char('0'));
        // Dated well before the index is written, as a later launch finds them: an index trusts no file changed in
        // the second it was written, or later.
        if (!writeTranscriptFile(path, transcript)
            || !setModificationTime(path, QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(number)))
            return false;
        bytes += QFileInfo(path).size();
        if (!writeFileAtomically(g_plainFolder + QStringLiteral("/meeting-%1.txt").arg(number, 4, 10, QLatin1Char('0')),
                                 plainText(transcript).toUtf8()))
            return false;
    }
    std::printf("generated %d transcripts, %.1f KB each on average\n", transcriptCount, bytes / 1024.0 / transcriptCount);

    g_store.emplace(g_archive);
    // Warm: the first search of a run reads and decodes every transcript file once.
    return g_store->search().searchTranscripts(QStringLiteral("warm"), std::nullopt).has_value();
}

// Whether the search found the transcripts holding the word: every hit in the transcript itself stands for one.
bool foundTranscripts(const Result<QList<TranscriptSearchResult>> &hits, qsizetype expectedTranscripts)
{
    return hits && std::ranges::count_if(*hits, [](const TranscriptSearchResult &hit) {
        return !hit.sourceArtifactID.has_value();
    }) == expectedTranscripts;
}

void ourSearch(benchmark::State &state, const QString &word, qsizetype expectedTranscripts)
{
    for (auto _ : state) {
        const Result<QList<TranscriptSearchResult>> hits = g_store->search().searchTranscripts(word, std::nullopt);
        if (!foundTranscripts(hits, expectedTranscripts)) {
            state.SkipWithError("the search did not find the transcripts holding the word");
            return;
        }
        benchmark::DoNotOptimize(hits);
    }
}

struct ResidentMemory {
    long beforeKilobytes = 0;
    long afterKilobytes = 0;
};
std::map<QString, ResidentMemory> g_laterLaunchMemory;

// What the process holds, once the heap has given back what it freed.
long trimmedResidentKilobytes()
{
    malloc_trim(0);
    return statusKilobytes("VmRSS");
}

// The first search of a later launch: each time a new store, whose index reads its file as a restart does and has
// compared it with the archive before anything is searched.
void laterLaunchSearch(benchmark::State &state, const QString &word, qsizetype expectedTranscripts)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<TranscriptStore>(g_archive);
        if (store->search().savedTranscriptCount().value_or(-1) != transcriptCount) {
            state.SkipWithError("the later launch did not take the transcripts from the index");
            return;
        }
        const long before = trimmedResidentKilobytes();
        state.ResumeTiming();
        std::optional<Result<QList<TranscriptSearchResult>>> hits = store->search().searchTranscripts(word, std::nullopt);
        state.PauseTiming();
        if (!foundTranscripts(*hits, expectedTranscripts)) {
            state.SkipWithError("the later launch's search did not find the transcripts holding the word");
            return;
        }
        hits.reset();
        const long after = trimmedResidentKilobytes();
        if (!g_laterLaunchMemory.contains(word))
            g_laterLaunchMemory[word] = ResidentMemory{.beforeKilobytes = before, .afterKilobytes = after};
        store.reset();
        state.ResumeTiming();
    }
}

void ripgrep(benchmark::State &state, const QString &word, qsizetype expectedFiles)
{
    for (auto _ : state) {
        QProcess rg;
        rg.start(QStringLiteral("rg"), {QStringLiteral("-F"), QStringLiteral("-i"), QStringLiteral("-c"),
                                        QStringLiteral("--"), word, g_plainFolder});
        rg.waitForFinished(-1);
        const QByteArray output = rg.readAllStandardOutput();
        if (rg.exitStatus() != QProcess::NormalExit || rg.exitCode() != 0 || output.count('\n') != expectedFiles) {
            state.SkipWithError("ripgrep did not run or did not find the files holding the word");
            return;
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // As the application keeps its heap, before any thread runs.
    retainLargeHeapBlocks();
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid() || !generate(scratch.path())) {
        std::puts("archive_search: could not generate the archive (goal: <= 2)");
        return 1;
    }

    const qsizetype rare = transcriptCount / rareEvery;
    benchmark::RegisterBenchmark("search_rare", ourSearch, rareWord, rare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    benchmark::RegisterBenchmark("rg_rare", ripgrep, rareWord, rare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    benchmark::RegisterBenchmark("search_common", ourSearch, commonWord, transcriptCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    benchmark::RegisterBenchmark("rg_common", ripgrep, commonWord, transcriptCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    benchmark::RegisterBenchmark("later_search_rare", laterLaunchSearch, rareWord, rare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("later_search_common", laterLaunchSearch, commonWord, transcriptCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);

    double worst = 0;
    for (const char *launch : {"", "later_"}) {
        for (const char *kind : {"rare", "common"}) {
            const auto ours = reporter.milliseconds.find(std::string(launch) + "search_" + kind);
            const auto theirs = reporter.milliseconds.find(std::string("rg_") + kind);
            if (reporter.failed || ours == reporter.milliseconds.end() || theirs == reporter.milliseconds.end()) {
                std::puts("archive_search: failed (goal: <= 2)");
                return 1;
            }
            const double ratio = ours->second / theirs->second;
            std::printf("%s%s word: our search %.1f ms, rg -F -i -c %.1f ms, ratio %.2f\n",
                        *launch ? "later launch, first search, " : "index warm, ", kind, ours->second, theirs->second, ratio);
            worst = std::max(worst, ratio);
        }
    }
    for (const auto &[word, memory] : g_laterLaunchMemory)
        std::printf("later launch, resident after malloc_trim: %.1f MB before its first search for \"%s\", %.1f MB after\n",
                    memory.beforeKilobytes / 1024.0, qPrintable(word), memory.afterKilobytes / 1024.0);
    std::printf("archive_search: %.2f (goal: <= %.0f)\n", worst, goal);
    return worst <= goal ? 0 : 1;
}
