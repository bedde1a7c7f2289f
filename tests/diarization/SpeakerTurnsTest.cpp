#include "diarization/DiarizationParameters.h"
#include "diarization/SpeakerChanges.h"
#include "diarization/SpeakerMerging.h"
#include "diarization/SpeakerResegmentation.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <cmath>
#include <random>
#include <tuple>

namespace {

constexpr int featureCount = 3;

// Frames of made-up voices: each voice a unit Gaussian around its own centre on the first feature.
struct Voices {
    std::vector<float> features;
    std::mt19937 random{5};

    // Appends `count` frames of the voice centred at `centre`.
    void speak(double centre, int count)
    {
        std::normal_distribution<float> noise(0.0f, 1.0f);
        for (int frame = 0; frame < count; ++frame) {
            features.push_back(float(centre) + noise(random));
            features.push_back(noise(random));
            features.push_back(noise(random));
        }
    }
    int frames() const { return int(features.size()) / featureCount; }
};

// The same speakers in the same order, each span's ends within `frames` of the expected.
void expectSpansNear(const std::vector<LabelledSpan> &found, const std::vector<LabelledSpan> &expected, int frames)
{
    ASSERT_EQ(found.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(found[index].speaker, expected[index].speaker) << "span " << index;
        EXPECT_NEAR(found[index].firstFrame, expected[index].firstFrame, frames) << "span " << index;
        EXPECT_NEAR(found[index].endFrame, expected[index].endFrame, frames) << "span " << index;
    }
}

// Appends `frames` frames of `dimension` unit-spread features, the first two around `first` and `second`, the
// others around 0.
void appendFrames(std::vector<float> &features, int dimension, int frames, double first, double second,
                  std::mt19937 &random)
{
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int frame = 0; frame < frames; ++frame) {
        features.push_back(float(first) + noise(random));
        features.push_back(float(second) + noise(random));
        for (int index = 2; index < dimension; ++index)
            features.push_back(noise(random));
    }
}

} // namespace

TEST(SpeakerChanges, CutAStretchWhereTheVoiceChangesAndNowhereElse)
{
    const DiarizationParameters parameters = DiarizationParameters::standard();
    ASSERT_EQ(parameters.changeWindowSeconds, 1.0); // 100 frames a side
    struct Case {
        const char *name;
        std::vector<std::pair<double, int>> turns; // voice centre, frames
        std::vector<int> changes;
    };
    for (const Case &test : std::vector<Case>{
             {"one voice", {{0, 600}}, {}},
             {"two voices", {{0, 300}, {4, 300}}, {300}},
             {"a voice, another and the first again", {{0, 250}, {4, 250}, {0, 250}}, {250, 500}},
             {"a stretch too short for a second on either side", {{0, 120}, {4, 60}}, {}},
         }) {
        SCOPED_TRACE(test.name);
        Voices voices;
        for (const auto &[centre, frames] : test.turns)
            voices.speak(centre, frames);
        const std::vector<SpeechStretch> split =
            SpeakerChanges::split({{0, voices.frames()}}, voices.features, featureCount, parameters, {}).value();
        ASSERT_EQ(split.size(), test.changes.size() + 1);
        EXPECT_EQ(split.front().firstFrame, 0);
        EXPECT_EQ(split.back().endFrame, voices.frames());
        for (size_t index = 0; index < test.changes.size(); ++index) {
            EXPECT_NEAR(split[index].endFrame, test.changes[index], 5);
            EXPECT_EQ(split[index].endFrame, split[index + 1].firstFrame);
        }
    }

    std::stop_source stop;
    stop.request_stop();
    Voices long_;
    long_.speak(0, 10000);
    const Result<std::vector<SpeechStretch>> cancelled =
        SpeakerChanges::split({{0, long_.frames()}}, long_.features, featureCount, parameters, stop.get_token());
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(cancelled.error().isCancellation());
}

