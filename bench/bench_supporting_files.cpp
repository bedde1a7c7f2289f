// Snapshots a generated 10 MB chat log and 20 MB WebVTT and SubRip caption files, each read, hashed and
// parsed whole as when a transcript is saved. Ordinary lines and cues are mixed with the kinds that once cost
// time quadratic in their length: chat lines with many " to " and no message after a colon, and cue text
// full of "<" and "{\" that never close. Each snapshot must take under one second.
//
// Then a 50 MB file of each shape a long meeting's supporting file comes in (meeting WebVTT with voices, SubRip
// with names, WebVTT without empty lines between its cues, a text file in the transcript body format, a chat log)
// is parsed, promoted to a transcript, and that transcript exported as an HTML page, as Markdown and as plain
// text, each step measured for its time and its peak memory beyond what the process held before it: promotion
// and every export must each take at most three times the file's parse, and none may need more than six times
// the file's size.

#include "BenchmarkRatio.h"
#include "ProcessMemory.h"
#include "RecordingBuilders.h"
#include "platform/FileContents.h"
#include "services/ExistingTranscriptImporter.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptExporter.h"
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
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double goalMilliseconds = 1000;
constexpr double goalTimesTheParse = 3;
constexpr double goalTimesTheFile = 6;
constexpr auto goalText = "snapshots < 1000 ms each; for each large file, promotion and every export <= 3x the parse, peak memory <= 6x the file";
constexpr qsizetype megabyte = 1024 * 1024;
constexpr qsizetype largeFileSize = 50 * megabyte;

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

// Runs one step of a large file per iteration, timed, and keeps its peak memory beyond the process before it.
// `step` says why it failed, or nothing.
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

// The shapes a long meeting's supporting file comes in, each about 50 MB of ordinary lines: they take different
// ways through the readers.
QByteArray meetingWebVTT(qsizetype size)
{
    return captions(size, true, false);
}

QByteArray namedSubRip(qsizetype size)
{
    QByteArray file;
    for (int cue = 0; file.size() < size; ++cue) {
        const int seconds = cue % 3600;
        file += QByteArray::number(cue + 1) + "\n"
            + QString::asprintf("%02d:%02d:%02d,000 --> %02d:%02d:%02d,500\n", seconds / 3600, seconds / 60 % 60,
                                seconds % 60, seconds / 3600, seconds / 60 % 60, seconds % 60)
                  .toLatin1()
            + (cue % 2 ? "Bo Lindqvist: " : "Ana Lopez: ") + "We agreed to ship the second draft and review it on Friday.\n\n";
    }
    return file;
}

// Cues one under the other with no empty line between, their timings carrying cue settings.
QByteArray blankLinelessWebVTT(qsizetype size)
{
    QByteArray file = "WEBVTT\n\n";
    for (int cue = 0; file.size() < size; ++cue) {
        const int seconds = cue % 3600;
        file += QString::asprintf("%02d:%02d:%02d.000 --> %02d:%02d:%02d.500 align:start position:10%%\n", seconds / 3600,
                                  seconds / 60 % 60, seconds % 60, seconds / 3600, seconds / 60 % 60, seconds % 60)
                    .toLatin1()
            + "We agreed to ship the second draft\nand review it on Friday.\n";
    }
    return file;
}

// The application's own text export: timed turns with their speakers, and a section now and then.
QByteArray bodyFormatText(qsizetype size)
{
    QByteArray file;
    for (int turn = 0; file.size() < size; ++turn) {
        if (turn % 500 == 0)
            file += "## Part " + QByteArray::number(turn / 500 + 1) + "\n\n";
        file += QString::asprintf("[%02d:%02d] ", turn / 60, turn % 60).toLatin1() + (turn % 2 ? "Bo Lindqvist" : "Ana Lopez")
            + "\nWe agreed to ship the second draft and review it on Friday.\nThen we went on.\n\n";
    }
    return file;
}

// Messages under their sender's line, as meeting tools save them, and one-line messages with 12-hour times.
QByteArray chatLogOfMessages(qsizetype size)
{
    QByteArray log;
    for (int line = 0; log.size() < size; ++line) {
        const int seconds = line % 86400;
        const QByteArray time =
            QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60).toLatin1();
        if (line % 2)
            log += time + " From Ana Lopez to Everyone:\n\tSee the notes for item " + QByteArray::number(line)
                + "\n\t10:00 intro, then the demo\n";
        else
            log += "[" + QByteArray::number(seconds / 3600 % 12 + 1) + ":" + time.mid(3, 2) + " PM] Bo Lindqvist: agreed\n";
    }
    return log;
}

// One large file: its parse, the transcript it becomes and that transcript's three exports. A chat file is
// never offered for promotion; its transcript is written from its entries by the promotion's own turn writer,
// as it would be were it offered.
struct LargeFile {
    std::string name;
    QString folder;
    MeetingRecording recording;
    ExistingTranscriptImporter importer;
    // The file as discovery lists it, without its entries, which promotion reads again.
    std::optional<SourceArtifact> candidate;
    std::optional<TranscriptDocument> promoted;
    TranscriptStore store;

