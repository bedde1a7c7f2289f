// Snapshots a generated 10 MB chat log and 20 MB WebVTT and SubRip caption files, each read, hashed and
// parsed whole as when a transcript is saved. Ordinary lines and cues are mixed with the kinds that once cost
// time quadratic in their length: chat lines with many " to " and no message after a colon, and cue text
// full of "<" and "{\" that never close. Each snapshot must take under one second.
//
// Then a 50 MB WebVTT file of ordinary cues is parsed, promoted to a transcript and that transcript exported as
// an HTML page, each measured for its time and its peak memory beyond what the process held before it: the
// promotion and the export must each take at most three times the parse, and neither may need more than six
// times the file's size.

#include "BenchmarkRatio.h"
#include "ProcessMemory.h"
#include "RecordingBuilders.h"
#include "platform/FileContents.h"
#include "services/ExistingTranscriptImporter.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr double goalMilliseconds = 1000;
constexpr double goalTimesTheParse = 3;
constexpr double goalTimesTheFile = 6;
constexpr auto goalText = "snapshots < 1000 ms each; promotion and HTML export <= 3x the parse, peak memory <= 6x the file";
constexpr qsizetype megabyte = 1024 * 1024;
constexpr qsizetype largeCaptionSize = 50 * megabyte;

// The largest peak memory of each large-file step, above what the process held before it.
std::map<std::string, long> g_peakKilobytes;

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

QByteArray captions(qsizetype size, bool webVTT, bool withSlowCues = true)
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
        if (withSlowCues && cue % 2000 == 1999)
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

// Runs one step of the large file per iteration, timed, and keeps its peak memory beyond the process before
// it. `step` says why it failed, or nothing.
void measured(benchmark::State &state, const std::string &name, const std::function<QString()> &step)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The heap gives back what earlier runs freed, so that the step's own memory counts.
        malloc_trim(0);
        const bool peakReset = resetPeakMemory();
        const long before = statusKilobytes("VmRSS");
        state.ResumeTiming();
        const QString failure = step();
        state.PauseTiming();
        if (!failure.isEmpty() || !peakReset || before < 0) {
            state.SkipWithError(failure.isEmpty() ? "the peak memory could not be measured" : failure.toUtf8().constData());
            return;
        }
        g_peakKilobytes[name] = std::max(g_peakKilobytes[name], statusKilobytes("VmHWM") - before);
        state.ResumeTiming();
    }
}

// The parse of the large caption file, its promotion to a transcript and the transcript's HTML page.
struct LargeCaptionSteps {
    QString folder;
    MeetingRecording recording;
    ExistingTranscriptImporter importer;
    SourceArtifact candidate;
    TranscriptDocument promoted;
    TranscriptStore store;

    LargeCaptionSteps(const QString &folder, const QString &captionPath)
        : folder(folder)
        , recording(recordingIn(folder, {assetAt(captionPath, RecordingAssetKind::captions)}))
        , store(folder + QStringLiteral("/Archive"))
    {
    }

    QString parse() const
    {
        const SourceArtifact artifact =
            SourceArtifactParser().snapshot(recording.assets.first(), folder, QDateTime::currentDateTimeUtc());
        benchmark::DoNotOptimize(artifact);
        return artifact.parseError.value_or(QString());
    }

    QString promote()
    {
        Result<TranscriptDocument> document = importer.makeTranscript(candidate, recording, QDateTime::currentDateTimeUtc());
        if (!document)
            return document.error().message;
        // Kept for the export that follows.
        promoted = std::move(*document);
        return {};
    }

    QString exportHTML() const
    {
        const VoidResult written = store.exporter().exportHTML(promoted, folder + QStringLiteral("/Export.html"));
        return written ? QString() : written.error().message;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    const QString chatPath = scratch.filePath(QStringLiteral("Chat.txt"));
    const QString vttPath = scratch.filePath(QStringLiteral("Call.vtt"));
    const QString srtPath = scratch.filePath(QStringLiteral("Call.srt"));
    const QString largeFolder = scratch.filePath(QStringLiteral("Long meeting"));
    const QString largePath = largeFolder + QStringLiteral("/Captions.vtt");
    if (!scratch.isValid() || !writeFileAtomically(chatPath, chatLog(10 * megabyte))
        || !writeFileAtomically(vttPath, captions(20 * megabyte, true))
        || !writeFileAtomically(srtPath, captions(20 * megabyte, false))
        || !writeFileAtomically(largePath, captions(largeCaptionSize, true, false)))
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

    LargeCaptionSteps large(largeFolder, largePath);
    const QList<SourceArtifact> candidates = large.importer.discoverCandidates(large.recording);
    if (candidates.size() != 1 || candidates.first().parseError)
        return reportFailure("supporting_files", "the large caption file is no candidate", goalText);
    large.candidate = candidates.first();
    if (const QString failure = large.promote(); !failure.isEmpty())
        return reportFailure("supporting_files", failure.toUtf8().constData(), goalText);
    const std::pair<const char *, std::function<QString()>> steps[] = {
        {"webvtt_50MB_parse", [&] { return large.parse(); }},
        {"webvtt_50MB_promotion", [&] { return large.promote(); }},
        {"webvtt_50MB_html_export", [&] { return large.exportHTML(); }},
    };
    for (const auto &[name, step] : steps) {
        benchmark::RegisterBenchmark(name, measured, std::string(name), step)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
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
    double largestTimesTheParse = 0;
    double largestTimesTheFile = 0;
    const auto parse = reporter.milliseconds.find(steps[0].first);
    for (const auto &[name, step] : steps) {
        const auto time = reporter.milliseconds.find(name);
        if (parse == reporter.milliseconds.end() || time == reporter.milliseconds.end())
            return reportFailure("supporting_files", "the large caption file could not be measured", goalText);
        const double timesTheParse = time->second / parse->second;
        const double timesTheFile = g_peakKilobytes[name] * 1024.0 / double(largeCaptionSize);
        std::printf("%s: %.0f ms (%.1fx the parse), peak memory %.0f MB (%.1fx the file)\n", name, time->second,
                    timesTheParse, g_peakKilobytes[name] / 1024.0, timesTheFile);
        largestTimesTheParse = std::max(largestTimesTheParse, timesTheParse);
        largestTimesTheFile = std::max(largestTimesTheFile, timesTheFile);
    }
    std::printf("supporting_files: slowest snapshot %.0f ms, at most %.1fx the parse, peak memory at most %.1fx the "
                "file (goal: %s)\n",
                slowest, largestTimesTheParse, largestTimesTheFile, goalText);
    return slowest < goalMilliseconds && largestTimesTheParse <= goalTimesTheParse
            && largestTimesTheFile <= goalTimesTheFile
        ? 0
        : 1;
}
