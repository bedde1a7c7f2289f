// Calibrates the diarization engine's cut distance on the calibration conversations kept in
// scripts/diarization-calibration/: speaks each with espeak-ng, diarizes it at a range of cut distances and
// prints the error rates, the chosen distance last. Run through scripts/calibrate-diarization.
//
//   calibrate_diarization plan SET.json      writes a fresh calibration set (fixed seeds)
//   calibrate_diarization sweep SET.json     measures the set

#include "AudioDecoder.h"
#include "DiarizationEngine.h"
#include "DiarizationScoring.h"
#include "JsonReader.h"
#include "FileContents.h"
#include "SyntheticConversation.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

struct PlannedSet {
    QStringList voices;
    quint32 seed;
};

int plan(const QString &path)
{
    const std::vector<PlannedSet> sets{
        {{QStringLiteral("en-us")}, 101},
        {{QStringLiteral("en-gb-scotland+m7")}, 102},
        {{QStringLiteral("en+f4")}, 103},
        {{QStringLiteral("en-us"), QStringLiteral("en-us+f3")}, 201},
        {{QStringLiteral("en+m3"), QStringLiteral("en+f4")}, 202},
        {{QStringLiteral("en-029+f2"), QStringLiteral("en-us-nyc+m1")}, 203},
        {{QStringLiteral("en-us"), QStringLiteral("en-gb-scotland+m7")}, 204},
        {{QStringLiteral("en-us+f3"), QStringLiteral("en+f4")}, 205},
        {{QStringLiteral("en+m3"), QStringLiteral("en-us-nyc+m1")}, 206},
        {{QStringLiteral("en-us"), QStringLiteral("en+f4"), QStringLiteral("en-gb-scotland+m7")}, 301},
        {{QStringLiteral("en-us+f3"), QStringLiteral("en+m3"), QStringLiteral("en-029+f2")}, 302},
        {{QStringLiteral("en-us-nyc+m1"), QStringLiteral("en+f4"), QStringLiteral("en-us")}, 303},
        {{QStringLiteral("en-us"), QStringLiteral("en+f4"), QStringLiteral("en+m3"), QStringLiteral("en-029+f2")}, 401},
    };
    QJsonArray conversations;
    for (const PlannedSet &set : sets)
        conversations.append(planConversation(set.voices, qEnvironmentVariableIntValue("PLAN_SECONDS") ? qEnvironmentVariableIntValue("PLAN_SECONDS") : 60, set.seed + quint32(qEnvironmentVariableIntValue("SEED_OFFSET"))).toJson());
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("conversations"), conversations}}).toJson(QJsonDocument::Indented);
    if (!writeFileAtomically(path, json)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

int sweep(const QString &path)
{
    const Result<QByteArray> bytes = readFileContents(path);
    const Result<QJsonObject> object = bytes ? parseJsonObject(*bytes) : std::unexpected(bytes.error());
    if (!object) {
        std::fprintf(stderr, "%s\n", qPrintable(object.error().message));
        return 1;
    }
    QTemporaryDir scratch;
    std::vector<double> cuts;
    const double lo = qEnvironmentVariable("CUT_LO", "0.02").toDouble(), hi = qEnvironmentVariable("CUT_HI", "0.2").toDouble(), st = qEnvironmentVariable("CUT_STEP", "0.005").toDouble();
    for (double cut = lo; cut <= hi + 1e-9; cut += st)
        cuts.push_back(cut);
    std::vector<double> totals(cuts.size(), 0.0);
    std::vector<double> worst(cuts.size(), 0.0);
    std::vector<int> wrongCounts(cuts.size(), 0);
    int index = 0;
    const QJsonArray conversations = object->value(QStringLiteral("conversations")).toArray();
    for (const QJsonValue &value : conversations) {
        const Result<ConversationScript> script = ConversationScript::fromJson(value.toObject());
        if (!script) {
            std::fprintf(stderr, "%s\n", qPrintable(script.error().message));
            return 1;
        }
        const QString wave = scratch.filePath(QStringLiteral("conversation-%1.wav").arg(index++));
        const Result<SpokenConversation> spoken = speakConversation(*script, wave);
        const Result<std::vector<float>> samples = spoken ? AudioDecoder::decode(wave, std::nullopt)
                                                          : std::unexpected(spoken.error());
        if (!samples) {
            std::fprintf(stderr, "%s\n", qPrintable(samples.error().message));
            return 1;
        }
        std::printf("%-40s", qPrintable(script->voices.join(QLatin1Char(' ')).left(40)));
        for (size_t cutIndex = 0; cutIndex < cuts.size(); ++cutIndex) {
            DiarizationParameters parameters = DiarizationParameters::standard();
            parameters.clusterCutDistance = cuts[cutIndex];
            auto env = [](const char *name, double &value) { if (qEnvironmentVariableIsSet(name)) value = qEnvironmentVariable(name).toDouble(); };
            env("P_BRIDGE", parameters.longestBridgedPauseSeconds);
            env("P_LOUD", parameters.loudestFrameRangeDecibels);
            env("P_WIN", parameters.windowSeconds);
            env("P_HOP", parameters.windowHopSeconds);
            env("P_MINWIN", parameters.shortestClusteredWindowSeconds);
            env("P_MARGIN", parameters.speechMarginDecibels);
            env("P_SMALL", parameters.smallClusterFraction);
            const std::vector<DiarizationEngineSegment> segments = DiarizationEngine(parameters).diarize(*samples, {}).value();
            std::vector<SpeakerSpan> found;
            for (const DiarizationEngineSegment &segment : segments)
                found.push_back({segment.speakerIds.front(), segment.startSeconds, segment.endSeconds});
            const DiarizationScore score = scoreDiarization(spoken->turns, found, 0.25);
            totals[cutIndex] += score.errorRate;
            worst[cutIndex] = std::max(worst[cutIndex], score.errorRate);
            if (score.hypothesisSpeakers != score.referenceSpeakers)
                ++wrongCounts[cutIndex];
            std::printf(" %5.1f%s", score.errorRate * 100, score.hypothesisSpeakers != score.referenceSpeakers ? (score.hypothesisSpeakers > score.referenceSpeakers ? "+" : "-") : " ");
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("%-40s", "mean");
    for (size_t cutIndex = 0; cutIndex < cuts.size(); ++cutIndex)
        std::printf(" %5.1f ", totals[cutIndex] / double(conversations.size()) * 100);
    std::printf("\n%-40s", "cut");
    for (double cut : cuts)
        std::printf(" %5.3f ", cut);
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("plan"))
        return plan(arguments[2]);
    if (arguments.size() == 3 && arguments[1] == QLatin1String("sweep"))
        return sweep(arguments[2]);
    std::fprintf(stderr, "usage: calibrate_diarization plan|sweep SET.json\n");
    return 2;
}
