// Calibrates and measures the diarization engine on the conversations and short clips kept in
// scripts/diarization-calibration/: speaks each with espeak-ng and mixes it clean, with one voice 10 dB
// quieter and with pink noise 20 dB below the speech; and on generated meetings of espeak-ng voices and of
// voices of real people (VoiceSynthesis.h). The voices fall into two sets that share no voice: the engine's
// constants are chosen on the calibration set alone, and the held-out set shows how the engine does on voices
// it was never tuned on. The music the meetings are heard under falls into two sides the same way
// (GeneratedMusic.h): the sweep hears the calibration kinds only, and the held-out voices are measured under
// both, each kind in a row of its own. Run through scripts/calibrate-diarization.
//
//   calibrate_diarization plan SET.json      writes both sets of conversations (voices and seeds below)
//   calibrate_diarization sweep SET.json [--meetings N] [--alone N] [--meetings-only] [--threads N]
//                               [--voices espeak|real] [--condition NAME]... [--constant NAME]...
//                                            varies each calibrated constant (or only those named) on the
//                                            calibration set: on its conversations or short clips, and those
//                                            that act only in meetings on N generated meetings of calibration
//                                            voices of each kind (10 by default) and on N calibration voices
//                                            of each kind alone (2)
//   calibrate_diarization measure SET.json [--meetings N] [--alone N] [--meetings-only] [--threads N]
//                                 [--voices espeak|real] [--condition NAME]... [--with C=V]...
//                                 [--calibration-voices]
//                                            measures the engine's own constants (or with constant C at
//                                            value V) on both sets, then on N generated meetings of held-out
//                                            voices of each kind (15 by default: espeak-ng voices, and voices
//                                            of real people) in every condition of
//                                            GeneratedDiarizationMeetings.h and on N held-out voices of each
//                                            kind alone for 30 minutes (all by default); fails when the
//                                            held-out goals are missed. With --calibration-voices the
//                                            meetings and voices alone are the sweep's calibration ones, so
//                                            that a change to the engine can be judged before any held-out
//                                            voice is heard

#include "DiarizationScoring.h"
#include "GeneratedDiarizationMeetings.h"
#include "SyntheticConversation.h"
#include "diarization/DiarizationEngine.h"
#include "models/JsonReader.h"
#include "platform/AudioDecoder.h"
#include "platform/FileContents.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <string_view>
#include <thread>

namespace {

// A voice is an espeak-ng variant; the language part only changes the accent, so en+f3 and en-us+f3 are one
// voice. Variants that copy another's formant table with small changes are one voice too: a family. A
// family sits on one side only and speaks at most once in a conversation.
using VoiceFamily = QStringList;

// The default voice's family (no variant) also holds the copies left unused here: the Klatt renderings
// (klatt..klatt6, adam, benjamin, edward2), john, norbert, pablo, grandpa, Tweaky, "Mr serious" and fast.
const std::vector<VoiceFamily> calibrationFamilies{
    {QString(), QStringLiteral("croak"), QStringLiteral("pedro"), QStringLiteral("edward")},
    {QStringLiteral("m1")},
    {QStringLiteral("m3")},
    {QStringLiteral("m4")},
    {QStringLiteral("m6")},
    {QStringLiteral("david")},
    {QStringLiteral("f2"), QStringLiteral("f5")},
    {QStringLiteral("f3")},
    {QStringLiteral("f4"), QStringLiteral("aunty"), QStringLiteral("linda"), QStringLiteral("belinda")},
    {QStringLiteral("m7"), QStringLiteral("m8"), QStringLiteral("Nguyen")},
    {QStringLiteral("Andrea")},
    {QStringLiteral("grandma")},
    {QStringLiteral("Gene"), QStringLiteral("Gene2")},
    {QStringLiteral("quincy"), QStringLiteral("robert"), QStringLiteral("rob")},
    {QStringLiteral("ed")},
    {QStringLiteral("boris")},
    {QStringLiteral("travis")},
    {QStringLiteral("Lee")},
};

// Left out of both sets: the whispered variants (whisper, whisperf, caleb), which have no voice to tell
// apart; the robotic echoes of other variants (Demonic, UniRobot, anikaRobot, robosoft..robosoft8,
// RicishayMax..RicishayMax3); and the MBROLA voices, which need a synthesiser Debian does not ship.
const std::vector<VoiceFamily> heldOutFamilies{
    {QStringLiteral("f1")},
    {QStringLiteral("Alicia")},
    {QStringLiteral("Annie")},
    {QStringLiteral("steph"), QStringLiteral("steph2"), QStringLiteral("steph3")},
    {QStringLiteral("shelby")},
    {QStringLiteral("m2")},
    {QStringLiteral("m5")},
    {QStringLiteral("Alex")},
    {QStringLiteral("Andy"), QStringLiteral("AnxiousAndy")},
    {QStringLiteral("Mario"), QStringLiteral("Michael"), QStringLiteral("gustave"), QStringLiteral("marcelo")},
    {QStringLiteral("max"), QStringLiteral("paul")},
    {QStringLiteral("Diogo"), QStringLiteral("Henrique"), QStringLiteral("Hugo"), QStringLiteral("michel"),
     QStringLiteral("miguel"), QStringLiteral("anika")},
    {QStringLiteral("iven"), QStringLiteral("iven2"), QStringLiteral("iven3"), QStringLiteral("iven4")},
    {QStringLiteral("Storm"), QStringLiteral("victor"), QStringLiteral("Denis")},
    {QStringLiteral("Jacky")},
    {QStringLiteral("Marco")},
    {QStringLiteral("antonio")},
    {QStringLiteral("sandro")},
    {QStringLiteral("kaukovalta")},
    {QStringLiteral("announcer")},
};

// The voices of real people (VoiceSynthesis.h) split as the families are: each its own voice, each side
// with a woman's voice, a diphone voice and a voice of another language.
const QStringList calibrationRealVoices{QStringLiteral("flite:awb"), QStringLiteral("flite:slt"),
                                       QStringLiteral("festival:ked_diphone"), QStringLiteral("festival:czech_machac")};
const QStringList heldOutRealVoices{QStringLiteral("flite:rms"), QStringLiteral("flite:kal16"),
                                   QStringLiteral("festival:lp_diphone"), QStringLiteral("festival:hy_fi_mv_diphone")};

const QStringList accents{
    QStringLiteral("en"),           QStringLiteral("en-us"),          QStringLiteral("en-gb-scotland"),
    QStringLiteral("en-gb-x-rp"),   QStringLiteral("en-gb-x-gbclan"), QStringLiteral("en-gb-x-gbcwmd"),
    QStringLiteral("en-029"),       QStringLiteral("en-us-nyc"),
};

// Longer conversations for more voices, so that each voice is heard for about half a minute or more; and
// short clips, in which the engine has too few frames for its criterion and falls back on a distance.
constexpr std::array<double, 5> conversationSeconds{0, 60, 60, 90, 120};
constexpr std::array<double, 4> shortClipSeconds{0, 15, 20, 30};

const std::array<const char *, 3> conditionNames{"clean", "one voice 10 dB quieter", "pink noise at 20 dB SNR"};

MixingConditions conditionsFor(size_t condition, int voiceCount)
{
    MixingConditions conditions;
    if (condition == 1) {
        conditions.quieterVoice = voiceCount > 1 ? 1 : 0;
        conditions.quieterByDecibels = 10;
    } else if (condition == 2) {
        conditions.pinkNoiseDecibelsBelowSpeech = 20;
    }
    return conditions;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// Draws the voices of conversations from one side's families: each time the families that have spoken least
// so far, a random member of each and a random accent for each.
class VoicePicker {
public:
    VoicePicker(const std::vector<VoiceFamily> &families, quint32 seed)
        : m_families(families)
        , m_random(seed)
        , m_uses(families.size(), 0)
    {
    }

    std::mt19937 &random() { return m_random; }

    std::vector<int> leastUsed(int voiceCount)
    {
        std::vector<int> order(m_families.size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), m_random);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return m_uses[static_cast<size_t>(a)] < m_uses[static_cast<size_t>(b)]; });
        return std::vector<int>(order.begin(), order.begin() + voiceCount);
    }

    QStringList voices(const std::vector<int> &chosen)
    {
        QStringList voices;
        for (int family : chosen) {
            const VoiceFamily &members = m_families[static_cast<size_t>(family)];
            const QString &variant = members[std::uniform_int_distribution<qsizetype>(0, members.size() - 1)(m_random)];
            const QString &accent = accents[std::uniform_int_distribution<qsizetype>(0, accents.size() - 1)(m_random)];
            voices.append(variant.isEmpty() ? accent : accent + QLatin1Char('+') + variant);
            ++m_uses[static_cast<size_t>(family)];
        }
        return voices;
    }

