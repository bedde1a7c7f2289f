/*
 * Checks speaker diarization from its parts up to the engine, without any real recording. Spectra
 * are compared with a direct transform, parameters are written, read back and damaged on disk, and
 * voice activity, statistics and clustering get signals made from fixed random seeds. Small
 * builders make tone bursts in noise and windows of invented voices, so each expected result
 * follows from how the input was made. The last test runs the engine itself on cancelled, silent
 * and empty input.
 */
#include "diarization/DiarizationEngine.h"
#include "diarization/DiarizationParameters.h"
#include "diarization/GaussianStatistics.h"
#include "diarization/PowerSpectrum.h"
#include "diarization/SpeakerClustering.h"
#include "diarization/VoiceActivity.h"

#include "platform/FileContents.h"
#include "platform/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

// Computes each bin a second time straight from the definition, real and imaginary part apart, and
// compares the squared magnitudes. That fixes the scaling as well: the power is neither divided by
// the size nor turned into a magnitude.
TEST(PowerSpectrum, MatchesTheDirectTransform)
{
    for (int size : {64, 512}) {
        SCOPED_TRACE(size);
        // Seeded with the size, so a failure repeats with the same samples.
        std::mt19937 random(size);
        std::uniform_real_distribution<float> sample(-1, 1);
        std::vector<float> frame(static_cast<size_t>(size));
        for (float &value : frame)
            value = sample(random);

        // A real frame of n samples has n / 2 + 1 distinct bins: 33 for 64 samples and 257 for
        // 512.
        std::vector<float> power(static_cast<size_t>(size / 2 + 1));
        PowerSpectrum(size).compute(frame.data(), power.data());
        for (int k = 0; k <= size / 2; ++k) {
            double real = 0;
            double imag = 0;
            for (int n = 0; n < size; ++n) {
                real += frame[static_cast<size_t>(n)] * std::cos(2 * std::numbers::pi * k * n / size);
                imag -= frame[static_cast<size_t>(n)] * std::sin(2 * std::numbers::pi * k * n / size);
            }
            // The tolerance is a thousandth of the expected power plus 0.001. For a power of 100
            // that is 0.101; the fixed part keeps bins near zero from failing on rounding.
            EXPECT_NEAR(power[static_cast<size_t>(k)], real * real + imag * imag, 1e-3 * (real * real + imag * imag) + 1e-3)
                << "bin " << k;
        }
    }
}

TEST(DiarizationParameters, AreWrittenOnFirstUseAndReadBack)
{
    QTemporaryDir folder;
    // This folder does not exist yet, so loading has to create it as well as the files.
    const QString models = folder.filePath(QStringLiteral("DiarizationModels"));
    const Result<DiarizationParameters> created = DiarizationParameters::loadOrCreate(models);
    ASSERT_TRUE(created) << created.error().message.toStdString();
    EXPECT_EQ(*created, DiarizationParameters::standard());
    // 40 bands of 257 weights, stored one band after another: 10280 values.
    EXPECT_EQ(created->melFilterBank.size(), 40u * 257u);
    // The listing is sorted by name and compared whole, so a leftover temporary file or a third
    // file would fail here.
    EXPECT_EQ(QDir(models).entryList(QDir::Files),
              (QStringList{QLatin1String(DiarizationParameters::constantsFileName),
                           QLatin1String(DiarizationParameters::filterBankFileName)}));

    // Every band of the bank holds weights, and they stay within one triangle's range.
    for (int band = 0; band < 40; ++band) {
        // Band 2, for example, starts at weight 514 and ends before 771.
        const auto row = created->melFilterBank.begin() + band * 257;
        EXPECT_GT(*std::max_element(row, row + 257), 0.3f) << "band " << band;
    }

    // Once there, the files are read and not written again (an atomic write would make a new file).
    const QString constants = QDir(models).filePath(QLatin1String(DiarizationParameters::constantsFileName));
    const QString bank = QDir(models).filePath(QLatin1String(DiarizationParameters::filterBankFileName));
    const std::optional<QString> constantsIdentity = fileIdentity(constants);
    const std::optional<QString> bankIdentity = fileIdentity(bank);
    // Both identities must exist, or two missing ones would compare equal below and prove nothing.
    ASSERT_TRUE(constantsIdentity && bankIdentity);
    EXPECT_EQ(DiarizationParameters::loadOrCreate(models).value(), *created);
    EXPECT_EQ(fileIdentity(constants), constantsIdentity);
    EXPECT_EQ(fileIdentity(bank), bankIdentity);
}