TEST(SpeakerResegmentation, GivesShortTurnsToTheirVoiceAndDropsSpeakersWithoutATurnOfTheirOwn)
{
    const DiarizationParameters parameters = DiarizationParameters::standard();
    // Voice A (centre 0) for 8 s, a back-channel of voice B (centre 5) for 0.45 s, A again, then B for 8 s.
    Voices voices;
    voices.speak(0, 800);
    voices.speak(5, 45);
    voices.speak(0, 555);
    voices.speak(5, 800);
    const std::vector<float> levels(size_t(voices.frames()), -20.0f);
    const std::vector<SpeechStretch> stretches{{0, voices.frames()}};
    const std::vector<LabelledSpan> expected{{0, 800, 0}, {800, 845, 1}, {845, 1400, 0}, {1400, 2200, 1}};

    struct Case {
        const char *name;
        std::vector<LabelledSpan> found;
    };
    for (const Case &test : std::vector<Case>{
             {"the back-channel inside the turn around it", {{0, 1400, 0}, {1400, 2200, 1}}},
             // Windows across the two changes made a third speaker of their own, heard for 5 s in all but
             // never for 4 s at a stretch.
             {"a speaker of the seams", {{0, 650, 0}, {650, 1000, 2}, {1000, 1250, 0}, {1250, 1550, 2}, {1550, 2200, 1}}},
         }) {
        SCOPED_TRACE(test.name);
        const std::vector<LabelledSpan> refined =
            SpeakerResegmentation::refine(stretches, test.found, voices.features, featureCount, levels, parameters, {})
                .value();
        expectSpansNear(refined, expected, 3);
    }
}

TEST(SpeakerResegmentation, FramesFarBelowTheirStretchsLoudestFollowTheirNeighbours)
{
    // Voice A (centre 0) for 8 s at -20 dB, then for 6 s something else (centre 5) 15 dB quieter, as music
    // between two sentences would be, then A again; all one stretch, and the quiet sound was found a speaker.
    Voices voices;
    voices.speak(0, 800);
    voices.speak(5, 600);
    voices.speak(0, 800);
    std::vector<float> levels(size_t(voices.frames()), -20.0f);
    std::fill(levels.begin() + 800, levels.begin() + 1400, -35.0f);
    const std::vector<LabelledSpan> found{{0, 800, 0}, {800, 1400, 1}, {1400, 2200, 0}};

    struct Case {
        const char *name;
        double rangeDecibels;
        std::vector<LabelledSpan> expected;
    };
    for (const Case &test : std::vector<Case>{
             {"within the range, the quiet sound keeps a model of its own", 20, found},
             {"beyond it, it shapes no model and goes with the voice around it", 10, {{0, 2200, 0}}},
         }) {
        SCOPED_TRACE(test.name);
        DiarizationParameters parameters = DiarizationParameters::standard();
        parameters.voiceModelFrameRangeDecibels = test.rangeDecibels;
        // The windows' range set the other way round, so that only the voice models' own can decide.
        parameters.loudestFrameRangeDecibels = 30 - test.rangeDecibels;
        const std::vector<LabelledSpan> refined =
            SpeakerResegmentation::refine({{0, voices.frames()}}, found, voices.features, featureCount, levels, parameters, {})
                .value();
        expectSpansNear(refined, test.expected, 3);
    }
}

