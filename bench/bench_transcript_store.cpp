// Times the first listing of the transcript search index in a run over 1,000 generated transcripts of
// about 60 KB each: once with no stored index (every file is decoded and the index written) and once in a
// later run that finds the stored index and reuses every entry. A reused entry is decoded on first use, so
// two more runs show what the listing leaves for later: one that then reads every document and search text,
// as the first count or search of a run does, and one that finds a single file changed and so writes the
// index again.

#include "BenchmarkRatio.h"
#include "FileContents.h"
#include "GeneratedTranscripts.h"
#include "TranscriptSearchIndex.h"
#include "TranscriptBuilders.h"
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

QString transcriptPath(int number)
{
    return g_archive + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(number, 64, 16, QLatin1Char('0'));
}

bool generateArchive(const QString &root)
{
    g_archive = root;
    qint64 bytes = 0;
    for (int number = 0; number < transcriptCount; ++number) {
        const QByteArray encoded = QJsonDocument(generatedTranscript(number).toJson()).toJson(QJsonDocument::Indented);
        bytes += encoded.size();
        if (!writeFileAtomically(transcriptPath(number), encoded))
            return false;
    }
    std::printf("generated %d transcripts, %.1f KB each on average\n", transcriptCount, bytes / 1024.0 / transcriptCount);
    return true;
}

Result<QStringList> listing()
{
    return TranscriptStore(g_archive).storedTranscriptURLs();
}

enum class Run { build, reuse, reuseAndReadEverything, reuseAfterOneChange };

void listFirstTime(benchmark::State &state, Run run)
{
    const QString indexPath = g_archive + QLatin1Char('/') + TranscriptSearchIndex::fileName;
    QDateTime changedAt(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    for (auto _ : state) {
        state.PauseTiming();
        if (run == Run::build)
            QFile::remove(indexPath);
        if (run == Run::reuseAfterOneChange && !setModificationTime(transcriptPath(0), changedAt = changedAt.addSecs(1))) {
            state.SkipWithError("could not change a transcript's date");
            return;
        }
        auto index = std::make_unique<TranscriptSearchIndex>(g_archive);
        state.ResumeTiming();
        const Result<QList<IndexedTranscript>> entries = index->transcripts(listing);
        if (!entries || entries->size() != transcriptCount) {
            state.SkipWithError("the listing did not index every transcript");
            return;
        }
        if (run == Run::reuseAndReadEverything) {
            qsizetype characters = 0;
            for (const IndexedTranscript &entry : *entries)
                characters += entry.transcript().body.size() + entry.normalizedSearchText().size();
            benchmark::DoNotOptimize(characters);
        }
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
}

void buildIndex(benchmark::State &state)
{
    listFirstTime(state, Run::build);
}

void reuseStoredIndex(benchmark::State &state)
{
    listFirstTime(state, Run::reuse);
}

void reuseAndReadEverything(benchmark::State &state)
{
    listFirstTime(state, Run::reuseAndReadEverything);
}

void reuseAfterOneChange(benchmark::State &state)
{
    listFirstTime(state, Run::reuseAfterOneChange);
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
    benchmark::RegisterBenchmark("reuse_and_read_every_document", reuseAndReadEverything)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("reuse_after_one_change", reuseAfterOneChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    return runAndCompare("transcript_store", "reuse_stored_index", "reuse of the stored index", "build_index", "build", goal,
                         {{"reuse_and_read_every_document", "reuse, then reading every document and search text"},
                          {"reuse_after_one_change", "reuse with one transcript changed, writing the index"}});
}