TEST(DiarizationParameters, ADamagedFolderFailsToLoadAndIsLeftAsItIs)
{
    // One way of spoiling a good folder. Each gets both paths and touches just one of the files,
    // so the failure can be put down to that one change.
    struct Damage {
        const char *name;
        std::function<void(const QString &constants, const QString &bank)> apply;
    };
    // Replaces one value and keeps the rest of the file valid, so the load can fail on that value
    // only.
    auto editConstants = [](const QString &constants, const char *key, const QJsonValue &value) {
        QJsonObject object = QJsonDocument::fromJson(readFileContents(constants).value()).object();
        object.insert(QLatin1String(key), value);
        ASSERT_TRUE(writeFileAtomically(constants, QJsonDocument(object).toJson()));
    };
    const std::vector<Damage> damages{
        {"constants are not JSON", [](const QString &constants, const QString &) { writeFileAtomically(constants, "{\"formatVers"); }},
        {"a constant is missing",
         [](const QString &constants, const QString &) {
             QJsonObject object = QJsonDocument::fromJson(readFileContents(constants).value()).object();
             object.remove(QStringLiteral("bicPenaltyWeight"));
             writeFileAtomically(constants, QJsonDocument(object).toJson());
         }},
        {"the previous format version", [&](const QString &constants, const QString &) { editConstants(constants, "formatVersion", 1); }},
        {"a constant out of range", [&](const QString &constants, const QString &) { editConstants(constants, "fftSize", 500); }},
        {"the filter bank is cut short", [](const QString &, const QString &bank) { QFile(bank).resize(1000); }},
        {"the filter bank is missing", [](const QString &, const QString &bank) { QFile::remove(bank); }},
        {"a filter weight is changed",
         [](const QString &, const QString &bank) {
             QByteArray bytes = readFileContents(bank).value();
             // Flipping one bit keeps the length of the file, so only a check of its contents can
             // notice this damage.
             bytes[4000] = char(bytes[4000] ^ 0x01);
             writeFileAtomically(bank, bytes);
         }},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir folder;
        // Every case starts from its own new folder, in which this first load writes good files to
        // damage.
        ASSERT_TRUE(DiarizationParameters::loadOrCreate(folder.path()));
        const QString constants = folder.filePath(QLatin1String(DiarizationParameters::constantsFileName));
        const QString bank = folder.filePath(QLatin1String(DiarizationParameters::filterBankFileName));
        damage.apply(constants, bank);
        // Read after the damage and before the load, as the state the load must not alter. A
        // missing file counts as empty here and again below, so one that was written anew would
        // show up.
        const QByteArray damagedConstants = readFileContents(constants).value_or(QByteArray());
        const QByteArray damagedBank = readFileContents(bank).value_or(QByteArray());

        const Result<DiarizationParameters> loaded = DiarizationParameters::loadOrCreate(folder.path());
        ASSERT_FALSE(loaded);
        // Callers can tell a cancelled load from a failed one, and damage must count as the
        // latter.
        EXPECT_FALSE(loaded.error().isCancellation());
        EXPECT_TRUE(loaded.error().message.startsWith(QStringLiteral("The diarization parameters are damaged: ")))
            << loaded.error().message.toStdString();
        // The engine loads from the same folder and must pass the failure on rather than fall back
        // to standard values.
        EXPECT_FALSE(DiarizationEngine::create(folder.path()));
        EXPECT_EQ(readFileContents(constants).value_or(QByteArray()), damagedConstants);
        EXPECT_EQ(readFileContents(bank).value_or(QByteArray()), damagedBank);
    }
}

