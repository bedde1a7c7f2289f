// Times the first listing of the transcript search index in a run over 1,000 generated transcripts of
// about 60 KB each: once with no stored index (every file is decoded and the index written) and once in a
// later run that finds the stored index and reuses every entry, against the least such a run must do: read
// the index file's bytes and each transcript file's date. The reuse also has its peak memory measured against
// the index file's size. A reused entry is decoded on first use, so two more runs show what the listing
// leaves for later: one that then reads every document and search text, as the first count or search of a run
// does, and one that finds a single file changed and so writes the index again.

#include "BenchmarkRatio.h"
#include "GeneratedTranscripts.h"
#include "ProcessMemory.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptSearchIndex.h"
#include "services/TranscriptStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include <malloc.h>

namespace {

constexpr int transcriptCount = 1000;
constexpr double buildGoal = 10.0;
constexpr double readGoal = 4.0;
constexpr double memoryGoal = 1.5;
constexpr auto goalText = ">= 10x faster than the build, <= 4x the read, peak memory <= 1.5x the index file";

QString g_archive;
// The largest peak memory of a reuse, above what the process held before it.
long g_reusePeakKilobytes = -1;

QString transcriptPath(int number)
{
    return g_archive + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(number, 64, 16, QLatin1Char('0'));
}

QString indexPath()
{
    return g_archive + QLatin1Char('/') + TranscriptSearchIndex::fileName;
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
    return TranscriptStore(g_archive).archive().storedTranscriptURLs();
}

enum class Run { build, reuse, reuseAndReadEverything, reuseAfterOneChange };

void listFirstTime(benchmark::State &state, Run run)
{
    QDateTime changedAt(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    for (auto _ : state) {
        state.PauseTiming();
        if (run == Run::build)
            QFile::remove(indexPath());
        if (run == Run::reuseAfterOneChange && !setModificationTime(transcriptPath(0), changedAt = changedAt.addSecs(1))) {
            state.SkipWithError("could not change a transcript's date");
            return;
        }
        auto index = std::make_unique<TranscriptSearchIndex>(g_archive);
        // The heap gives back what earlier runs freed, so that the reuse's own memory counts.
        if (run == Run::reuse)
            malloc_trim(0);
        const bool peakReset = run == Run::reuse && resetPeakMemory();
        const long before = statusKilobytes("VmRSS");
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
        if (run == Run::reuse) {
            if (!peakReset || before < 0) {
                state.SkipWithError("the peak memory could not be measured");
                return;
            }
            g_reusePeakKilobytes = std::max(g_reusePeakKilobytes, statusKilobytes("VmHWM") - before);
        }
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

// Whether the index file's bytes are read into memory, as any reader of the whole file has them, or only
// streamed through one buffer of a megabyte, which pays for no fresh memory and so is the floor of reading.
enum class Reading { intoMemory, throughOneBuffer };

// What any reuse must do at least: read the index file's bytes, and examine each transcript file's date.
void readIndexAndDates(benchmark::State &state, Reading reading)
{
    // The paths come from the archive's listing, which is not timed.
    const Result<QStringList> listed = listing();
    if (!listed || listed->size() != transcriptCount) {
        state.SkipWithError("the archive could not be listed");
        return;
    }
    QByteArray chunk(1024 * 1024, '\0');
    for (auto _ : state) {
        qint64 read = 0;
        if (reading == Reading::intoMemory) {
            const Result<QByteArray> index = readFileContents(indexPath());
            read = index ? index->size() : 0;
            benchmark::DoNotOptimize(index);
        } else if (QFile index(indexPath()); index.open(QIODevice::ReadOnly)) {
            for (qint64 got = 0; (got = index.read(chunk.data(), chunk.size())) > 0;)
                read += got;
            benchmark::DoNotOptimize(chunk.constData());
        }
        bool dated = true;
        for (const QString &path : *listed)
            dated &= fileModificationDate(path).has_value();
        if (read != QFileInfo(indexPath()).size() || read == 0 || !dated) {
            state.SkipWithError("the index file or a transcript's date could not be read");
            return;
        }
    }
}

void readIndexIntoMemory(benchmark::State &state)
{
    readIndexAndDates(state, Reading::intoMemory);
}

void streamIndex(benchmark::State &state)
{
    readIndexAndDates(state, Reading::throughOneBuffer);
}

int failure(const char *reason)
{
    std::fflush(stdout);
    std::printf("transcript_store: failed, %s (goal: %s)\n", reason, goalText);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid() || !generateArchive(scratch.path()))
        return failure("could not generate the archive");

    // The build runs first, so the others find the index file it wrote.
    benchmark::RegisterBenchmark("build_index", buildIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("reuse_stored_index", reuseStoredIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("read_index_and_dates", readIndexIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("stream_index_and_dates", streamIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("reuse_and_read_every_document", reuseAndReadEverything)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("reuse_after_one_change", reuseAfterOneChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto time = [&reporter](const char *name) {
        const auto found = reporter.milliseconds.find(name);
        return found == reporter.milliseconds.end() ? -1.0 : found->second;
    };
    const double build = time("build_index");
    const double reuse = time("reuse_stored_index");
    const double read = time("read_index_and_dates");
    const qint64 indexBytes = QFileInfo(indexPath()).size();
    if (reporter.failed || build <= 0 || reuse <= 0 || read <= 0 || g_reusePeakKilobytes < 0 || indexBytes <= 0)
        return failure("a benchmark did not run");

    const double buildRatio = build / reuse;
    const double readRatio = reuse / read;
    const double peakMegabytes = g_reusePeakKilobytes / 1024.0;
    const double indexMegabytes = indexBytes / (1024.0 * 1024.0);
    const double memoryRatio = peakMegabytes / indexMegabytes;
    std::printf("build: %.1f ms, reuse of the stored index: %.1f ms, reading the index file into memory and every date: "
                "%.1f ms\n",
                build, reuse, read);
    std::printf("peak memory of the reuse: %.1f MB above the process before it; index file: %.1f MB\n", peakMegabytes,
                indexMegabytes);
    std::printf("not a goal: streaming the index file through one buffer, without holding it, and every date: %.1f ms "
                "(the reuse is %.1fx that)\n",
                time("stream_index_and_dates"), reuse / time("stream_index_and_dates"));
    std::printf("reuse, then reading every document and search text: %.1f ms; reuse with one transcript changed, "
                "writing the index: %.1f ms\n",
                time("reuse_and_read_every_document"), time("reuse_after_one_change"));
    std::fflush(stdout);
    std::printf("transcript_store: %.1fx faster than the build, %.2fx the read, peak memory %.2fx the index file "
                "(goal: %s)\n",
                buildRatio, readRatio, memoryRatio, goalText);
    return buildRatio >= buildGoal && readRatio <= readGoal && memoryRatio <= memoryGoal ? 0 : 1;
}