TEST(SpeakerResegmentation, DropsASpeakerOfOverlappedSpeechAndKeepsAVoiceOfShortReplies)
{
    const DiarizationParameters parameters = DiarizationParameters::standard();
    ASSERT_LT(parameters.longestOverlapSeconds, 6.0);
    ASSERT_GT(parameters.longestOverlapSeconds, 2.5);
    // Voices A and B take long turns; where one hands over to the other, both talk at once for 2.5 s, and
    // those frames (between the two voices) were found a speaker of their own, which also once holds 4.5 s
    // of such sound inside A's turn, long enough to pass for a voice's own turn. Voice C speaks between them,
    // mostly in turns of 6 s, some of its replies as short as the overlaps.
    constexpr int dimension = 3;
    enum Voice { a, b, c, both };
    const std::array<std::pair<double, double>, 4> centres{{{0, 0}, {5, 0}, {0, 5}, {2.5, 0}}};
    std::mt19937 random(17);
    std::vector<float> features;
    std::vector<LabelledSpan> found;
    std::vector<Voice> voiceOf;
    auto speak = [&](Voice voice, int frames) {
        const int first = int(voiceOf.size());
        appendFrames(features, dimension, frames, centres[voice].first, centres[voice].second, random);
        voiceOf.insert(voiceOf.end(), size_t(frames), voice);
        found.push_back({first, first + frames, int(voice)});
    };
    for (int round = 0; round < 6; ++round) {
        speak(a, 800);
        speak(both, 250);
        speak(b, 800);
        speak(c, 600);
        speak(a, 800);
        if (round == 3) {
            speak(both, 450);
            speak(a, 800);
        }
        speak(c, 250);
        speak(b, 800);
        speak(both, 250);
    }
    const int frames = int(voiceOf.size());
    const std::vector<LabelledSpan> refined =
        SpeakerResegmentation::refine({{0, frames}}, found, features, dimension, std::vector<float>(size_t(frames), -20.0f),
                                      parameters, {})
            .value();

    // Each voice's own frames, but for a few at each change, go to one speaker of its own; the overlapped
    // ones go to A or B.
    std::vector<int> speakerOf(size_t(frames), -1);
    for (const LabelledSpan &span : refined)
        std::fill(speakerOf.begin() + span.firstFrame, speakerOf.begin() + span.endFrame, span.speaker);
    std::array<std::map<int, int>, 4> heardAs;
    for (int frame = 0; frame < frames; ++frame)
        ++heardAs[voiceOf[size_t(frame)]][speakerOf[size_t(frame)]];
    auto mostlyAs = [&](Voice voice) {
        const auto most = std::max_element(heardAs[voice].begin(), heardAs[voice].end(),
                                           [](const auto &x, const auto &y) { return x.second < y.second; });
        int total = 0;
        for (const auto &[speaker, count] : heardAs[voice])
            total += count;
        EXPECT_GT(most->second, 0.97 * total) << "voice " << voice;
        return most->first;
    };
    const std::set<int> voices{mostlyAs(a), mostlyAs(b), mostlyAs(c)};
    EXPECT_EQ(voices.size(), 3u);
    int speakerCount = 0;
    for (const LabelledSpan &span : refined)
        speakerCount = std::max(speakerCount, span.speaker + 1);
    EXPECT_EQ(speakerCount, 3);
    for (const auto &[speaker, count] : heardAs[both])
        EXPECT_TRUE(speaker == mostlyAs(a) || speaker == mostlyAs(b)) << count << " overlapped frames as " << speaker;
}