private:
    const std::vector<VoiceFamily> &m_families;
    std::mt19937 m_random;
    std::vector<int> m_uses;
};

// Every family alone; then as many two-voice conversations as families, two thirds as many three-voice ones
// and half as many four-voice ones; then short clips of one, two and three voices, half, half and a third as
// many as families.
QJsonObject planSide(const std::vector<VoiceFamily> &families, quint32 seed)
{
    VoicePicker picker(families, seed);
    const auto count = static_cast<int>(families.size());
    auto add = [&](QJsonArray &conversations, const std::vector<int> &chosen, double seconds) {
        const QStringList voices = picker.voices(chosen);
        conversations.append(planConversation(voices, seconds, picker.random()()).toJson());
    };
    QJsonArray conversations;
    for (int family = 0; family < count; ++family)
        add(conversations, {family}, conversationSeconds[1]);
    for (const auto &[voices, conversationCount] :
         std::vector<std::pair<int, int>>{{2, count}, {3, (2 * count + 2) / 3}, {4, (count + 1) / 2}}) {
        for (int conversation = 0; conversation < conversationCount; ++conversation)
            add(conversations, picker.leastUsed(voices), conversationSeconds[static_cast<size_t>(voices)]);
    }
    QJsonArray shortClips;
    for (const auto &[voices, clipCount] :
         std::vector<std::pair<int, int>>{{1, (count + 1) / 2}, {2, (count + 1) / 2}, {3, (count + 2) / 3}}) {
        for (int clip = 0; clip < clipCount; ++clip)
            add(shortClips, picker.leastUsed(voices), shortClipSeconds[static_cast<size_t>(voices)]);
    }
    QJsonArray familyArray;
    for (const VoiceFamily &family : families)
        familyArray.append(family.join(QLatin1Char(' ')));
    return {{QStringLiteral("voiceFamilies"), familyArray},
            {QStringLiteral("conversations"), conversations},
            {QStringLiteral("shortClips"), shortClips}};
}

int plan(const QString &path)
{
    const QJsonObject set{{QStringLiteral("calibration"), planSide(calibrationFamilies, 100)},
                          {QStringLiteral("heldOut"), planSide(heldOutFamilies, 200)}};
    if (VoidResult written = writeFileAtomically(path, QJsonDocument(set).toJson(QJsonDocument::Indented)); !written)
        return fail(written.error().message);
    return 0;
}

// One diarization scored: how far off the speaker count was and the error rate.
struct Outcome {
    int countDifference = 0;
    double errorRate = 0;
};

Outcome diarizeAndScore(const DiarizationEngine &engine, const std::vector<float> &samples,
                        const std::vector<SpeakerSpan> &reference)
{
    const Result<std::vector<DiarizationEngineSegment>> segments = engine.diarize(samples, {});
    // The engine fails only when cancelled, which nothing here does.
    std::vector<SpeakerSpan> found;
    for (const DiarizationEngineSegment &segment : segments.value())
        found.push_back({segment.speakerIds.front(), segment.startSeconds, segment.endSeconds});
    const DiarizationScore score = scoreDiarization(reference, found, 0.25);
    return {score.hypothesisSpeakers - score.referenceSpeakers, score.errorRate};
}

// Right speaker counts by number of voices and the mean error rate, over the conversations of one condition.
struct Tally {
    std::array<int, 5> conversations{};
    std::array<int, 5> rightCounts{};
    double totalErrorRate = 0;
    int total = 0;

    void add(size_t voices, const Outcome &outcome)
    {
        conversations[std::min<size_t>(voices, 4)] += 1;
        rightCounts[std::min<size_t>(voices, 4)] += outcome.countDifference == 0;
        totalErrorRate += outcome.errorRate;
        total += 1;
    }
    int wrongCounts() const
    {
        int wrong = 0;
        for (size_t voices = 0; voices < conversations.size(); ++voices)
            wrong += conversations[voices] - rightCounts[voices];
        return wrong;
    }
    double rightShare(size_t voices) const
    {
        return conversations[voices] > 0 ? double(rightCounts[voices]) / conversations[voices] : 1.0;
    }
    double meanErrorRate() const { return total > 0 ? totalErrorRate / total : 0; }
    // Every one-, two- and three-voice conversation with the right count, four of five four-voice ones, and a
    // mean error rate of at most 5 %.
    bool meetsGoals() const
    {
        return rightShare(1) == 1 && rightShare(2) == 1 && rightShare(3) == 1 && rightShare(4) >= 0.8
            && meanErrorRate() <= 0.05;
    }
};

