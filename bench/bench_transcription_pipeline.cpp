// Transcribes a ten-minute recording of two voices (m4a) through the whole manual run of the controllers, with
// a whisper stand-in that answers at once with a transcript of the conversation: conversion to 16 kHz WAVE,
// diarization, the speaker turns written, the transcript saved and published. What the pipeline adds around
// the tool must stay small beside any real model: the run is compared with the length of the audio. Also
// prints the run's peak memory beyond the decoded samples that diarization holds.

#include "BenchmarkRatio.h"
#include "GeneratedConversation.h"
#include "MediaFixtures.h"
#include "ProcessMemory.h"
#include "TestEnvironment.h"
#include "WorkspaceFixture.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceControllers.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr double audioSeconds = 600;
constexpr double speedGoal = 50;
constexpr double memoryGoalMegabytes = 200;
constexpr auto goalText = ">= 50x real time, < 200 MB beyond the decoded samples";

WorkspaceControllers *g_controllers = nullptr;

// The tool's JSON output for the conversation: one segment per turn, with the turn's times and sentences.
QByteArray transcriptJson(const GeneratedConversation &conversation)
{
    QJsonArray segments;
    for (std::size_t turn = 0; turn < conversation.spoken.turns.size(); ++turn) {
        const SpeakerSpan &span = conversation.spoken.turns[turn];
        const QString text = QLatin1Char(' ') + conversation.script.turns[turn].sentences.join(QLatin1Char(' '));
        segments.append(QJsonObject{
            {QStringLiteral("offsets"), QJsonObject{{QStringLiteral("from"), qint64(span.startSeconds * 1000)},
                                                    {QStringLiteral("to"), qint64(span.endSeconds * 1000)}}},
            {QStringLiteral("text"), text},
        });
    }
    const QJsonObject output{
        {QStringLiteral("params"), QJsonObject{{QStringLiteral("translate"), false}}},
        {QStringLiteral("result"), QJsonObject{{QStringLiteral("language"), QStringLiteral("en")}}},
        {QStringLiteral("transcription"), segments},
    };
    return QJsonDocument(output).toJson();
}

// One manual run of the open recording, to its end; whether it saved its transcript.
bool transcribeOnce()
{
    QEventLoop loop;
    QObject::connect(&g_controllers->transcription(), &TranscriptionController::isTranscribingChanged, &loop, [&] {
        if (!g_controllers->transcription().isTranscribing())
            loop.quit();
    });
    g_controllers->transcription().transcribe();
    if (g_controllers->transcription().isTranscribing())
        loop.exec();
    return g_controllers->statusAlerts().statusText() == QStringLiteral("Transcript saved locally");
}

void manualRun(benchmark::State &state)
{
    for (auto _ : state) {
        if (!transcribeOnce()) {
            state.SkipWithError(qPrintable(
                g_controllers->statusAlerts().errorMessage().value_or(g_controllers->statusAlerts().statusText())));
            return;
        }
    }
}

int failure(const char *reason)
{
    return reportFailure("transcription_pipeline", reason, goalText);
}

} // namespace

int main(int argc, char *argv[])
{
    // As in the tests: nothing here may reach the user's own settings or data.
    const QTemporaryDir &scratch = prepareTestEnvironment();
    if (!scratch.isValid())
        return failure("no temporary folder");

    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    const QString wave = scratch.filePath(QStringLiteral("conversation.wav"));
    const Result<GeneratedConversation> conversation = speakTwoVoices(audioSeconds, wave);
    if (!conversation)
        return failure(qPrintable(conversation.error().message));
    const QString meeting = scratch.filePath(QStringLiteral("Meetings/Planning"));
    const QString media = meeting + QStringLiteral("/Planning.m4a");
    encodeMedia(wave, media,
                {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k")});
    if (QFileInfo(media).size() == 0)
        return failure("the recording could not be encoded");
    const QString transcript = scratch.filePath(QStringLiteral("transcript.json"));
    if (QFile file(transcript); !file.open(QIODevice::WriteOnly) || file.write(transcriptJson(*conversation)) < 0)
        return failure("the tool's transcript could not be written");
    qputenv("WHISPER_STAND_IN_TRANSCRIPT", QFile::encodeName(transcript));
    std::printf("audio: %.1f s of two voices in %d turns\n", conversation->spoken.durationSeconds,
                int(conversation->spoken.turns.size()));

    auto fixture = std::make_unique<WorkspaceFixture>();
    fixture->whisper.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    fixture->whisper.writeModel(QDir(fixture->whisper.modelsFolder()).filePath(fileName(WhisperModel::fastEnglish)));
    std::unique_ptr<WorkspaceControllers> controllers = fixture->makeControllers();
    g_controllers = controllers.get();
    {
        QEventLoop loop;
        QObject::connect(&g_controllers->recordings(), &RecordingsController::isImportingChanged, &loop, [&] {
            if (!g_controllers->recordings().isImporting())
                loop.quit();
        });
        g_controllers->recordingImport().importFolderInBackground(QFileInfo(meeting).absolutePath());
        loop.exec();
    }
    if (!g_controllers->recordings().recording())
        return failure("the meeting did not open");

    // The first run, measured for memory; it also writes the diarization engine's model folder.
    const bool peakReset = resetPeakMemory();
    const long before = statusKilobytes("VmRSS");
    const bool saved = transcribeOnce();
    const long peak = statusKilobytes("VmHWM");
    if (!saved)
        return failure(qPrintable(
            g_controllers->statusAlerts().errorMessage().value_or(g_controllers->statusAlerts().statusText())));
    const QString body = g_controllers->shownTranscript().transcript()->body;
    std::printf("transcript: %lld turns, %lld characters\n",
                static_cast<long long>(body.count(QStringLiteral("\n\n")) + 1), static_cast<long long>(body.size()));
    const double samplesMegabytes = conversation->spoken.durationSeconds * 16000 * sizeof(float) / (1024 * 1024);
    const double beyondMegabytes = double(peak - before) / 1024 - samplesMegabytes;
    std::printf("peak memory of the run: %.1f MB above the %.1f MB before it, %.1f MB of them decoded samples%s\n",
                double(peak - before) / 1024, double(before) / 1024, samplesMegabytes,
                peakReset ? "" : " (peak could not be reset: an upper bound)");

    benchmark::RegisterBenchmark("manual_run", manualRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto run = reporter.milliseconds.find("manual_run");
    if (reporter.failed || run == reporter.milliseconds.end())
        return failure("the benchmark did not run");

    const double speed = conversation->spoken.durationSeconds * 1000 / run->second;
    std::printf("manual run: %.1f ms for %.0f s of audio\n", run->second, conversation->spoken.durationSeconds);
    std::fflush(stdout);
    std::printf("transcription_pipeline: %.0fx real time, %.1f MB beyond the decoded samples (goal: %s)\n", speed,
                beyondMegabytes, goalText);
    return speed >= speedGoal && beyondMegabytes < memoryGoalMegabytes ? 0 : 1;
}