TEST(SpeakerMerging, JoinsSpeakersWhoseWindowsSoundAlikeAndKeepsTheOthers)
{
    const double mergeDistance = DiarizationParameters::standard().speakerMergeDistance;
    ASSERT_GT(mergeDistance, 0);
    // Back-to-back windows of 300 frames, each heard from one voice and given by the spans to one speaker.
    // The voices' window embeddings point about as far apart as the closest two voices of a real meeting.
    constexpr int windowFrames = 300;
    const std::array<std::array<float, 4>, 2> voiceDirections{{{1.0f, 0.3f, 0.0f, 0.0f}, {1.0f, 0.3f, 0.5f, 0.0f}}};
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> windows; // voice, speaker found
        double mergeDistance;
        std::vector<LabelledSpan> expected;
    };
    std::vector<std::pair<int, int>> oneVoiceFlipping;
    for (int window = 0; window < 20; ++window)
        oneVoiceFlipping.emplace_back(0, window % 3 == 0 ? 0 : 1);
    std::vector<std::pair<int, int>> threeSpeakersTwoVoices;
    for (const auto &[voice, speaker, count] : std::vector<std::tuple<int, int, int>>{{0, 0, 6}, {1, 1, 6}, {1, 2, 6}, {0, 0, 2}})
        threeSpeakersTwoVoices.insert(threeSpeakersTwoVoices.end(), size_t(count), {voice, speaker});
    std::vector<std::pair<int, int>> twoVoices(10, {0, 0});
    twoVoices.insert(twoVoices.end(), 10, {1, 1});
    for (const Case &test : std::vector<Case>{
             {"one voice as two speakers that take turns inside its sentences", oneVoiceFlipping, mergeDistance,
              {{0, 6000, 0}}},
             {"the same, with nothing closer than no distance at all", oneVoiceFlipping, 0.0, {}},
             {"two voices", twoVoices, mergeDistance, {{0, 3000, 0}, {3000, 6000, 1}}},
             {"three speakers, the later two one voice", threeSpeakersTwoVoices, mergeDistance,
              {{0, 1800, 0}, {1800, 5400, 1}, {5400, 6000, 0}}},
         }) {
        SCOPED_TRACE(test.name);
        std::mt19937 random(9);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        std::vector<SpeakerWindow> windows;
        std::vector<float> embeddings;
        std::vector<LabelledSpan> spans;
        for (const auto &[voice, speaker] : test.windows) {
            const int first = int(windows.size()) * windowFrames;
            windows.push_back({0, first, first + windowFrames});
            for (float value : voiceDirections[size_t(voice)])
                embeddings.push_back(value + noise(random));
            if (!spans.empty() && spans.back().speaker == speaker)
                spans.back().endFrame += windowFrames;
            else
                spans.push_back({first, first + windowFrames, speaker});
        }
        const std::vector<bool> voting(windows.size(), true);
        const std::vector<LabelledSpan> joined =
            SpeakerMerging::join(spans, WindowVoices{windows, embeddings, 4, voting}, test.mergeDistance);
        // No expected spans: the speakers as they were found.
        EXPECT_EQ(joined, test.expected.empty() ? spans : test.expected);
    }
}

