// Calibrates the diarization engine's cut distance on the calibration conversations kept in
// scripts/diarization-calibration/: speaks each with espeak-ng, diarizes it at a range of cut distances and
// prints every error rate, then the chosen distance. Run through scripts/calibrate-diarization.
//
//   calibrate_diarization plan SET.json      writes the calibration set (its voices and seeds are below)
//   calibrate_diarization sweep SET.json     measures the engine on the set

#include "AudioDecoder.h"
#include "DiarizationEngine.h"
#include "DiarizationScoring.h"
#include "FileContents.h"
#include "JsonReader.h"
#include "SyntheticConversation.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double conversationSeconds = 60;
constexpr double lowestCut = 0.04;
constexpr double highestCut = 0.12;
constexpr double cutStep = 0.005;

int fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// Every voice alone, pairs from clearly different to much alike, and larger groups; the seeds differ from
// those of the tests, so the tests measure conversations the constant was not chosen on.
int plan(const QString &path)
{
    const std::vector<std::pair<QString, quint32>> sets{
        {QStringLiteral("en-us"), 101},
        {QStringLiteral("en-us+f3"), 102},
        {QStringLiteral("en+m3"), 103},
        {QStringLiteral("en+f4"), 104},
        {QStringLiteral("en-gb-scotland+m7"), 105},
        {QStringLiteral("en-029+f2"), 106},
        {QStringLiteral("en-us-nyc+m1"), 107},
        {QStringLiteral("en-us en-us+f3"), 201},
        {QStringLiteral("en+m3 en+f4"), 202},
        {QStringLiteral("en-029+f2 en-us-nyc+m1"), 203},
        {QStringLiteral("en-us en-gb-scotland+m7"), 204},
        {QStringLiteral("en-us+f3 en+f4"), 205},
        {QStringLiteral("en+m3 en-us-nyc+m1"), 206},
        {QStringLiteral("en-us en-us-nyc+m1"), 207},
        {QStringLiteral("en-us+f3 en-029+f2"), 208},
        {QStringLiteral("en-gb-scotland+m7 en+m3"), 209},
        {QStringLiteral("en-us en+f4 en-gb-scotland+m7"), 301},
        {QStringLiteral("en-us+f3 en+m3 en-029+f2"), 302},
        {QStringLiteral("en-us-nyc+m1 en+f4 en-us"), 303},
        {QStringLiteral("en+m3 en-us+f3 en-gb-scotland+m7"), 304},
        {QStringLiteral("en-029+f2 en-us en+f4"), 305},
        {QStringLiteral("en-us en+f4 en+m3 en-029+f2"), 401},
        {QStringLiteral("en-us-nyc+m1 en-us+f3 en-gb-scotland+m7 en+f4"), 402},
    };
    QJsonArray conversations;
    for (const auto &[voices, seed] : sets)
        conversations.append(planConversation(voices.split(QLatin1Char(' ')), conversationSeconds, seed).toJson());
    const QJsonObject set{{QStringLiteral("conversations"), conversations}};
    if (VoidResult written = writeFileAtomically(path, QJsonDocument(set).toJson(QJsonDocument::Indented)); !written)
        return fail(written.error().message);
    return 0;
}

struct Column {
    double cut;
    double totalErrorRate = 0;
    int wrongCounts = 0;
};

int sweep(const QString &path)
{
    const Result<QByteArray> bytes = readFileContents(path);
    if (!bytes)
        return fail(bytes.error().message);
    const Result<QJsonObject> set = parseJsonObject(*bytes);
    if (!set)
        return fail(set.error().message);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("no temporary folder"));

    // The constants the sweep runs with, as the engine writes them into its model folder.
    const DiarizationParameters standard = DiarizationParameters::standard();
    if (VoidResult written = standard.write(scratch.path()); !written)
        return fail(written.error().message);
    std::printf("Engine constants (the cut distance varies below):\n%s\n",
                readFileContents(QDir(scratch.path()).filePath(QLatin1String(DiarizationParameters::constantsFileName)))
                    .value_or(QByteArray())
                    .constData());

    std::vector<Column> columns;
    for (double cut = lowestCut; cut <= highestCut + 1e-9; cut += cutStep)
        columns.push_back({cut});
    std::printf("Error rate in %% per conversation and cut distance (collar 0.25 s); + more, - fewer speakers found\n");
    std::printf("%-48s", "voices");
    for (const Column &column : columns)
        std::printf(" %6.3f", column.cut);
    std::printf("\n");

    const QJsonArray conversations = set->value(QStringLiteral("conversations")).toArray();
    for (qsizetype index = 0; index < conversations.size(); ++index) {
        const Result<ConversationScript> script = ConversationScript::fromJson(conversations[index].toObject());
        if (!script)
            return fail(script.error().message);
        const QString wave = scratch.filePath(QStringLiteral("conversation.wav"));
        const Result<SpokenConversation> spoken = speakConversation(*script, wave);
        if (!spoken)
            return fail(spoken.error().message);
        const Result<std::vector<float>> samples = AudioDecoder::decode(wave, std::nullopt);
        if (!samples)
            return fail(samples.error().message);

        std::printf("%-48s", qPrintable(script->voices.join(QLatin1Char(' '))));
        for (Column &column : columns) {
            DiarizationParameters parameters = standard;
            parameters.clusterCutDistance = column.cut;
            const Result<std::vector<DiarizationEngineSegment>> segments = DiarizationEngine(parameters).diarize(*samples, {});
            if (!segments)
                return fail(segments.error().message);
            std::vector<SpeakerSpan> found;
            for (const DiarizationEngineSegment &segment : *segments)
                found.push_back({segment.speakerIds.front(), segment.startSeconds, segment.endSeconds});
            const DiarizationScore score = scoreDiarization(spoken->turns, found, 0.25);
            column.totalErrorRate += score.errorRate;
            const int difference = score.hypothesisSpeakers - score.referenceSpeakers;
            column.wrongCounts += difference != 0;
            std::printf(" %5.1f%s", score.errorRate * 100, difference > 0 ? "+" : difference < 0 ? "-" : " ");
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    std::printf("%-48s", "mean");
    for (const Column &column : columns)
        std::printf(" %5.1f ", column.totalErrorRate / double(conversations.size()) * 100);
    std::printf("\n%-48s", "conversations with a wrong speaker count");
    for (const Column &column : columns)
        std::printf(" %5d ", column.wrongCounts);
    std::printf("\n");

    // The middle of the longest run of cut distances at which the fewest conversations get a wrong count:
    // the distance furthest from both splitting one voice and merging two.
    int fewest = INT_MAX;
    for (const Column &column : columns)
        fewest = std::min(fewest, column.wrongCounts);
    size_t bestStart = 0;
    size_t bestLength = 0;
    for (size_t start = 0; start < columns.size();) {
        size_t end = start;
        while (end < columns.size() && columns[end].wrongCounts == fewest)
            ++end;
        if (end - start > bestLength) {
            bestStart = start;
            bestLength = end - start;
        }
        start = std::max(end, start + 1);
    }
    const double chosen = 0.5 * (columns[bestStart].cut + columns[bestStart + bestLength - 1].cut);
    std::printf("\nFewest wrong speaker counts: %d of %lld, from %.3f to %.3f\n", fewest,
                static_cast<long long>(conversations.size()), columns[bestStart].cut,
                columns[bestStart + bestLength - 1].cut);
    std::printf("chosen cut distance: %.4f\n", chosen);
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