namespace {

// A faint noise floor with 300 Hz tone bursts at the given times, 16 kHz.
std::vector<float> burstsInNoise(double seconds, const std::vector<std::pair<double, double>> &bursts)
{
    // A fixed seed gives the same noise in each call, so the results below do not vary from run to
    // run.
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.0005f);
    // Eight seconds make 128000 samples.
    std::vector<float> samples(static_cast<size_t>(seconds * 16000));
    for (size_t index = 0; index < samples.size(); ++index) {
        const double time = double(index) / 16000;
        samples[index] = noise(random);
        for (const auto &[start, end] : bursts) {
            // The end is exclusive: a burst from 1.0 to 2.0 covers samples 16000 to 31999. Its
            // amplitude of 0.3 is 600 times the deviation of the noise.
            if (time >= start && time < end)
                samples[index] += 0.3f * float(std::sin(2 * std::numbers::pi * 300 * time));
        }
    }
    return samples;
}

} // namespace

TEST(VoiceActivity, FindsSpeechStretchesAndBridgesOnlyShortPauses)
{
    const DiarizationParameters parameters = DiarizationParameters::standard();
    // A 0.15 s pause is bridged, a 0.5 s one is not; a 50 ms click is too short to be speech.
    const std::vector<float> samples = burstsInNoise(8, {{1.0, 2.0}, {2.15, 3.0}, {3.5, 4.5}, {5.5, 5.55}, {6.0, 7.0}});
    const std::vector<float> levels = VoiceActivity::frameLevels(samples, parameters, {}).value();
    // There is one level per frame, and frameCount must foresee that number from the sample count
    // alone.
    EXPECT_EQ(int(levels.size()), VoiceActivity::frameCount(samples.size(), parameters));
    const std::vector<SpeechStretch> stretches = VoiceActivity::speechStretches(levels, parameters);
    ASSERT_EQ(stretches.size(), 3u);
    // The bursts at 1.0 and 2.15 merge into one stretch, the one at 3.5 stays apart after its half
    // second of pause, and the click at 5.5 is gone: five bursts, three stretches.
    const std::vector<std::pair<double, double>> expected{{1.0, 3.0}, {3.5, 4.5}, {6.0, 7.0}};
    for (size_t index = 0; index < stretches.size(); ++index) {
        // Frame i covers 10 ms around 12.5 ms + 10 ms · i; a burst edge lands within two frames.
        EXPECT_NEAR(stretches[index].firstFrame * 0.01, expected[index].first, 0.03);
        // The end frame is one past the last, so a stretch up to 3.0 s ends near frame 300, give
        // or take three.
        EXPECT_NEAR(stretches[index].endFrame * 0.01, expected[index].second, 0.03);
    }
}

TEST(VoiceActivity, SilenceAndSteadyNoiseHoldNoSpeech)
{
    const DiarizationParameters parameters = DiarizationParameters::standard();
    // Digital silence, noise without a burst, and a loud input of only 100 samples. Those last
    // 6.25 ms, less than the 12.5 ms at which the first frame is centred, so a very short input
    // has to be handled too.
    const std::vector<std::vector<float>> cases{std::vector<float>(16000 * 5, 0.0f), burstsInNoise(5, {}),
                                                std::vector<float>(100, 0.2f)};
    for (const std::vector<float> &samples : cases) {
        const std::vector<float> levels = VoiceActivity::frameLevels(samples, parameters, {}).value();
        EXPECT_TRUE(VoiceActivity::speechStretches(levels, parameters).empty()) << samples.size() << " samples";
    }
}