using MixVisitor = std::function<void(const ConversationScript &, size_t condition, const std::vector<float> &samples,
                                      const SpokenConversation &)>;

// Speaks each of `conversations` once, mixes it in each condition and hands each mix's decoded samples to
// `visit`.
VoidResult forEachMix(const QJsonArray &conversations, const QString &scratch, const MixVisitor &visit)
{
    const QString wave = QDir(scratch).filePath(QStringLiteral("conversation.wav"));
    for (const QJsonValue &value : conversations) {
        const Result<ConversationScript> script = ConversationScript::fromJson(value.toObject());
        if (!script)
            return std::unexpected(script.error());
        const Result<RecordedConversation> recording = recordConversation(*script);
        if (!recording)
            return std::unexpected(recording.error());
        for (size_t condition = 0; condition < conditionNames.size(); ++condition) {
            const Result<SpokenConversation> spoken =
                mixConversation(*recording, conditionsFor(condition, int(script->voices.size())), wave);
            if (!spoken)
                return std::unexpected(spoken.error());
            const Result<std::vector<float>> samples = AudioDecoder::decode(wave, std::nullopt);
            if (!samples)
                return std::unexpected(samples.error());
            visit(*script, condition, *samples, *spoken);
        }
    }
    return {};
}

// A constant the sweep varies, the others keeping their built-in values, and the calibration mixes it is
// judged on: the conversations, the short clips or generated meetings.
struct SweptConstant {
    const char *name;
    double DiarizationParameters::*member;
    std::vector<double> values;
    bool geometric; // the middle of a run of values is taken on a logarithmic scale
    const char *judgedOn;
};

const std::vector<SweptConstant> &sweptConstants()
{
    static const std::vector<SweptConstant> constants{
        {"bicPenaltyWeight", &DiarizationParameters::bicPenaltyWeight,
         {1.0, 1.19, 1.41, 1.68, 2.0, 2.38, 2.83, 3.36, 4.0, 4.76, 5.66, 6.73, 8.0}, true, "conversations"},
        // Below 6 dB the frame-to-frame wobble of steady noise passes for speech (the voice activity and
        // service tests hold noise alone to no speech), so the sweep starts there.
        {"speechMarginDecibels", &DiarizationParameters::speechMarginDecibels, {6, 7, 8, 9, 10, 11, 12, 14, 16, 18}, false,
         "conversations"},
        // Acts only where steady noise or music lies under the speech; 1000 turns it off.
        {"quietSpeechMarginDecibels", &DiarizationParameters::quietSpeechMarginDecibels, {1.5, 2, 3, 4, 6, 1000}, false,
         "meetings"},
        // Decides only recordings with too few windows for the criterion.
        {"clusterCutDistance", &DiarizationParameters::clusterCutDistance,
         {0.05, 0.055, 0.06, 0.065, 0.07, 0.075, 0.08, 0.085, 0.09, 0.095, 0.1, 0.105, 0.11, 0.115, 0.12}, false,
         "shortClips"},
        // Both act only in recordings with minutes of speech, so only meetings can choose them.
        {"changePenaltyWeight", &DiarizationParameters::changePenaltyWeight,
         {0.8, 0.9, 1.0, 1.1, 1.25, 1.4, 1.6}, true, "meetings"},
        {"criterionSpeechSeconds", &DiarizationParameters::criterionSpeechSeconds,
         {45, 60, 90, 120, 180, 240}, true, "meetings"},
        // 0 joins no speakers.
        {"speakerMergeDistance", &DiarizationParameters::speakerMergeDistance,
         {0, 0.015, 0.02, 0.03, 0.04, 0.05}, false, "meetings"},
        // 1000 joins no speakers: a speaker heard for a single frame between two others hands over 200 times
        // a second of its speech.
        {"speakerHandoversPerSecond", &DiarizationParameters::speakerHandoversPerSecond,
         {0.5, 0.7, 1.0, 1.4, 2.0, 1000}, false, "meetings"},
        // How far below its loudest a frame may be to describe a window's voice, and to shape and choose the
        // voice models: music or a crowd under the speech fills the quieter frames.
        {"loudestFrameRangeDecibels", &DiarizationParameters::loudestFrameRangeDecibels, {5, 6, 8, 10, 12, 15, 20},
         false, "meetings"},
        {"voiceModelFrameRangeDecibels", &DiarizationParameters::voiceModelFrameRangeDecibels, {8, 10, 12, 15, 20},
         false, "meetings"},
        // 2 (the farthest two unit means can lie) lets every pair that hands over often enough join.
        {"alternatingMergeDistance", &DiarizationParameters::alternatingMergeDistance,
         {0.025, 0.035, 0.05, 0.07, 0.1, 0.15, 2}, false, "meetings"},
    };
    return constants;
}

// Prints the value a constant's sweep chooses from the wrong speaker counts at each of its values: the
// middle of the longest run of values with the fewest, the value furthest from both splitting a voice and
// merging two.
void printChoice(const SweptConstant &swept, const std::vector<int> &wrong)
{
    const int fewest = *std::min_element(wrong.begin(), wrong.end());
    size_t bestStart = 0;
    size_t bestLength = 0;
    for (size_t start = 0; start < wrong.size();) {
        size_t end = start;
        while (end < wrong.size() && wrong[end] == fewest)
            ++end;
        if (end - start > bestLength) {
            bestStart = start;
            bestLength = end - start;
        }
        start = std::max(end, start + 1);
    }
    const double low = swept.values[bestStart];
    const double high = swept.values[bestStart + bestLength - 1];
    std::printf("fewest wrong counts: %d, from %g to %g; chosen %s: %.3g\n", fewest, low, high, swept.name,
                swept.geometric ? std::sqrt(low * high) : 0.5 * (low + high));
}