    LargeFile(std::string name, const QString &folder, const QString &path, RecordingAssetKind kind)
        : name(std::move(name))
        , folder(folder)
        , recording(recordingIn(folder, {assetAt(path, kind)}))
        , store(folder + QStringLiteral("/Archive"))
    {
    }

    bool isChat() const { return recording.assets.first().kind == RecordingAssetKind::chatText; }

    void discover()
    {
        const QList<SourceArtifact> candidates = importer.discoverCandidates(recording);
        if (candidates.size() == 1) {
            candidate = candidates.first();
            candidate->entries.clear();
        }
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
        promoted.reset();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (isChat()) {
            // As promotion does with a text file: the body takes the bytes over, and lets them go once it no longer
            // needs them.
            QByteArray bytes = readFileContents(recording.assets.first().path).value_or(QByteArray());
            const SourceArtifact artifact = SourceArtifactParser().snapshot(recording.assets.first(), folder, now, bytes);
            if (artifact.parseError)
                return *artifact.parseError;
            promoted = TranscriptDocument::fresh(recording,
                                                 ExistingTranscriptImporter::authoritativeBody(
                                                     artifact.entries, TranscriptImportProvenance::SourceType::text, std::move(bytes)),
                                                 now);
            return {};
        }
        if (!candidate)
            return QStringLiteral("the file is no candidate");
        Result<TranscriptDocument> document = importer.makeTranscript(*candidate, recording, now);
        if (!document)
            return document.error().message;
        promoted = std::move(*document);
        return {};
    }

    QString exported(TranscriptExportFormat format) const
    {
        if (!promoted)
            return QStringLiteral("nothing was promoted");
        const VoidResult written =
            store.exporter().exportFile(*promoted, format, folder + QStringLiteral("/Export.") + fileExtension(format));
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

    const struct {
        const char *name;
        const char *fileName;
        RecordingAssetKind kind;
        QByteArray (*contents)(qsizetype);
    } shapes[] = {
        {"meeting_webvtt", "Captions.vtt", RecordingAssetKind::captions, meetingWebVTT},
        {"named_subrip", "Captions.srt", RecordingAssetKind::captions, namedSubRip},
        {"gapless_webvtt", "Captions.vtt", RecordingAssetKind::captions, blankLinelessWebVTT},
        {"body_format_text", "Transcript.txt", RecordingAssetKind::transcript, bodyFormatText},
        {"chat_log", "Meeting chat.txt", RecordingAssetKind::chatText, chatLogOfMessages},
    };
    std::vector<std::unique_ptr<LargeFile>> largeFiles;
    std::map<std::string, qsizetype> fileSizes;
    std::vector<std::pair<std::string, std::string>> stepsAndParses;
    for (const auto &shape : shapes) {
        const QString folder = scratch.filePath(QString::fromLatin1(shape.name));
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(shape.fileName);
        const QByteArray contents = shape.contents(largeFileSize);
        if (!writeFileAtomically(path, contents))
            return reportFailure("supporting_files", "the files could not be written", goalText);
        LargeFile *large = largeFiles.emplace_back(std::make_unique<LargeFile>(shape.name, folder, path, shape.kind)).get();
        if (!large->isChat())
            large->discover();
        const std::string prefix = std::string(shape.name) + "_50MB_";
        const std::pair<std::string, std::function<QString()>> steps[] = {
            {prefix + "parse", [large] { return large->parse(); }},
            {prefix + "promotion", [large] { return large->promote(); }},
            {prefix + "html_export", [large] { return large->exported(TranscriptExportFormat::html); }},
            {prefix + "markdown_export", [large] { return large->exported(TranscriptExportFormat::markdown); }},
            {prefix + "text_export", [large] { return large->exported(TranscriptExportFormat::text); }},
        };
        for (const auto &[name, step] : steps) {
            fileSizes[name] = contents.size();
            stepsAndParses.emplace_back(name, prefix + "parse");
            benchmark::RegisterBenchmark(name.c_str(), measured, name, step)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(2);
        }
        // Lets the transcript go once its exports are measured, so that only one large transcript stands in memory
        // at a time.
        benchmark::RegisterBenchmark((prefix + "release").c_str(), [large](benchmark::State &state) {
            for (auto _ : state)
                large->promoted.reset();
        })->Iterations(1);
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
    for (const auto &[name, parseName] : stepsAndParses) {
        const auto time = reporter.milliseconds.find(name);
        const auto parse = reporter.milliseconds.find(parseName);
        if (parse == reporter.milliseconds.end() || time == reporter.milliseconds.end())
            return reportFailure("supporting_files", "a large file could not be measured", goalText);
        const double timesTheParse = time->second / parse->second;
        const double timesTheFile = g_peakKilobytes[name] * 1024.0 / double(fileSizes[name]);
        std::printf("%s: %.0f ms (%.1fx the parse), peak memory %.0f MB (%.1fx the file)\n", name.c_str(), time->second,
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
