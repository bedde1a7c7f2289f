// Times the first listing of the transcript search index in a run over 1,000 generated transcripts of
// about 60 KB each: once with no stored index (every file is decoded and the index written) and once in a
// later run that finds the stored index and reuses every entry.

#include "BenchmarkRatio.h"
#include "GeneratedTranscripts.h"
#include "FileContents.h"
#include "TranscriptSearchIndex.h"
#include "TranscriptStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int transcriptCount = 1000;
constexpr double goal = 5.0;

QString g_archive;

bool generateArchive(const QString &root)
{
    g_archive = root;
    qint64 bytes = 0;
    for (int number = 0; number < transcriptCount; ++number) {
        const QByteArray encoded = QJsonDocument(generatedTranscript(number).toJson()).toJson(QJsonDocument::Indented);
        bytes += encoded.size();
        const QString path = root + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(number, 64, 16, QLatin1Char('0'));
        if (!writeFileAtomically(path, encoded))
            return false;
    }
    std::printf("generated %d transcripts, %.1f KB each on average\n", transcriptCount, bytes / 1024.0 / transcriptCount);
    return true;
}

Result<QStringList> listing()
{
    return TranscriptStore(g_archive).storedTranscriptURLs();
}

void listFirstTime(benchmark::State &state, bool withStoredIndex)
{
    const QString indexPath = g_archive + QLatin1Char('/') + TranscriptSearchIndex::fileName;
    for (auto _ : state) {
        state.PauseTiming();
        if (!withStoredIndex)
            QFile::remove(indexPath);
        auto index = std::make_unique<TranscriptSearchIndex>(g_archive);
        state.ResumeTiming();
        const Result<QList<IndexedTranscript>> entries = index->transcripts(listing);
        if (!entries || entries->size() != transcriptCount) {
            state.SkipWithError("the listing did not index every transcript");
            return;
        }
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
}

void buildIndex(benchmark::State &state)
{
    listFirstTime(state, false);
}

void reuseStoredIndex(benchmark::State &state)
{
    listFirstTime(state, true);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid() || !generateArchive(scratch.path())) {
        std::puts("transcript_store: could not generate the archive (goal: >= 5x)");
        return 1;
    }

    // The build runs first, so the reuse finds the index file it wrote.
    benchmark::RegisterBenchmark("build_index", buildIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("reuse_stored_index", reuseStoredIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    return runAndCompare("transcript_store", "reuse_stored_index", "reuse of the stored index", "build_index", "build", goal);
}