TEST(VoiceActivity, FindsAVoiceAsQuietAsTheCrowdAroundItAndNotTheCrowd)
{
    // 20 s of a crowd's murmur (noise whose level wanders by a few decibels every 40 ms), and a voice in it for
    // 2 s three times: syllables of 150 ms with 100 ms between, about as loud as the murmur.
    DiarizationParameters parameters = DiarizationParameters::standard();
    constexpr int rate = 16000;
    const std::vector<std::pair<double, double>> voice{{3, 5}, {9, 11}, {15, 17}};
    std::mt19937 random(4);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::uniform_real_distribution<double> wander(-3, 3);
    std::vector<float> samples(20 * rate);
    double gain = 1;
    for (size_t index = 0; index < samples.size(); ++index) {
        const double time = double(index) / rate;
        // A new gain every 640 samples, which is 40 ms. Up to 3 dB either way scales the noise by
        // 0.71 to 1.41.
        if (index % (rate / 25) == 0)
            gain = std::pow(10.0, wander(random) / 20);
        samples[index] = float(gain) * noise(random);
        // Syllables repeat every 0.25 s from the start of the span. At 3.05 s the remainder is
        // 0.05 and the voice sounds; at 3.20 s it is 0.20 and there is a gap.
        const bool voiced = std::any_of(voice.begin(), voice.end(), [&](const auto &span) {
            return time >= span.first && time < span.second && std::fmod(time - span.first, 0.25) < 0.15;
        });
        // The two tones together have an effective level of about 0.028, against 0.02 for the
        // noise before its gain.
        if (voiced)
            samples[index] += 0.035f * float(std::sin(2 * std::numbers::pi * 180 * time) + 0.5 * std::sin(2 * std::numbers::pi * 360 * time));
    }
    const std::vector<float> levels = VoiceActivity::frameLevels(samples, parameters, {}).value();
    // The share of the voice's frames and of the murmur's alone (away from the voice) found as speech.
    auto shares = [&](const std::vector<SpeechStretch> &stretches) {
        // Stretches are spread out into one flag per frame, so they can be counted against the
        // known times of the voice.
        std::vector<bool> speech(levels.size(), false);
        for (const SpeechStretch &stretch : stretches)
            std::fill(speech.begin() + stretch.firstFrame, speech.begin() + stretch.endFrame, true);
        int voiceFrames = 0, voiceFound = 0, murmurFrames = 0, murmurFound = 0;
        for (size_t frame = 0; frame < levels.size(); ++frame) {
            const double time = 0.0125 + 0.01 * double(frame);
            // The gaps between syllables count as voice here, so a high share needs whole phrases
            // to be found and not only the syllables.
            const bool inVoice = std::any_of(voice.begin(), voice.end(), [&](const auto &span) {
                return time >= span.first && time < span.second;
            });
            // Frames within half a second of the voice but outside it count on neither side, so a
            // stretch that starts a little early or ends a little late is not held against the
            // murmur. A frame at 2.7 s is one of these.
            const bool nearVoice = std::any_of(voice.begin(), voice.end(), [&](const auto &span) {
                return time >= span.first - 0.5 && time < span.second + 0.5;
            });
            voiceFrames += inVoice;
            voiceFound += inVoice && speech[frame];
            murmurFrames += !nearVoice;
            murmurFound += !nearVoice && speech[frame];
        }
        // About 600 frames lie in the voice and about 1100 in the murmur alone, so neither
        // division is by zero.
        return std::pair{double(voiceFound) / voiceFrames, double(murmurFound) / murmurFrames};
    };
    const auto [voiceFound, murmurFound] = shares(VoiceActivity::speechStretches(levels, parameters));
    // The bounds work together: marking everything as speech would pass this one and fail the
    // next.
    EXPECT_GT(voiceFound, 0.8) << murmurFound;
    EXPECT_LT(murmurFound, 0.05);
    // Frame by frame alone, the voice hardly stands out of the murmur.
    parameters.quietSpeechMarginDecibels = 1000;
    // A margin of 1000 dB is out of reach, so quiet speech can no longer be found that way. The
    // levels are the same as before, which puts the gain from under 0.3 to over 0.8 down to that
    // rule.
    EXPECT_LT(shares(VoiceActivity::speechStretches(levels, parameters)).first, 0.3) << voiceFound;
}

