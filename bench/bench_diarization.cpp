// Diarizes a 30-minute meeting of two generated voices on one core: the engine alone (from its model folder
// to the segments) and the whole service call (decoding included), against the length of the audio. Also
// prints the error rate against the known turns, and the peak memory beyond the decoded samples of a call on
// two hours of it (the meeting four times over).

#include "BenchmarkRatio.h"
#include "DiarizationScoring.h"
#include "GeneratedConversation.h"
#include "ProcessMemory.h"
#include "platform/AudioDecoder.h"
#include "services/LocalDiarizationService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <malloc.h>
#include <sched.h>

namespace {

constexpr double audioSeconds = 1800;
constexpr int longRecordingRepeats = 4;
constexpr double engineGoal = 300;
constexpr double callGoal = 100;
constexpr double memoryGoalMegabytes = 200;
constexpr auto goalText = "engine >= 300x and whole call >= 100x real time on one core for 30 minutes, < 200 MB "
                          "beyond the samples for 2 hours";

QString g_wave;
QString g_longWave;
QString g_models;
std::vector<float> g_samples;

void engineAlone(benchmark::State &state)
{
    for (auto _ : state) {
        const Result<std::vector<DiarizationEngineSegment>> segments =
            LocalDiarizationService::runLocalEngine(g_samples, g_models, {});
        if (!segments) {
            state.SkipWithError(segments.error().message.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(segments);
    }
}

void wholeCall(benchmark::State &state)
{
    const LocalDiarizationService service(g_models);
    for (auto _ : state) {
        const Result<std::vector<DiarizedSpeakerSegment>> segments = service.diarize(g_wave, std::nullopt, {});
        if (!segments) {
            state.SkipWithError(segments.error().message.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(segments);
    }
}

int failure(const char *reason)
{
    return reportFailure("diarization", reason, goalText);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    // One core: the figures are what a single busy core of the user's computer gives.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return failure("could not keep to one core");

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid())
        return failure("no temporary folder");
    g_wave = scratch.filePath(QStringLiteral("meeting.wav"));
    g_longWave = scratch.filePath(QStringLiteral("long-meeting.wav"));
    g_models = scratch.filePath(QStringLiteral("DiarizationModels"));
    const Result<GeneratedConversation> generated = speakTwoVoices(audioSeconds, g_wave);
    if (!generated)
        return failure(qPrintable(generated.error().message));
    const SpokenConversation &conversation = generated->spoken;
    std::printf("audio: %.1f s of two voices in %d turns\n", conversation.durationSeconds, int(conversation.turns.size()));
    const QStringList repeated(longRecordingRepeats, g_wave);
    QProcess sox;
    sox.start(QStringLiteral("sox"), repeated + QStringList{g_longWave});
    if (!sox.waitForFinished(600000) || sox.exitStatus() != QProcess::NormalExit || sox.exitCode() != 0)
        return failure("sox could not make the long recording");

    // The call on the long recording, measured for memory; it also writes the model folder. The heap's free
    // pages (speaking the conversation leaves some) go back to the system first: the call would reuse them
    // without growing, and its measured growth would understate what it takes.
    malloc_trim(0);
    const bool peakReset = resetPeakMemory();
    const long before = statusKilobytes("VmRSS");
    const Result<std::vector<DiarizedSpeakerSegment>> longSegments =
        LocalDiarizationService(g_models).diarize(g_longWave, std::nullopt, {});
    const long peak = statusKilobytes("VmHWM");
    if (!longSegments)
        return failure(qPrintable(longSegments.error().message));
    const double longSeconds = longRecordingRepeats * conversation.durationSeconds;
    const double samplesMegabytes = longSeconds * AudioDecoder::sampleRate * sizeof(float) / (1024 * 1024);
    const double beyondMegabytes = double(peak - before) / 1024 - samplesMegabytes;
    std::printf("peak memory of the call on %.0f s: %.1f MB above the %.1f MB before it, %.1f MB of them decoded "
                "samples%s\n",
                longSeconds, double(peak - before) / 1024, double(before) / 1024, samplesMegabytes,
                peakReset ? "" : " (peak could not be reset: an upper bound)");

    const Result<std::vector<DiarizedSpeakerSegment>> segments =
        LocalDiarizationService(g_models).diarize(g_wave, std::nullopt, {});
    if (!segments)
        return failure(qPrintable(segments.error().message));
    const DiarizationScore score = scoreDiarization(conversation.turns, speakerSpans(*segments), 0.25);
    std::printf("%s\n", qPrintable(score.summary()));

    Result<std::vector<float>> samples = AudioDecoder::decode(g_wave, std::nullopt);
    if (!samples)
        return failure(qPrintable(samples.error().message));
    g_samples = std::move(*samples);

    benchmark::RegisterBenchmark("engine_alone", engineAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("whole_call", wholeCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto engine = reporter.milliseconds.find("engine_alone");
    const auto call = reporter.milliseconds.find("whole_call");
    if (reporter.failed || engine == reporter.milliseconds.end() || call == reporter.milliseconds.end())
        return failure("a benchmark did not run");

    const double engineRatio = conversation.durationSeconds * 1000 / engine->second;
    const double callRatio = conversation.durationSeconds * 1000 / call->second;
    std::printf("engine: %.1f ms, whole call: %.1f ms for %.0f s of audio\n", engine->second, call->second,
                conversation.durationSeconds);
    std::fflush(stdout);
    std::printf("diarization: engine %.0fx, whole call %.0fx real time on %.0f minutes, %.1f MB beyond the samples on "
                "%.0f hours, error rate %.2f%% (goal: %s)\n",
                engineRatio, callRatio, conversation.durationSeconds / 60, beyondMegabytes, longSeconds / 3600,
                score.errorRate * 100, goalText);
    return engineRatio >= engineGoal && callRatio >= callGoal && beyondMegabytes < memoryGoalMegabytes ? 0 : 1;
}