TEST(SpeakerMerging, JoinsSpeakersThatHandOverEverySecondOnlyWhenTheySoundAlike)
{
    const DiarizationParameters parameters = DiarizationParameters::standard();
    const double framesPerSecond = double(parameters.sampleRate) / parameters.frameHop;
    const int longestBreak = static_cast<int>(std::lround(parameters.longestSmoothedGapSeconds * framesPerSecond));
    const double handoversPerSecond = parameters.speakerHandoversPerSecond;
    const double mergeDistance = parameters.alternatingMergeDistance;
    ASSERT_LT(handoversPerSecond, 1.0);
    // Window embeddings of three voices: the first two nearer each other than either to the third, yet
    // plainly two voices.
    const std::array<std::array<float, 4>, 3> voiceDirections{
        {{1.0f, 0.3f, 0.0f, 0.0f}, {1.0f, 0.3f, 0.8f, 0.0f}, {0.2f, 1.0f, 0.0f, 0.6f}}};

    // Spans back to back from frame 0, each (speaker, frames, pause after it in frames).
    auto laidOut = [](const std::vector<std::tuple<int, int, int>> &runs) {
        std::vector<LabelledSpan> spans;
        int at = 0;
        for (const auto &[speaker, frames, pause] : runs) {
            spans.push_back({at, at + frames, speaker});
            at += frames + pause;
        }
        return spans;
    };
    // Two voices in turns of 6-9 s with 0.3 s between them; the first voice's turns flip between speakers 0
    // and 1 about every 0.8 s, as a room's echo makes its models do.
    std::vector<std::tuple<int, int, int>> echoing;
    std::vector<std::tuple<int, int, int>> echoingJoined;
    for (int turn = 0; turn < 12; ++turn) {
        for (int piece = 0; piece < 8; ++piece)
            echoing.emplace_back(piece % 2 == 0 ? 0 : 1, 80, piece == 7 ? 30 : 0);
        echoingJoined.emplace_back(0, 640, 30);
        echoing.emplace_back(2, 600 + 30 * (turn % 4), 30);
        echoingJoined.emplace_back(1, 600 + 30 * (turn % 4), 30);
    }
    // Three voices in turns of 4-6 s with 0.1 s between them, a back-channel of 0.45 s in every other turn:
    // each pair hands over about every two seconds of the lesser one's speech.
    std::vector<std::tuple<int, int, int>> quick;
    for (int turn = 0; turn < 30; ++turn) {
        if (turn % 2 == 0) {
            quick.emplace_back(turn % 3, 200, 0);
            quick.emplace_back((turn + 1) % 3, 45, 0);
            quick.emplace_back(turn % 3, 200 + 10 * (turn % 5), 10);
        } else {
            quick.emplace_back(turn % 3, 400 + 10 * (turn % 5), 10);
        }
    }
    // One voice split in two halves that hand over every 0.8 s, and a third speaker that hands over with
    // each half every 2.5 s of its speech: less often than the rate with either, more often with both
    // together once they are joined.
    std::vector<std::tuple<int, int, int>> besideAJoin;
    std::vector<std::tuple<int, int, int>> besideAJoinJoined;
    for (int turn = 0; turn < 12; ++turn) {
        for (int piece = 0; piece < 8; ++piece)
            besideAJoin.emplace_back(piece % 2 == 0 ? 0 : 1, 80, 0);
        besideAJoin.emplace_back(2, 250, 0);
        besideAJoinJoined.emplace_back(0, 640, 0);
        besideAJoinJoined.emplace_back(1, 250, 0);
    }
    struct Case {
        const char *name;
        std::vector<LabelledSpan> spans;
        std::vector<int> voiceOfSpeaker;
        double handoversPerSecond;
        std::vector<LabelledSpan> expected; // none: the spans as they were
    };
    for (const Case &test : std::vector<Case>{
             {"one voice as two halves that hand over every 0.8 s", laidOut(echoing), {0, 0, 2}, handoversPerSecond,
              laidOut(echoingJoined)},
             {"the same, with a rate no speaker reaches", laidOut(echoing), {0, 0, 2}, 1000, {}},
             {"two voices in pieces that hand over every 0.8 s", laidOut(echoing), {0, 1, 2}, handoversPerSecond, {}},
             {"three voices in turns of a few seconds with back-channels", laidOut(quick), {0, 1, 2}, handoversPerSecond, {}},
             {"a speaker that hands over with each half less often than the rate, all alike: the handovers are "
              "not added up", laidOut(besideAJoin), {0, 0, 0},
              handoversPerSecond, laidOut(besideAJoinJoined)},
         }) {
        SCOPED_TRACE(test.name);
        // One window per span, pointing the way of its speaker's voice.
        std::mt19937 random(9);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        std::vector<SpeakerWindow> windows;
        std::vector<float> embeddings;
        for (const LabelledSpan &span : test.spans) {
            windows.push_back({0, span.firstFrame, span.endFrame});
            for (float value : voiceDirections[size_t(test.voiceOfSpeaker[size_t(span.speaker)])])
                embeddings.push_back(value + noise(random));
        }
        const std::vector<bool> voting(windows.size(), true);
        const std::vector<LabelledSpan> joined =
            SpeakerMerging::joinAlternating(test.spans, WindowVoices{windows, embeddings, 4, voting}, mergeDistance,
                                            longestBreak, test.handoversPerSecond, framesPerSecond);
        EXPECT_EQ(joined, test.expected.empty() ? test.spans : test.expected);
    }
}