TEST(GaussianStatistics, MeasureTheSpreadOfTheirFramesAndTellTwoSourcesFromOne)
{
    // Frames at ±1 along the first axis and ±2 along the second: variances 1 and 4, no covariance.
    GaussianStatistics spread(2);
    for (const auto &frame : std::vector<std::array<float, 2>>{{1, 0}, {-1, 0}, {0, 2}, {0, -2}, {1, 0}, {-1, 0}, {0, 2}, {0, -2}})
        spread.add(frame.data());
    // Over all eight frames, half of them zero on each axis, the variances are 4 · 1 / 8 = 0.5 and
    // 4 · 4 / 8 = 2. The sum is divided by the count, not by one less, and 0.01 is added to each
    // variance before the logarithm.
    EXPECT_NEAR(spread.logCovarianceDeterminant(), std::log(0.5 + 0.01) + std::log(2.0 + 0.01), 1e-9);
    // Identical frames have no spread of their own, yet a finite determinant.
    GaussianStatistics still(2);
    for (int index = 0; index < 5; ++index)
        still.add(std::array<float, 2>{3, 3}.data());
    // Both variances are zero here, so only the added 0.01 remains. Without it the determinant
    // would be zero and its logarithm minus infinity.
    EXPECT_NEAR(still.logCovarianceDeterminant(), 2 * std::log(0.01), 1e-9);

    // Draws frames of unit spread whose first axis alone is moved, so an offset of 2.0 means two
    // spreads apart. Equal seeds would give equal noise, hence the seed as an argument.
    auto frames = [](double offset, int count, quint32 seed) {
        std::mt19937 random(seed);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        GaussianStatistics statistics(3);
        for (int index = 0; index < count; ++index) {
            const std::array<float, 3> frame{float(offset) + noise(random), noise(random), noise(random)};
            statistics.add(frame.data());
        }
        return statistics;
    };
    // The verdict on sets heard for a long time is the one on the same sets heard for the largest count: a
    // small difference between two stretches of one voice does not turn into two voices with length, and a
    // voice heard briefly beside one heard all along is weighed as fully as it was heard.
    struct Case {
        const char *name;
        double offset;
        int countA;
        int countB;
        bool twoSources;
    };
    for (const Case &test : std::vector<Case>{{"the same source", 0.0, 300, 300, false},
                                              {"a source two spreads away", 2.0, 300, 300, true},
                                              {"a source far away", 6.0, 300, 300, true},
                                              {"a slightly moved source", 0.3, 300, 300, false},
                                              {"a slightly moved source heard long", 0.3, 30000, 30000, false},
                                              {"a source two spreads away heard long", 2.0, 30000, 30000, true},
                                              {"a source two spreads away beside one heard 100 times as long", 2.0,
                                               30000, 300, true},
                                              {"a slightly moved source beside one heard 100 times as long", 0.3,
                                               30000, 300, false}}) {
        SCOPED_TRACE(test.name);
        // Different seeds, so even the same source is compared through two separate draws and not
        // with a copy of itself.
        const GaussianStatistics a = frames(0, test.countA, 1);
        const GaussianStatistics b = frames(test.offset, test.countB, 2);
        const double ab = GaussianStatistics::separationEvidence(a, a.logCovarianceDeterminant(), b,
                                                                 b.logCovarianceDeterminant(), 2.5, 600);
        const double ba = GaussianStatistics::separationEvidence(b, b.logCovarianceDeterminant(), a,
                                                                 a.logCovarianceDeterminant(), 2.5, 600);
        // The sign is the verdict: above zero the sets come from two sources, otherwise from one.
        EXPECT_EQ(ab > 0, test.twoSources) << ab;
        // Swapping the two sets must not change the evidence beyond rounding, since a clustering
        // has no first and second speaker.
        EXPECT_NEAR(ab, ba, 1e-6 * std::abs(ab));
    }
}

