// Searches 1,000 generated transcripts of about 60 KB each for a rare and a common word with the search
// index warm, and compares each with ripgrep counting the same word, case ignored, over the same texts
// written as plain files. Our search must take at most twice ripgrep's time.

#include "BenchmarkRatio.h"
#include "GeneratedTranscripts.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "platform/HeapRetention.h"
#include "services/TranscriptStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int transcriptCount = 1000;
constexpr double goal = 2.0;
// In a few transcripts only.
const QString rareWord = QStringLiteral("Zanzibarite");
constexpr int rareEvery = 250;
// In every turn of every transcript.
const QString commonWord = QStringLiteral("budget");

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
    const QString archive = root + QStringLiteral("/Quorvane");
    g_plainFolder = root + QStringLiteral("/plain");
    qint64 bytes = 0;
    for (int number = 0; number < transcriptCount; ++number) {
        TranscriptDocument transcript = generatedTranscript(number);
        if (number % rareEvery == 7)
            transcript.body += QStringLiteral("\n\n[99:00] Speaker 1\nThe sample of ") + rareWord
                + QStringLiteral(" came back from the lab.");
        const QString path = archive + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(number, 64, 16, QLatin1Char('0'));
        if (!writeTranscriptFile(path, transcript))
            return false;
        bytes += QFileInfo(path).size();
        if (!writeFileAtomically(g_plainFolder + QStringLiteral("/meeting-%1.txt").arg(number, 4, 10, QLatin1Char('0')),
                                 plainText(transcript).toUtf8()))
            return false;
    }
    std::printf("generated %d transcripts, %.1f KB each on average\n", transcriptCount, bytes / 1024.0 / transcriptCount);

    g_store.emplace(archive);
    // Warm: the first search of a run reads and decodes every transcript file once.
    return g_store->search().searchTranscripts(QStringLiteral("warm"), std::nullopt).has_value();
}

void ourSearch(benchmark::State &state, const QString &word, qsizetype expectedTranscripts)
{
    for (auto _ : state) {
        const Result<QList<TranscriptSearchResult>> hits = g_store->search().searchTranscripts(word, std::nullopt);
        // Every hit in the transcript itself stands for one transcript.
        const qsizetype transcripts = hits ? std::ranges::count_if(*hits, [](const TranscriptSearchResult &hit) {
            return !hit.sourceArtifactID.has_value();
        }) : -1;
        if (transcripts != expectedTranscripts) {
            state.SkipWithError("the search did not find the transcripts holding the word");
            return;
        }
        benchmark::DoNotOptimize(hits);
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

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);

    double worst = 0;
    for (const char *kind : {"rare", "common"}) {
        const auto ours = reporter.milliseconds.find(std::string("search_") + kind);
        const auto theirs = reporter.milliseconds.find(std::string("rg_") + kind);
        if (reporter.failed || ours == reporter.milliseconds.end() || theirs == reporter.milliseconds.end()) {
            std::puts("archive_search: failed (goal: <= 2)");
            return 1;
        }
        const double ratio = ours->second / theirs->second;
        std::printf("%s word: our search %.1f ms, rg -F -i -c %.1f ms, ratio %.2f\n", kind, ours->second, theirs->second, ratio);
        worst = std::max(worst, ratio);
    }
    std::printf("archive_search: %.2f (goal: <= %.0f)\n", worst, goal);
    return worst <= goal ? 0 : 1;
}
