// Snapshots a generated 10 MB chat log and 20 MB WebVTT and SubRip caption files, each read, hashed and
// parsed whole as when a transcript is saved. Ordinary lines and cues are mixed with the kinds that once cost
// time quadratic in their length: chat lines with many " to " and no message after a colon, and cue text
// full of "<" and "{\" that never close. Each snapshot must take under one second.

#include "BenchmarkRatio.h"
#include "RecordingBuilders.h"
#include "platform/FileContents.h"
#include "services/SourceArtifactParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr double goalMilliseconds = 1000;
constexpr auto goalText = "< 1000 ms each";
constexpr qsizetype megabyte = 1024 * 1024;

QByteArray chatLog(qsizetype size)
{
    QByteArray log;
    for (int line = 0; log.size() < size; ++line) {
        const QByteArray time = QString::asprintf("%02d:%02d", line / 60 % 60, line % 60).toLatin1();
        if (line % 100 == 99) {
            log += time + " Ana" + QByteArray(" to Bo").repeated(20'000) + "\n";
            log += time + " Ana" + QByteArray(" to Bo").repeated(20'000) + ":\n";
        } else {
            log += "[" + time + "] From Ana to Everyone: see the notes for item " + QByteArray::number(line) + "\n";
        }
    }
    return log;
}

QByteArray captions(qsizetype size, bool webVTT)
{
    QByteArray file = webVTT ? "WEBVTT\n\n" : "";
    for (int cue = 0; file.size() < size; ++cue) {
        const int seconds = cue % 3600;
        const QByteArray start = QString::asprintf(webVTT ? "%02d:%02d:%02d.000" : "%02d:%02d:%02d,000", seconds / 3600,
                                                   seconds / 60 % 60, seconds % 60)
                                     .toLatin1();
        const QByteArray end = QString::asprintf(webVTT ? "%02d:%02d:%02d.500" : "%02d:%02d:%02d,500", seconds / 3600,
                                                 seconds / 60 % 60, seconds % 60)
                                   .toLatin1();
        file += QByteArray::number(cue + 1) + "\n" + start + " --> " + end + "\n";
        if (cue % 2000 == 1999)
            file += QByteArray("<b {\\a ").repeated(200'000) + "\n\n";
        else
            file += "<v Ana>We agreed to ship the <i>second</i> draft &amp; review it on Friday.\n\n";
    }
    return file;
}

void snapshot(benchmark::State &state, const RecordingAsset &asset, const QString &folder, qsizetype expectedEntries)
{
    for (auto _ : state) {
        const SourceArtifact artifact =
            SourceArtifactParser().snapshot(asset, folder, QDateTime::currentDateTimeUtc());
        if (artifact.parseError || artifact.entries.size() < expectedEntries) {
            const QString reason = artifact.parseError.value_or(QStringLiteral("only %1 entries").arg(artifact.entries.size()));
            state.SkipWithError(reason.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(artifact);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    const QString chatPath = scratch.filePath(QStringLiteral("Chat.txt"));
    const QString vttPath = scratch.filePath(QStringLiteral("Call.vtt"));
    const QString srtPath = scratch.filePath(QStringLiteral("Call.srt"));
    if (!scratch.isValid() || !writeFileAtomically(chatPath, chatLog(10 * megabyte))
        || !writeFileAtomically(vttPath, captions(20 * megabyte, true))
        || !writeFileAtomically(srtPath, captions(20 * megabyte, false)))
        return reportFailure("supporting_files", "the files could not be written", goalText);

    const struct {
        const char *name;
        RecordingAsset asset;
        qsizetype entries;
    } files[] = {
        {"chat_10MB", assetAt(chatPath, RecordingAssetKind::chatText), 3'000},
        {"webvtt_20MB", assetAt(vttPath, RecordingAssetKind::captions), 20'000},
        {"subrip_20MB", assetAt(srtPath, RecordingAssetKind::captions), 20'000},
    };
    for (const auto &file : files) {
        benchmark::RegisterBenchmark(file.name, snapshot, file.asset, scratch.path(), file.entries)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);

    double slowest = 0;
    for (const auto &file : files) {
        const auto time = reporter.milliseconds.find(file.name);
        if (reporter.failed || time == reporter.milliseconds.end())
            return reportFailure("supporting_files", "a file could not be snapshotted", goalText);
        std::printf("%s: %.0f ms\n", file.name, time->second);
        slowest = std::max(slowest, time->second);
    }
    std::printf("supporting_files: slowest %.0f ms (goal: %s)\n", slowest, goalText);
    return slowest < goalMilliseconds ? 0 : 1;
}