namespace {

// Windows of voices that differ in one of a few directions: each window's embedding is scattered around the
// direction of its voice in `voices`, and its 150 frames are drawn around the mean of its voice in
// `frameVoices` (the same voices when empty).
struct SyntheticWindows {
    // Laid end to end, eight values per window, so window 3 starts at value 24. There is one entry
    // in the statistics for each such group, in the same order.
    std::vector<float> embeddings;
    std::vector<GaussianStatistics> statistics;
};

// Voices are numbered 0 to 3. Giving frames other voices than the embeddings makes the two sources
// of evidence disagree on purpose.
SyntheticWindows windowsOf(const std::vector<int> &voices, const std::vector<int> &frameVoices = {})
{
    constexpr int dimension = 8;
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    SyntheticWindows windows;
    for (size_t window = 0; window < voices.size(); ++window) {
        // Voice 1 raises values 1 and 5 from 1 to 2 and leaves the others at 1. The scatter of
        // 0.02 is far smaller than that step, so windows of one voice stay close together.
        for (int index = 0; index < dimension; ++index)
            windows.embeddings.push_back(1.0f + (index % 4 == voices[window] ? 1.0f : 0.0f) + 0.02f * noise(random));
        const int frameVoice = frameVoices.empty() ? voices[window] : frameVoices[window];
        // The reference holds only until the next window is added, as the vector may move its
        // elements then.
        GaussianStatistics &statistics = windows.statistics.emplace_back(dimension);
        std::array<float, dimension> frame{};
        for (int count = 0; count < 150; ++count) {
            // The mean is 2 on the two axes of the voice and 0 elsewhere, with unit noise, so
            // voices overlap in single frames and part clearly over 150.
            for (int index = 0; index < dimension; ++index)
                frame[static_cast<size_t>(index)] = (index % 4 == frameVoice ? 2.0f : 0.0f) + noise(random);
            statistics.add(frame.data());
        }
    }
    return windows;
}

// Lengthens a pattern without changing its order, so repeating the voices and the expected labels
// equally often keeps them in step.
std::vector<int> repeated(const std::vector<int> &pattern, int times)
{
    std::vector<int> result;
    for (int time = 0; time < times; ++time)
        result.insert(result.end(), pattern.begin(), pattern.end());
    return result;
}

// Lets every window take part in forming the speakers. The 8 has to match the dimension windowsOf
// uses.
Result<std::vector<int>> clusterAllVoting(const SyntheticWindows &windows)
{
    return SpeakerClustering::cluster(windows.embeddings, 8, windows.statistics,
                                      std::vector<bool>(windows.statistics.size(), true),
                                      DiarizationParameters::standard(), {});
}

} // namespace

TEST(SpeakerClustering, CutsTheWindowsOfAShortRecordingAtTheCalibratedDistance)
{
    // The longest case has twelve windows. Should the parameter drop to that or below, the cases
    // would no longer test the rule for short recordings, and this stops the test.
    ASSERT_LT(12, DiarizationParameters::standard().shortestCriterionWindows);
    struct Case {
        const char *name;
        std::vector<int> voices;
        std::vector<int> labels;
    };
    const std::vector<Case> cases{
        {"one voice", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"two voices, interleaved", {1, 1, 2, 1, 2, 2, 1, 2}, {0, 0, 1, 0, 1, 1, 0, 1}},
        {"three voices", {3, 0, 0, 2, 3, 2, 0, 3, 2, 2}, {0, 1, 1, 2, 0, 2, 1, 0, 2, 2}},
        // Even with frames of its own, one window of twelve is under a tenth: a stray part of the nearest
        // speaker, not a speaker.
        {"a voice heard once joins a larger one", {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2},
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0}},
    };
    // Labels are numbered in order of first appearance, whatever the voice is called: voices 3, 0,
    // 0, 2 give labels 0, 1, 1, 2.
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::vector<int> labels = clusterAllVoting(windowsOf(test.voices)).value();
        if (std::string(test.name) == "a voice heard once joins a larger one") {
            // Which large group the stray window joins depends on its direction; it must be one of them.
            EXPECT_EQ(std::vector<int>(labels.begin(), labels.end() - 1),
                      std::vector<int>(test.labels.begin(), test.labels.end() - 1));
            // Eleven windows form groups 0 and 1, so a label of 2 would mean the stray window had
            // become a speaker.
            EXPECT_LT(labels.back(), 2);
        } else {
            EXPECT_EQ(labels, test.labels);
        }
    }
}