Result<QJsonObject> readSet(const QString &path)
{
    const Result<QByteArray> bytes = readFileContents(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    return parseJsonObject(*bytes);
}

// Varies each constant judged on the conversations or the short clips on those of the calibration set.
// Whether `constant` is among `names`, or any constant when none is named.
bool namedToSweep(const SweptConstant &constant, const QStringList &names)
{
    return names.isEmpty() || names.contains(QLatin1String(constant.name));
}

int sweepConversations(const QJsonObject &set, const QStringList &constantNames, const QString &scratch)
{
    const DiarizationParameters standard = DiarizationParameters::standard();
    std::vector<std::vector<std::array<Tally, 3>>> tallies;
    for (const SweptConstant &constant : sweptConstants())
        tallies.emplace_back(constant.values.size());
    const QJsonObject calibration = set.value(QStringLiteral("calibration")).toObject();
    int spoken = 0;
    VoidResult spokenAll;
    for (const char *list : {"conversations", "shortClips"}) {
        const auto judge = [&](const ConversationScript &script, size_t condition, const std::vector<float> &samples,
                               const SpokenConversation &conversation) {
            for (size_t constant = 0; constant < sweptConstants().size(); ++constant) {
                const SweptConstant &swept = sweptConstants()[constant];
                if (std::string_view(swept.judgedOn) != list || !namedToSweep(swept, constantNames))
                    continue;
                for (size_t index = 0; index < swept.values.size(); ++index) {
                    DiarizationParameters parameters = standard;
                    parameters.*swept.member = swept.values[index];
                    tallies[constant][index][condition].add(
                        static_cast<size_t>(script.voices.size()),
                        diarizeAndScore(DiarizationEngine(parameters), samples, conversation.turns));
                }
            }
            if (condition == 0)
                std::fprintf(stderr, "\rswept %d conversations and clips", ++spoken);
        };
        if (spokenAll)
            spokenAll = forEachMix(calibration.value(QLatin1String(list)).toArray(), scratch, judge);
    }
    std::fprintf(stderr, "\n");
    if (!spokenAll)
        return fail(spokenAll.error().message);

    std::printf("Each constant varied on the calibration set alone (its conversations or its short clips), the\n"
                "others at their built-in values. Wrong speaker counts per condition (clean, one voice quieter,\n"
                "pink noise) and mean error rate:\n");
    for (size_t constant = 0; constant < sweptConstants().size(); ++constant) {
        const SweptConstant &swept = sweptConstants()[constant];
        if (std::string_view(swept.judgedOn) == "meetings" || !namedToSweep(swept, constantNames))
            continue;
        std::printf("\n%-22s %8s %8s %8s %11s   (on the %s)\n", swept.name, "clean", "quieter", "noise", "error rate",
                    std::string_view(swept.judgedOn) == "shortClips" ? "short clips" : "conversations");
        std::vector<int> wrong;
        for (size_t index = 0; index < swept.values.size(); ++index) {
            const std::array<Tally, 3> &byCondition = tallies[constant][index];
            double errorRate = 0;
            wrong.push_back(0);
            for (const Tally &tally : byCondition) {
                wrong.back() += tally.wrongCounts();
                errorRate += tally.meanErrorRate() / double(byCondition.size());
            }
            std::printf("%-22g %8d %8d %8d %10.2f%%\n", swept.values[index], byCondition[0].wrongCounts(),
                        byCondition[1].wrongCounts(), byCondition[2].wrongCounts(), errorRate * 100);
        }
        printChoice(swept, wrong);
    }
    return 0;
}

void printVoices(const char *name, const QJsonObject &side)
{
    std::printf("\n%s voices (families of variants, each one voice):\n", name);
    for (const QJsonValue &family : side.value(QStringLiteral("voiceFamilies")).toArray())
        std::printf("  %s\n", qPrintable(family.toString().isEmpty() ? QStringLiteral("(no variant)") : family.toString()));
}

// Diarizes every mix of `conversations` with the engine's own constants, printing one row per conversation
// and a summary per condition.
Result<std::array<Tally, 3>> measureConversations(const QString &title, const QJsonArray &conversations,
                                                  const DiarizationEngine &engine, const QString &scratch)
{
    std::printf("\n%s: error rate in %% (collar 0.25 s); + more, - fewer speakers found than there are\n",
                qPrintable(title));
    std::printf("%-64s %5s", "voices", "s");
    for (const char *condition : conditionNames)
        std::printf(" %24s", condition);

    std::array<Tally, 3> tallies;
    const VoidResult measured = forEachMix(conversations, scratch, [&](const ConversationScript &script, size_t condition,
                                                                       const std::vector<float> &samples,
                                                                       const SpokenConversation &spoken) {
        if (condition == 0)
            std::printf("\n%-64s %5.0f", qPrintable(script.voices.join(QLatin1Char(' '))), spoken.durationSeconds);
        const Outcome outcome = diarizeAndScore(engine, samples, spoken.turns);
        tallies[condition].add(static_cast<size_t>(script.voices.size()), outcome);
        const int off = std::abs(outcome.countDifference);
        std::printf(" %22.1f%s%s", outcome.errorRate * 100,
                    outcome.countDifference > 0 ? "+" : outcome.countDifference < 0 ? "-" : " ",
                    off > 1 ? qPrintable(QString::number(off)) : " ");
        std::fflush(stdout);
    });
    std::printf("\n");
    if (!measured)
        return std::unexpected(measured.error());

    std::printf("\n%s:\n", qPrintable(title));
    for (size_t condition = 0; condition < conditionNames.size(); ++condition) {
        const Tally &tally = tallies[condition];
        std::printf("  %-24s right speaker count", conditionNames[condition]);
        for (size_t voices = 1; voices <= 4; ++voices) {
            if (tally.conversations[voices] > 0)
                std::printf("%s %d of %d with %zu voice%s", voices > 1 ? "," : "", tally.rightCounts[voices],
                            tally.conversations[voices], voices, voices > 1 ? "s" : "");
        }
        std::printf("; mean error rate %.2f%%\n", tally.meanErrorRate() * 100);
    }
    return tallies;
}

// The meetings of one condition: right speaker counts, the mean error rate and the range of extra speakers.
struct MeetingTally {
    int meetings = 0;
    int rightCounts = 0;
    double totalErrorRate = 0;
    int fewestExtra = std::numeric_limits<int>::max();
    int mostExtra = std::numeric_limits<int>::min();

    void add(const Outcome &outcome)
    {
        meetings += 1;
        rightCounts += outcome.countDifference == 0;
        totalErrorRate += outcome.errorRate;
        fewestExtra = std::min(fewestExtra, outcome.countDifference);
        mostExtra = std::max(mostExtra, outcome.countDifference);
    }
    double meanErrorRate() const { return meetings > 0 ? totalErrorRate / meetings : 0; }
    bool meets(const generated_meetings::MeetingCondition &condition) const
    {
        return meetings > 0 && rightCounts >= condition.rightCountGoal * meetings - 1e-9
            && meanErrorRate() <= condition.errorRateGoal;
    }
};

QString signedCount(int count)
{
    return count > 0 ? QStringLiteral("+%1").arg(count) : QString::number(count);
}

// A meeting to measure: who speaks for how long, its seed, and the conditions to hear it in.
struct PlannedMeeting {
    QStringList voices;
    double seconds = 0;
    quint32 seed = 0;
    std::vector<size_t> conditions;
    bool alone = false; // one voice for 30 minutes, heard clean
};

struct MeetingSources {
    std::vector<float> babble;
    std::vector<float> music;
};

// The crowd (spoken by calibration voices) and the music that meetings are heard under.
Result<MeetingSources> meetingSources()
{
    VoicePicker babblers(calibrationFamilies, 301);
    Result<std::vector<float>> babble =
        generated_meetings::makeBabble(babblers.voices(babblers.leastUsed(8)), 60, 302);
    if (!babble)
        return std::unexpected(babble.error());
    return MeetingSources{std::move(*babble), generated_music::makePiece(generated_music::MusicKind::Band, 64,
                                                                         generated_meetings::waveRate, 303)};
}

// The conditions heard on the held-out side or the calibration side whose names start with one of `prefixes`,
// or all of `fallback` when none is given.
std::vector<size_t> chosenConditions(bool heldOutSide, const QStringList &prefixes,
                                     const std::function<bool(size_t)> &fallback)
{
    const std::vector<generated_meetings::MeetingCondition> &conditions = generated_meetings::meetingConditions();
    std::vector<size_t> chosen;
    for (size_t condition = 0; condition < conditions.size(); ++condition) {
        const QString name = QString::fromStdString(conditions[condition].name);
        if (!conditions[condition].heardOn(heldOutSide))
            continue;
        if (prefixes.isEmpty() ? fallback(condition)
                               : std::any_of(prefixes.begin(), prefixes.end(),
                                             [&](const QString &prefix) { return name.startsWith(prefix); }))
            chosen.push_back(condition);
    }
    return chosen;
}

// `meetingCount` meetings of two to six voices of `families`, 15 to 30 minutes each, in `conditions`; then
// each of the first `aloneCount` families alone for 30 minutes, clean. With `realVoices`, each meeting has as
// many of them as it can (a random choice where it has fewer voices), the rest of its voices from `families`,
// and the voices alone are the real ones.
std::vector<PlannedMeeting> planMeetings(const std::vector<VoiceFamily> &families, const QStringList &realVoices,
                                         quint32 seed, int meetingCount, int aloneCount,
                                         const std::vector<size_t> &conditions)
{
    std::vector<PlannedMeeting> plans;
    VoicePicker picker(families, seed);
    for (int meeting = 0; meeting < meetingCount; ++meeting) {
        PlannedMeeting &plan = plans.emplace_back();
        const int voiceCount = 2 + meeting % 5;
        QStringList real = realVoices;
        std::shuffle(real.begin(), real.end(), picker.random());
        plan.voices = real.mid(0, voiceCount);
        plan.voices += picker.voices(picker.leastUsed(voiceCount - int(plan.voices.size())));
        plan.seconds = std::uniform_real_distribution<double>(900, 1800)(picker.random());
        plan.seed = static_cast<quint32>(picker.random()());
        plan.conditions = conditions;
    }
    VoicePicker alone(families, seed + 4);
    if (!realVoices.isEmpty()) {
        for (int voice = 0; voice < std::min(aloneCount, int(realVoices.size())); ++voice)
            plans.push_back({{realVoices[voice]}, 1800, static_cast<quint32>(alone.random()()), {0}, true});
        return plans;
    }
    for (int family = 0; family < std::min(aloneCount, int(families.size())); ++family)
        plans.push_back({alone.voices({family}), 1800, static_cast<quint32>(alone.random()()), {0}, true});
    return plans;
}

// The meetings and voices alone of one side, of espeak-ng voices or with the voices of real people (each
// with seeds of its own, so that adding one kind changes nothing of the other's).
std::vector<PlannedMeeting> sidePlans(bool calibrationSide, bool realVoices, int meetingCount, int aloneCount,
                                      const std::vector<size_t> &conditions)
{
    if (calibrationSide)
        return planMeetings(calibrationFamilies, realVoices ? calibrationRealVoices : QStringList(), realVoices ? 600 : 400,
                            meetingCount, aloneCount, conditions);
    return planMeetings(heldOutFamilies, realVoices ? heldOutRealVoices : QStringList(), realVoices ? 500 : 300,
                        meetingCount, aloneCount, conditions);
}

using HeardMeetingVisitor = std::function<void(size_t condition, const generated_meetings::MeetingLayout &,
                                               const std::vector<float> &samples)>;

// Speaks `planned` once and hands its recording in each of its conditions, as the engine would get it, to
// `visit`.
VoidResult hearMeeting(const PlannedMeeting &planned, const MeetingSources &sources, const QString &scratch,
                       const HeardMeetingVisitor &visit)
{
    using namespace generated_meetings;
    const MeetingScript script = planMeeting(planned.voices, planned.seconds, planned.seed);
    const Result<SpokenMeeting> spoken = speakMeeting(script);
    if (!spoken)
        return std::unexpected(spoken.error());
    // Each meeting hears a piece of each kind of its own, so that tempos and keys vary from meeting to meeting;
    // the first music stays one piece for all.
    std::map<generated_music::MusicKind, std::vector<float>> pieces;
    for (size_t condition : planned.conditions) {
        const MeetingCondition &heard = meetingConditions()[condition];
        const generated_music::MusicKind kind = heard.sound.music;
        if (heard.sound.musicSnr && kind != generated_music::MusicKind::Band && !pieces.contains(kind))
            pieces[kind] = generated_music::makePiece(kind, 96, waveRate, planned.seed + static_cast<quint32>(kind));
        const MeetingLayout layout = layOutMeeting(script, *spoken, heard.timing, planned.seed);
        const Result<std::vector<float>> samples =
            recordMeeting(layout, heard.sound, sources.babble, pieces.contains(kind) ? pieces[kind] : sources.music,
                          scratch, planned.seed);
        if (!samples)
            return std::unexpected(samples.error());
        visit(condition, layout, *samples);
    }
    return {};
}

// Measures every planned meeting with `measureOne` on `threads` threads at once, each with a folder of its
// own in `scratch`.
template<typename Measured>
std::vector<Result<Measured>> measureAtOnce(
    const std::vector<PlannedMeeting> &plans, int threads, const QString &scratch,
    const std::function<Result<Measured>(const PlannedMeeting &, const QString &folder)> &measureOne)
{
    std::vector<Result<Measured>> results(plans.size(), Measured());
    std::atomic<size_t> next = 0;
    std::mutex progress;
    auto work = [&](int worker) {
        const QString folder = QDir(scratch).filePath(QStringLiteral("meetings-%1").arg(worker));
        QDir().mkpath(folder);
        for (size_t index = next++; index < plans.size(); index = next++) {
            results[index] = measureOne(plans[index], folder);
            const std::lock_guard lock(progress);
            std::fprintf(stderr, "measured %s\n", qPrintable(plans[index].voices.join(QLatin1Char(' '))));
        }
    };
    std::vector<std::jthread> workers;
    for (int worker = 0; worker < std::max(threads, 1); ++worker)
        workers.emplace_back(work, worker);
    workers.clear();
    return results;
}

// A meeting whose speech could not be made (a synthesiser that failed once) leaves the others' figures as
// they are: it is named and left out, and every table counts only the meetings heard.
void reportSkipped(const PlannedMeeting &planned, const Error &error)
{
    std::printf("skipped %s (its speech could not be made: %s)\n", qPrintable(planned.voices.join(QLatin1Char(' '))),
                qPrintable(error.message.trimmed()));
    std::fflush(stdout);
}

struct MeasuredMeeting {
    std::vector<Outcome> outcomes; // one per planned condition
    double minutes = 0;
    double overlapShare = 0; // of the speech, in the last condition with overlap
};

// `meetingCount` meetings of held-out voices (or of the sweep's calibration voices) in the chosen conditions
// (names starting with one of `conditionNames`, or all), then each of the first `aloneCount` families alone.
// The babble is spoken by calibration voices. Prints a row per meeting and the table per condition; true when
// every goal measured is met.
Result<bool> measureMeetings(int meetingCount, int aloneCount, const QStringList &conditionNames, int threads,
                             bool calibrationVoices, bool realVoices, const DiarizationEngine &engine,
                             const QString &scratch)
{
    using namespace generated_meetings;
    const std::vector<MeetingCondition> &conditions = meetingConditions();
    const std::vector<size_t> chosen = chosenConditions(!calibrationVoices, conditionNames, [](size_t) { return true; });
    const Result<MeetingSources> sources = meetingSources();
    if (!sources)
        return std::unexpected(sources.error());

    const QString side = QLatin1String(calibrationVoices ? "calibration" : "held-out")
        + QLatin1String(realVoices ? " voices of real people (with espeak-ng voices of the side where a meeting has"
                                     " more than four)"
                                   : " espeak-ng voices");
    const std::vector<PlannedMeeting> plans = sidePlans(calibrationVoices, realVoices, meetingCount, aloneCount, chosen);
    const std::vector<Result<MeasuredMeeting>> results = measureAtOnce<MeasuredMeeting>(
        plans, threads, scratch, [&](const PlannedMeeting &planned, const QString &folder) -> Result<MeasuredMeeting> {
            MeasuredMeeting measured;
            const VoidResult heard = hearMeeting(planned, *sources, folder,
                                                 [&](size_t condition, const MeetingLayout &layout, const std::vector<float> &samples) {
                measured.minutes = double(layout.sampleCount) / waveRate / 60;
                if (conditions[condition].timing.overlappedTurnChanges > 0)
                    measured.overlapShare = layout.overlappedSeconds / layout.speechSeconds;
                measured.outcomes.push_back(diarizeAndScore(engine, samples, layout.turns));
            });
            if (!heard)
                return std::unexpected(heard.error());
            return measured;
        });

    std::printf("\nMeetings of %s: error rate in %% (collar 0.25 s) per condition, in the order of the table\n"
                "below; +n / -n: n speakers more / fewer found than there are\n",
                qPrintable(side));
    std::vector<MeetingTally> tallies(conditions.size());
    int oneSpeaker = 0;
    int aloneMeasured = 0;
    for (size_t index = 0; index < plans.size(); ++index) {
        if (!results[index]) {
            reportSkipped(plans[index], results[index].error());
            continue;
        }
        const MeasuredMeeting &measured = *results[index];
        if (plans[index].alone) {
            const Outcome &outcome = measured.outcomes.front();
            oneSpeaker += outcome.countDifference == 0;
            ++aloneMeasured;
            std::printf("%s alone for %.0f minutes: %d speakers, error rate %.1f %%\n",
                        qPrintable(plans[index].voices.front()), measured.minutes, 1 + outcome.countDifference,
                        outcome.errorRate * 100);
            continue;
        }
        std::printf("%s\n  %4.1f min", qPrintable(plans[index].voices.join(QLatin1Char(' '))), measured.minutes);
        for (size_t position = 0; position < chosen.size(); ++position) {
            const Outcome &outcome = measured.outcomes[position];
            tallies[chosen[position]].add(outcome);
            std::printf(" %5.1f%-3s", outcome.errorRate * 100,
                        outcome.countDifference != 0 ? qPrintable(signedCount(outcome.countDifference)) : "");
        }
        if (measured.overlapShare > 0)
            std::printf("  (overlap %.1f %% of speech)", 100 * measured.overlapShare);
        std::printf("\n");
    }

    bool met = true;
    if (meetingCount > 0) {
        std::printf("\n| condition | right counts | mean DER | extra speakers per meeting | goal |\n|---|---|---|---|---|\n");
        for (size_t condition : chosen) {
            const MeetingTally &tally = tallies[condition];
            const MeetingCondition &goal = conditions[condition];
            const bool hasGoal = goal.rightCountGoal > 0;
            const bool meets = !hasGoal || tally.meets(goal);
            met = met && meets;
            const QString goalText = hasGoal ? QStringLiteral(">= %1/%2, <= %3 %: %4")
                                                   .arg(std::ceil(goal.rightCountGoal * tally.meetings - 1e-9))
                                                   .arg(tally.meetings)
                                                   .arg(goal.errorRateGoal * 100)
                                                   .arg(QLatin1String(meets ? "met" : "MISSED"))
                                             : QStringLiteral("none");
            std::printf("| %s | %d/%d | %.1f %% | %s to %s | %s |\n", goal.name.c_str(), tally.rightCounts,
                        tally.meetings, tally.meanErrorRate() * 100, qPrintable(signedCount(tally.fewestExtra)),
                        qPrintable(signedCount(tally.mostExtra)), qPrintable(goalText));
        }
    }
    if (aloneMeasured > 0) {
        std::printf("one voice alone for 30 minutes: one speaker for %d of %d voices\n", oneSpeaker, aloneMeasured);
        met = met && oneSpeaker == aloneMeasured;
    }
    std::printf("meeting goals on %s: %s\n", qPrintable(side), met ? "met" : "MISSED");
    return met;
}

// Each swept constant's outcomes on one meeting: [constant][value][planned condition].
using SweptMeeting = std::vector<std::vector<std::vector<Outcome>>>;

// Varies each constant judged on meetings on generated meetings of calibration voices, in the chosen
// conditions (by default those whose goal asks the right count in 12 of 15 meetings or more, the
// calibration's own kinds of music among them: the constants decide where turns are cut and how long a voice
// may grow before it splits, and so mostly the count), and on calibration voices alone. None of the held-out
// voices is heard, nor the held-out kinds of music.
VoidResult sweepMeetings(int meetingCount, int aloneCount, const std::vector<bool> &voiceKinds,
                         const QStringList &conditionNames, const QStringList &constantNames, int threads,
                         const QString &scratch)
{
    using namespace generated_meetings;
    const std::vector<MeetingCondition> &conditions = meetingConditions();
    const std::vector<size_t> chosen =
        chosenConditions(false, conditionNames, [&](size_t condition) { return conditions[condition].rightCountGoal >= 12.0 / 15 - 1e-9; });
    std::vector<PlannedMeeting> plans;
    for (bool realVoices : voiceKinds) {
        const std::vector<PlannedMeeting> kind = sidePlans(true, realVoices, meetingCount, aloneCount, chosen);
        plans.insert(plans.end(), kind.begin(), kind.end());
    }
    const Result<MeetingSources> sources = meetingSources();
    if (!sources)
        return std::unexpected(sources.error());
    const DiarizationParameters standard = DiarizationParameters::standard();
    const std::vector<SweptConstant> &constants = sweptConstants();
    auto judgedHere = [&](const SweptConstant &constant) {
        return std::string_view(constant.judgedOn) == "meetings" && namedToSweep(constant, constantNames);
    };
    const std::vector<Result<SweptMeeting>> results = measureAtOnce<SweptMeeting>(
        plans, threads, scratch, [&](const PlannedMeeting &planned, const QString &folder) -> Result<SweptMeeting> {
            SweptMeeting swept(constants.size());
            for (size_t constant = 0; constant < constants.size(); ++constant) {
                if (judgedHere(constants[constant]))
                    swept[constant].resize(constants[constant].values.size());
            }
            const VoidResult heard = hearMeeting(
                planned, *sources, folder, [&](size_t, const MeetingLayout &layout, const std::vector<float> &samples) {
                    for (size_t constant = 0; constant < constants.size(); ++constant) {
                        for (size_t index = 0; index < swept[constant].size(); ++index) {
                            DiarizationParameters parameters = standard;
                            parameters.*constants[constant].member = constants[constant].values[index];
                            swept[constant][index].push_back(
                                diarizeAndScore(DiarizationEngine(parameters), samples, layout.turns));
                        }
                    }
                });
            if (!heard)
                return std::unexpected(heard.error());
            return swept;
        });
    int meetingsHeard = 0;
    int aloneHeard = 0;
    for (size_t plan = 0; plan < plans.size(); ++plan) {
        if (!results[plan])
            reportSkipped(plans[plan], results[plan].error());
        else
            ++(plans[plan].alone ? aloneHeard : meetingsHeard);
    }

    std::printf("\nEach constant that acts only in meetings varied on %d generated meetings of calibration voices and\n"
                "on %d calibration voices alone for 30 minutes, the others at their built-in values. Wrong speaker\n"
                "counts per condition, voices alone split, and mean error rate over the meetings:\n",
                meetingsHeard, aloneHeard);
    for (size_t constant = 0; constant < constants.size(); ++constant) {
        const SweptConstant &swept = constants[constant];
        if (!judgedHere(swept))
            continue;
        std::printf("\n%-22s", swept.name);
        for (size_t condition : chosen)
            std::printf(" %10.10s", conditions[condition].name.c_str());
        std::printf(" %10s %11s\n", "alone", "error rate");
        std::vector<int> wrong;
        for (size_t index = 0; index < swept.values.size(); ++index) {
            std::vector<MeetingTally> tallies(chosen.size());
            int splitAlone = 0;
            for (size_t plan = 0; plan < plans.size(); ++plan) {
                if (!results[plan])
                    continue;
                const std::vector<Outcome> &outcomes = (*results[plan])[constant][index];
                if (plans[plan].alone) {
                    splitAlone += outcomes.front().countDifference != 0;
                    continue;
                }
                for (size_t position = 0; position < chosen.size(); ++position)
                    tallies[position].add(outcomes[position]);
            }
            wrong.push_back(splitAlone);
            double errorRate = 0;
            std::printf("%-22g", swept.values[index]);
            for (const MeetingTally &tally : tallies) {
                wrong.back() += tally.meetings - tally.rightCounts;
                errorRate += tally.meanErrorRate() / double(tallies.size());
                std::printf(" %10d", tally.meetings - tally.rightCounts);
            }
            std::printf(" %10d %10.2f%%\n", splitAlone, errorRate * 100);
        }
        printChoice(swept, wrong);
    }
    return {};
}

// What "sweep" and "measure" go through: the conversations and short clips of the set, and generated
// meetings.
struct RunOptions {
    bool conversations = true;
    int meetings = 0;
    int aloneVoices = 0;
    QStringList overrides; // "constant=value", in place of the built-in value
    QStringList meetingConditions; // name prefixes; empty for the mode's own choice
    QStringList sweptConstants; // names; empty for all
    int threads = 1;
    bool calibrationVoices = false; // measure: meetings of calibration voices in place of held-out ones
    std::vector<bool> voiceKinds{false, true}; // meetings of espeak-ng voices (false), with voices of real people (true)
};

int sweep(const QJsonObject &set, const RunOptions &options, const QString &scratch)
{
    if (options.conversations) {
        if (const int failed = sweepConversations(set, options.sweptConstants, scratch))
            return failed;
    }
    if (options.meetings > 0 || options.aloneVoices > 0) {
        if (VoidResult swept = sweepMeetings(options.meetings, options.aloneVoices, options.voiceKinds,
                                             options.meetingConditions, options.sweptConstants, options.threads, scratch);
            !swept)
            return fail(swept.error().message);
    }
    return 0;
}

int measure(const QJsonObject &set, const RunOptions &options, const QString &scratch)
{
    // The constants measured, as the engine writes them into its model folder, with any overrides in place
    // and read back as the engine reads them.
    if (VoidResult written = DiarizationParameters::standard().write(scratch); !written)
        return fail(written.error().message);
    const QString constantsPath = QDir(scratch).filePath(QLatin1String(DiarizationParameters::constantsFileName));
    QJsonObject constants = readSet(constantsPath).value_or(QJsonObject());
    for (const QString &override : options.overrides) {
        const QString name = override.section(QLatin1Char('='), 0, 0);
        bool number = false;
        const double value = override.section(QLatin1Char('='), 1).toDouble(&number);
        if (!constants.contains(name) || !number)
            return fail(QStringLiteral("not a constant and a number: %1").arg(override));
        constants.insert(name, value);
    }
    const QByteArray constantsBytes = QJsonDocument(constants).toJson(QJsonDocument::Indented);
    if (VoidResult written = writeFileAtomically(constantsPath, constantsBytes); !written)
        return fail(written.error().message);
    const Result<DiarizationParameters> parameters = DiarizationParameters::load(scratch);
    if (!parameters)
        return fail(parameters.error().message);
    std::printf("Engine constants:\n%s", constantsBytes.constData());
    const DiarizationEngine engine(*parameters);

    bool met = true;
    for (const auto &[key, name] : {std::pair{"calibration", "Calibration"}, std::pair{"heldOut", "Held-out"}}) {
        if (!options.conversations)
            break;
        const bool isHeldOut = std::string_view(key) == "heldOut";
        const QJsonObject side = set.value(QLatin1String(key)).toObject();
        printVoices(name, side);
        const Result<std::array<Tally, 3>> conversations = measureConversations(
            QStringLiteral("%1 conversations").arg(QLatin1String(name)), side.value(QStringLiteral("conversations")).toArray(),
            engine, scratch);
        if (!conversations)
            return fail(conversations.error().message);
        const Result<std::array<Tally, 3>> clips = measureConversations(
            QStringLiteral("%1 short clips (15 to 30 s, mostly too short for the criterion, so that the cut distance decides; no goal)").arg(QLatin1String(name)),
            side.value(QStringLiteral("shortClips")).toArray(), engine, scratch);
        if (!clips)
            return fail(clips.error().message);
        if (!isHeldOut)
            continue;
        bool conversationsMet = true;
        for (const Tally &tally : *conversations)
            conversationsMet = conversationsMet && tally.meetsGoals();
        std::printf("\nheld-out conversation goals (every 1-, 2- and 3-voice count right, >= 80%% of 4-voice ones, "
                    "mean error rate <= 5%%, in every condition): %s\n",
                    conversationsMet ? "met" : "MISSED");
        met = conversationsMet;
    }
    if (options.meetings > 0 || options.aloneVoices > 0) {
        for (bool realVoices : options.voiceKinds) {
            const Result<bool> meetingsMet =
                measureMeetings(options.meetings, options.aloneVoices, options.meetingConditions, options.threads,
                                options.calibrationVoices, realVoices, engine, scratch);
            if (!meetingsMet)
                return fail(meetingsMet.error().message);
            met = met && *meetingsMet;
        }
    }
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("plan"))
        return plan(arguments[2]);
    const bool sweeping = arguments.size() >= 3 && arguments[1] == QLatin1String("sweep");
    const bool measuring = arguments.size() >= 3 && arguments[1] == QLatin1String("measure");
    RunOptions options;
    // Measuring hears every held-out meeting and voice; sweeping, which diarizes each meeting once per value,
    // a few calibration ones.
    options.meetings = measuring ? 15 : 10;
    options.aloneVoices = measuring ? static_cast<int>(heldOutFamilies.size()) : 2;
    bool understood = sweeping || measuring;
    for (qsizetype index = 3; understood && index < arguments.size(); ++index) {
        bool number = false;
        if (arguments[index] == QLatin1String("--meetings-only"))
            options.conversations = false;
        else if (measuring && arguments[index] == QLatin1String("--calibration-voices"))
            options.calibrationVoices = true;
        else if (arguments[index] == QLatin1String("--meetings") && index + 1 < arguments.size())
            options.meetings = arguments[++index].toInt(&number);
        else if (arguments[index] == QLatin1String("--alone") && index + 1 < arguments.size())
            options.aloneVoices = arguments[++index].toInt(&number);
        else if (arguments[index] == QLatin1String("--threads") && index + 1 < arguments.size())
            options.threads = arguments[++index].toInt(&number);
        else if (measuring && arguments[index] == QLatin1String("--with") && index + 1 < arguments.size()) {
            options.overrides.append(arguments[++index]);
            number = true;
        } else if (arguments[index] == QLatin1String("--voices") && index + 1 < arguments.size()) {
            const QString kind = arguments[++index];
            number = kind == QLatin1String("espeak") || kind == QLatin1String("real");
            options.voiceKinds = {kind == QLatin1String("real")};
        } else if (arguments[index] == QLatin1String("--condition") && index + 1 < arguments.size()) {
            options.meetingConditions.append(arguments[++index]);
            number = true;
        } else if (sweeping && arguments[index] == QLatin1String("--constant") && index + 1 < arguments.size()) {
            options.sweptConstants.append(arguments[++index]);
            number = true;
        }
        understood = understood
            && (number || arguments[index] == QLatin1String("--meetings-only")
                || (measuring && arguments[index] == QLatin1String("--calibration-voices")));
    }
    if (!understood) {
        std::fprintf(stderr, "usage: calibrate_diarization plan SET.json\n"
                             "       calibrate_diarization sweep SET.json [--meetings N] [--alone N] [--meetings-only]\n"
                             "                                 [--threads N] [--voices espeak|real] [--condition NAME]...\n"
                             "                                 [--constant NAME]...\n"
                             "       calibrate_diarization measure SET.json [--meetings N] [--alone N] [--meetings-only]\n"
                             "                                 [--threads N] [--voices espeak|real] [--condition NAME]...\n"
                             "                                 [--with CONSTANT=VALUE]...\n"
                             "                                 [--calibration-voices]\n");
        return 2;
    }
    const Result<QJsonObject> set = readSet(arguments[2]);
    if (!set)
        return fail(set.error().message);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("no temporary folder"));
    return sweeping ? sweep(*set, options, scratch.path()) : measure(*set, options, scratch.path());
}