TEST(SpeakerMerging, AVoiceTheCriterionSplitKeepsItsShortTurnsWhenItsVoiceModelIsFitted)
{
    const DiarizationParameters parameters = DiarizationParameters::standard();
    ASSERT_EQ(parameters.cepstrumCount(), 19);
    // Two voices, 8 s turns each; between them the second voice's short replies (3 s, under the shortest
    // turn a voice keeps), which sound nearer the first voice frame by frame (centre 2 between 0 and 5) while
    // their windows sound like the rest of the second voice. The clustering found the replies a speaker of
    // their own.
    constexpr int dimension = 19;
    std::mt19937 random(11);
    std::vector<float> features;
    std::vector<LabelledSpan> found;
    std::vector<LabelledSpan> expected;
    auto speak = [&](double centre, int frames, int speaker, int voice) {
        const int first = int(features.size()) / dimension;
        appendFrames(features, dimension, frames, centre, 0, random);
        found.push_back({first, first + frames, speaker});
        if (!expected.empty() && expected.back().speaker == voice)
            expected.back().endFrame = first + frames;
        else
            expected.push_back({first, first + frames, voice});
    };
    for (int turn = 0; turn < 6; ++turn) {
        speak(0, 800, 0, 0);
        speak(5, 800, 1, 1);
        speak(0, 800, 0, 0);
        speak(2, 300, 2, 1);
    }
    const int frames = int(features.size()) / dimension;
    const std::vector<SpeechStretch> stretches{{0, frames}};
    const std::vector<float> levels(size_t(frames), -20.0f);
    // Windows of 1.5 s, each holding frames of one span; the two speakers of the second voice alike.
    std::vector<SpeakerWindow> windows;
    std::vector<float> embeddings;
    const std::array<std::array<float, 2>, 2> voiceDirections{{{1.0f, 0.0f}, {0.0f, 1.0f}}};
    for (const LabelledSpan &span : found) {
        const int voice = span.speaker == 0 ? 0 : 1;
        for (int first = span.firstFrame; first + 150 <= span.endFrame; first += 150) {
            windows.push_back({0, first, first + 150});
            for (int index = 0; index < 2 * dimension; ++index)
                embeddings.push_back(index < 2 ? voiceDirections[size_t(voice)][size_t(index)] : 0.0f);
        }
    }
    const std::vector<bool> voting(windows.size(), true);

    const std::vector<LabelledSpan> settled =
        SpeakerMerging::settle(stretches, found, features, levels, WindowVoices{windows, embeddings, 2 * dimension, voting},
                               parameters, {})
            .value();
    expectSpansNear(settled, expected, 30);
}

TEST(SpeakerMerging, AVoiceWhoseModelsEachHoldPiecesOfItStaysAVoice)
{
    const DiarizationParameters parameters = DiarizationParameters::standard();
    // Two voices in turns of about 8 s; each voice sounds two ways by turns of 1.5 s (centres apart on the
    // second feature), and the clustering found each way a speaker, so that no speaker has a turn of its
    // own. The windows of a voice's two ways are alike, though not alike enough to join before the models.
    constexpr int dimension = 19;
    std::mt19937 random(13);
    std::vector<float> features;
    std::vector<LabelledSpan> found;
    std::vector<LabelledSpan> expected;
    std::vector<SpeakerWindow> windows;
    std::vector<float> embeddings;
    const double tilt = 0.17; // 2 sin² of it: a closeness of 0.058 between a voice's two ways
    auto speak = [&](int voice, int way, int frames) {
        const int first = int(features.size()) / dimension;
        appendFrames(features, dimension, frames, 5 * voice, way == 0 ? 2.5 : -2.5, random);
        found.push_back({first, first + frames, 2 * voice + way});
        if (!expected.empty() && expected.back().speaker == voice)
            expected.back().endFrame = first + frames;
        else
            expected.push_back({first, first + frames, voice});
        windows.push_back({0, first, first + 150});
        std::vector<float> embedding(2 * dimension, 0.0f);
        embedding[size_t(2 * voice)] = float(std::sqrt(1 - tilt * tilt));
        embedding[size_t(2 * voice + 1)] = float(way == 0 ? tilt : -tilt);
        embeddings.insert(embeddings.end(), embedding.begin(), embedding.end());
    };
    for (int turn = 0; turn < 6; ++turn) {
        for (int piece = 0; piece < 5; ++piece)
            speak(0, piece % 2, piece % 2 == 0 ? 160 : 150);
        for (int piece = 0; piece < 5; ++piece)
            speak(1, piece % 2, 150);
    }
    const int frames = int(features.size()) / dimension;
    const std::vector<bool> voting(windows.size(), true);

    const std::vector<LabelledSpan> settled =
        SpeakerMerging::settle({{0, frames}}, found, features, std::vector<float>(size_t(frames), -20.0f),
                               WindowVoices{windows, embeddings, 2 * dimension, voting}, parameters, {})
            .value();
    expectSpansNear(settled, expected, 30);
}