TEST(SpeakerClustering, CountsTheVoicesOfALongerRecordingByTheirFrames)
{
    struct Case {
        const char *name;
        std::vector<int> voices;
        // Empty when the frames come from the same voices as the embeddings.
        std::vector<int> frameVoices;
        std::vector<int> labels;
    };
    std::vector<int> heardTwice(24, 0);
    // Two of twenty-four windows are about 8 %, yet they bring 300 frames. The list also serves as
    // the expected labels, because voice 0 comes first and so is labelled 0.
    heardTwice[5] = heardTwice[17] = 1;
    const std::vector<Case> cases{
        {"one voice", std::vector<int>(20, 0), {}, std::vector<int>(20, 0)},
        {"two voices, interleaved", repeated({1, 1, 2, 1, 2, 2, 1, 2}, 3), {}, repeated({0, 0, 1, 0, 1, 1, 0, 1}, 3)},
        {"three voices", repeated({3, 0, 0, 2, 3, 2, 0, 3, 2, 2}, 2), {}, repeated({0, 1, 1, 2, 0, 2, 1, 0, 2, 2}, 2)},
        // Under a tenth of the windows, but frames enough to be told apart: a speaker of its own.
        {"a voice heard in two windows of twenty-four", heardTwice, {}, heardTwice},
        // Windows far apart by their embeddings whose frames come from one source are one speaker.
        {"two kinds of window, frames of one voice", repeated({1, 2}, 10), std::vector<int>(20, 0), std::vector<int>(20, 0)},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Checked for each case, so that all of them are long enough for speakers to be counted by
        // their frames.
        ASSERT_GE(int(test.voices.size()), DiarizationParameters::standard().shortestCriterionWindows);
        EXPECT_EQ(clusterAllVoting(windowsOf(test.voices, test.frameVoices)).value(), test.labels);
    }
}

TEST(SpeakerClustering, WindowsThatDoNotVoteJoinTheNearestSpeaker)
{
    // Four windows of each voice. The last two are of voices 2 and 1, so they should take labels 1
    // and 0.
    const SyntheticWindows windows = windowsOf({1, 1, 1, 2, 2, 2, 2, 1});
    // The last two windows do not vote; they join the speakers they resemble.
    const std::vector<bool> voting{true, true, true, true, true, true, false, false};
    const DiarizationParameters parameters = DiarizationParameters::standard();
    // Windows without a vote still get a label, and the result keeps one label per window in the
    // order given.
    EXPECT_EQ(SpeakerClustering::cluster(windows.embeddings, 8, windows.statistics, voting, parameters, {}).value(),
              (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 0}));
    // No windows at all is a success with no labels, not an error.
    EXPECT_TRUE(SpeakerClustering::cluster({}, 8, {}, {}, parameters, {}).value().empty());
}

TEST(DiarizationEngine, StopsWhenCancelledAndFindsNothingInSilence)
{
    const DiarizationEngine engine(DiarizationParameters::standard());
    const std::vector<float> speechLike = burstsInNoise(6, {{0.5, 2.5}, {3.0, 5.5}});
    std::stop_source stop;
    // Stopped before any work begins, so the outcome does not depend on timing.
    stop.request_stop();
    const Result<std::vector<DiarizationEngineSegment>> cancelled = engine.diarize(speechLike, stop.get_token());
    ASSERT_FALSE(cancelled);
    // A cancelled run is an error of its own kind, not an empty result, which would read as a
    // recording without speech.
    EXPECT_TRUE(cancelled.error().isCancellation());

    // Silence and an empty recording both succeed with no segments. The value is taken directly,
    // so neither may come back as an error.
    EXPECT_TRUE(engine.diarize(std::vector<float>(16000 * 3, 0.0f), {}).value().empty());
    EXPECT_TRUE(engine.diarize({}, {}).value().empty());

    const SyntheticWindows windows = windowsOf({0, 1, 0, 1});
    // Clustering is handed the same stopped token, since it has to heed a stop by itself and not
    // rely on the engine's check.
    const Result<std::vector<int>> clustering = SpeakerClustering::cluster(
        windows.embeddings, 8, windows.statistics, std::vector<bool>(4, true), DiarizationParameters::standard(),
        stop.get_token());
    ASSERT_FALSE(clustering);
    EXPECT_TRUE(clustering.error().isCancellation());
}
