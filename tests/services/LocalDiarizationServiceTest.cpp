/*
 * Runs speaker diarization end to end on speech synthesised while the test runs, and checks apart
 * from that how the service handles its model folder and a failing or cancelled engine. The
 * service decodes the file, hands the samples and the folder to an engine function, empties the
 * folder and tries once more after a failure that is no cancellation, and turns speaker ids into
 * numbered segments. Accuracy is judged by a scorer that is itself first tested on hand-worked
 * spans. Where the real engine cannot be made to show a step, a test passes its own function that
 * counts runs, replays answers or spoils the folder.
 */
#include "services/LocalDiarizationService.h"

#include "DiarizationScoring.h"
#include "MediaFixtures.h"
#include "SyntheticConversation.h"
#include "diarization/DiarizationParameters.h"
#include "platform/ApplicationSupport.h"
#include "platform/AudioDecoder.h"
#include "platform/FileContents.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <set>

namespace {

// A set counts a speaker with many segments once, and comparing it with 1 to n shows both extra
// numbers and gaps.
std::set<int> speakerNumbers(const std::vector<DiarizedSpeakerSegment> &segments)
{
    std::set<int> numbers;
    for (const DiarizedSpeakerSegment &segment : segments)
        numbers.insert(segment.speakerNumber);
    return numbers;
}

// Segments must come in time order and never overlap.
void expectExclusiveAndOrdered(const std::vector<DiarizedSpeakerSegment> &segments)
{
    // Segments may touch, one starting exactly where the last ended, but an empty or reversed one
    // fails. The first has no neighbour to compare with, and index - 1 would wrap round there.
    for (size_t index = 0; index < segments.size(); ++index) {
        EXPECT_LT(segments[index].startSeconds, segments[index].endSeconds) << "segment " << index;
        if (index > 0) {
            EXPECT_LE(segments[index - 1].endSeconds, segments[index].startSeconds) << "segment " << index;
        }
    }
}

// Lists top-level names only, hidden ones included. A folder that does not exist gives the same
// empty list as an empty one.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// The error rate the tests hold the service to, checked on spans worked out by hand.
TEST(DiarizationScoring, CountsMissedFalseAndConfusedSpeechOutsideTheCollar)
{
    // Labels 7 and 8 appear in no hypothesis, so the scorer has to match speakers by when they
    // talk and not by label.
    const std::vector<SpeakerSpan> reference{{7, 0, 10}, {8, 10, 20}};
    struct Case {
        const char *name;
        std::vector<SpeakerSpan> hypothesis;
        double missed, falseAlarm, confusion;
    };
    // Scored: 20 s less 0.25 s at 0 and 20 and 0.5 s around 10, so 19 s.
    const std::vector<Case> cases{
        {"exact, other labels", {{1, 0, 10}, {2, 10, 20}}, 0, 0, 0},
        {"change 2 s late", {{1, 0, 12}, {2, 12, 20}}, 0, 0, 1.75},
        {"end missed", {{1, 0, 10}, {2, 10, 18}}, 1.75, 0, 0},
        {"one speaker for both", {{1, 0, 20}}, 0, 0, 9.5},
        {"speech beyond the end", {{1, 0, 10}, {2, 10, 23}}, 0, 2.75, 0},
        {"nothing found", {}, 19, 0, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const DiarizationScore score = scoreDiarization(reference, test.hypothesis, 0.25);
        EXPECT_NEAR(score.scoredSeconds, 19, 0.01);
        EXPECT_NEAR(score.missedSeconds, test.missed, 0.01);
        EXPECT_NEAR(score.falseAlarmSeconds, test.falseAlarm, 0.01);
        EXPECT_NEAR(score.confusionSeconds, test.confusion, 0.01);
        // The rate is the three kinds of error over the scored time: one speaker for both gives
        // 9.5 / 19, or 0.5.
        EXPECT_NEAR(score.errorRate, (test.missed + test.falseAlarm + test.confusion) / 19, 0.001);
    }
}

// Real conversations, spoken by espeak-ng when the test runs, through the whole service: decoder, model
// folder, engine. Scored against the turn times the conversation was built from.
struct SpokenCase {
    const char *name;
    QStringList voices;
    double seconds; // asked of the planner, which comes within a few seconds of it
    // A fraction of the scored time, so 0.05 allows five per cent.
    double largestErrorRate;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SpokenCase; without it, failure messages would show the struct as raw bytes.
void PrintTo(const SpokenCase &test, std::ostream *stream)
{
    *stream << test.name;
}

class DiarizationOfSpeech : public ::testing::TestWithParam<SpokenCase> {};

TEST_P(DiarizationOfSpeech, FindsEachVoiceAndWhenItSpeaks)
{
    const SpokenCase &test = GetParam();
    QTemporaryDir folder;
    const QString wave = folder.filePath(QStringLiteral("meeting.wav"));
    const Result<SpokenConversation> conversation = speakConversation(planConversation(test.voices, test.seconds, 1), wave);
    ASSERT_TRUE(conversation) << conversation.error().message.toStdString();

    // The model folder does not exist yet, so the service has to fill it within this call. No
    // limit is given, and a default stop token can never be stopped.
    const Result<std::vector<DiarizedSpeakerSegment>> segments =
        LocalDiarizationService(folder.filePath(QStringLiteral("DiarizationModels"))).diarize(wave, std::nullopt, {});
    ASSERT_TRUE(segments) << segments.error().message.toStdString();
    expectExclusiveAndOrdered(*segments);

    const DiarizationScore score = scoreDiarization(conversation->turns, speakerSpans(*segments), 0.25);
    // Printed for passing runs as well, so a rate creeping towards its limit can be seen before it
    // fails.
    std::cout << "[ DER      ] " << test.name << ", " << int(conversation->durationSeconds) << " s: "
              << score.summary().toStdString() << "\n";
    EXPECT_EQ(score.hypothesisSpeakers, int(test.voices.size()));
    EXPECT_LE(score.errorRate, test.largestErrorRate);
    // Speaker ids from 0 become numbers from 1, and the first voice heard is speaker 1.
    std::set<int> expectedNumbers;
    for (int number = 1; number <= int(test.voices.size()); ++number)
        expectedNumbers.insert(number);
    EXPECT_EQ(speakerNumbers(*segments), expectedNumbers);
    // Needed before front(), which is undefined on an empty vector.
    ASSERT_FALSE(segments->empty());
    EXPECT_EQ(segments->front().speakerNumber, 1);
}

// The allowance grows with the number of voices, from 0.02 for one to 0.10 for three, and the
// three voices also get a longer conversation.
INSTANTIATE_TEST_SUITE_P(
    Voices, DiarizationOfSpeech,
    ::testing::Values(SpokenCase{"one voice", {QStringLiteral("en-us")}, 65, 0.02},
                      SpokenCase{"two voices", {QStringLiteral("en-us"), QStringLiteral("en-us+f3")}, 65, 0.05},
                      SpokenCase{"two other voices", {QStringLiteral("en+m3"), QStringLiteral("en+f4")}, 65, 0.05},
                      SpokenCase{"three voices",
                                 {QStringLiteral("en-us"), QStringLiteral("en+f4"), QStringLiteral("en-gb-scotland+m7")},
                                 100, 0.10}),
    [](const ::testing::TestParamInfo<SpokenCase> &info) {
        // Test names may hold only letters, digits and underscores, so "two voices" becomes
        // "two_voices". Case names must stay distinct, because GoogleTest rejects duplicates.
        return QString::fromLatin1(info.param.name).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
    });

TEST(LocalDiarizationService, SilenceHasNoSpeakers)
{
    QTemporaryDir folder;
    const QString silence = folder.filePath(QStringLiteral("silence.wav"));
    const QString hiss = folder.filePath(QStringLiteral("hiss.flac"));
    // Ten seconds of digital silence, already mono at 16 kHz.
    runTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                                    QStringLiteral("1"), silence, QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("10")});
    // Quiet pink noise at a hundredth of full volume, in stereo FLAC at 44.1 kHz, so the input
    // differs in format, rate and channels as well as in sound.
    runTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                                    QStringLiteral("2"), hiss, QStringLiteral("synth"), QStringLiteral("10"),
                                    QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.01")});
    const LocalDiarizationService service(folder.filePath(QStringLiteral("DiarizationModels")));
    for (const QString &path : {silence, hiss}) {
        const Result<std::vector<DiarizedSpeakerSegment>> segments = service.diarize(path, std::nullopt, {});
        ASSERT_TRUE(segments) << segments.error().message.toStdString();
        // Audio without speech is a success with no segments, not an error.
        EXPECT_TRUE(segments->empty()) << path.toStdString();
    }
}

// One two-voice conversation shared by the tests of the service's steps.
class LocalDiarizationServiceSteps : public ::testing::Test {
protected:
    // The conversation is spoken once and then shared, so tests must treat the wave file and the
    // turns as read-only.
    static void SetUpTestSuite()
    {
        media = new QTemporaryDir;
        wave = media->filePath(QStringLiteral("meeting.wav"));
        conversation = speakConversation(
            planConversation({QStringLiteral("en-029+f2"), QStringLiteral("en-us-nyc+m1")}, 60, 2), wave);
    }

    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }

    void SetUp() override
    {
        // The suite's set-up leaves its result unchecked until here, where a fatal failure keeps
        // the test body from running.
        ASSERT_TRUE(conversation) << conversation.error().message.toStdString();
        ASSERT_TRUE(scratch.isValid());
        // Neither the folder nor its parent exists yet, which lets a test see whether the service
        // has touched the disk at all.
        models = scratch.filePath(QStringLiteral("support/DiarizationModels"));
    }

    // The assertion guards the dereference below, but it leaves only this helper; the calling test
    // goes on.
    void expectTwoVoicesFound(const Result<std::vector<DiarizedSpeakerSegment>> &segments) const
    {
        ASSERT_TRUE(segments) << segments.error().message.toStdString();
        const DiarizationScore score = scoreDiarization(conversation->turns, speakerSpans(*segments), 0.25);
        EXPECT_EQ(score.hypothesisSpeakers, 2);
        EXPECT_LE(score.errorRate, 0.05) << score.summary().toStdString();
    }

    static inline QTemporaryDir *media = nullptr;
    static inline QString wave;
    // Starts out as a failure, so SetUp stops the tests if the conversation was never made.
    static inline Result<SpokenConversation> conversation = std::unexpected(Error::failure(QString()));
    QTemporaryDir scratch;
    QString models;
};

TEST_F(LocalDiarizationServiceSteps, KeepsItsParameterFilesInTheApplicationSupportFolder)
{
    const QString folder = QDir(applicationSupportFolder()).filePath(QStringLiteral("DiarizationModels"));
    // Removed first so that parameter files left by an earlier run cannot make the load below
    // succeed. The removal at the end leaves nothing for the next run.
    QDir(folder).removeRecursively();
    expectTwoVoicesFound(LocalDiarizationService().diarize(wave, std::nullopt, {}));
    EXPECT_TRUE(DiarizationParameters::load(folder));
    QDir(folder).removeRecursively();
}

TEST_F(LocalDiarizationServiceSteps, ADamagedModelFolderIsEmptiedAndRepairedByTheRetry)
{
    const LocalDiarizationService service(models);
    // Creates a sound folder for the damage to start from. Each repair below then does the same
    // for the next case, so the cases depend on their order.
    expectTwoVoicesFound(service.diarize(wave, std::nullopt, {}));
    const QString constants = QDir(models).filePath(QLatin1String(DiarizationParameters::constantsFileName));
    const QString bank = QDir(models).filePath(QLatin1String(DiarizationParameters::filterBankFileName));

    const std::vector<std::pair<const char *, std::function<void()>>> damages{
        {"garbage constants", [&] { ASSERT_TRUE(writeFileAtomically(constants, "not parameters")); }},
        {"a truncated filter bank", [&] { ASSERT_TRUE(QFile(bank).resize(64)); }},
        {"a stray file and no filter bank",
         [&] {
             ASSERT_TRUE(QFile::remove(bank));
             writeTextFile(QDir(models).filePath(QStringLiteral("partial.download")), "…");
         }},
    };
    for (const auto &[name, damage] : damages) {
        SCOPED_TRACE(name);
        damage();
        // Shows that the damage is one the loader notices; otherwise the good result that follows
        // would say nothing about repair.
        ASSERT_FALSE(DiarizationParameters::load(models));
        expectTwoVoicesFound(service.diarize(wave, std::nullopt, {}));
        EXPECT_EQ(DiarizationParameters::load(models).value(), DiarizationParameters::standard());
        // Exactly the two parameter files may remain. The stray download must be gone, which shows
        // the folder was emptied and not merely topped up.
        EXPECT_EQ(folderEntries(models), (QStringList{QLatin1String(DiarizationParameters::constantsFileName),
                                                      QLatin1String(DiarizationParameters::filterBankFileName)}));
    }
}

TEST_F(LocalDiarizationServiceSteps, ACancelledEngineIsNotRetriedAndLeavesTheFolderAlone)
{
    // The folder is complete before the extra file is added. A retry would empty it, so finding
    // kept.txt afterwards proves there was none.
    ASSERT_TRUE(DiarizationParameters::loadOrCreate(models));
    writeTextFile(QDir(models).filePath(QStringLiteral("kept.txt")), "left alone");
    const QStringList before = folderEntries(models);

    // The real engine, stopped once the samples have been decoded: it answers with a cancellation.
    std::stop_source stop;
    int runs = 0;
    const LocalDiarizationService service(models, [&](const std::vector<float> &samples, const QString &folder,
                                                      std::stop_token token) {
        ++runs;
        // By now the service has finished decoding, so the stop lands between decoding and the
        // engine, and the real engine receives a token that is already stopped.
        stop.request_stop();
        return LocalDiarizationService::runLocalEngine(samples, folder, token);
    });
    const Result<std::vector<DiarizedSpeakerSegment>> segments = service.diarize(wave, std::nullopt, stop.get_token());
    ASSERT_FALSE(segments);
    EXPECT_TRUE(segments.error().isCancellation());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(folderEntries(models), before);
    EXPECT_EQ(readFileContents(QDir(models).filePath(QStringLiteral("kept.txt"))).value(), QByteArray("left alone"));

    // Cancelled while decoding: the engine never runs.
    const Result<std::vector<DiarizedSpeakerSegment>> again = service.diarize(wave, std::nullopt, stop.get_token());
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().isCancellation());
    EXPECT_EQ(runs, 1);
}

TEST_F(LocalDiarizationServiceSteps, AFileThatCannotBeDecodedFailsBeforeTheFolderIsTouched)
{
    const QString notAudio = scratch.filePath(QStringLiteral("notes.m4a"));
    writeTextFile(notAudio, "minutes of the meeting\n");
    int runs = 0;
    // This engine would succeed with no segments, so a failed result below can only come from
    // before it.
    const LocalDiarizationService service(models, [&](const std::vector<float> &, const QString &, std::stop_token) {
        ++runs;
        return Result<std::vector<DiarizationEngineSegment>>{};
    });
    // One file exists but holds plain text, the other does not exist; both must fail with a
    // message naming the file.
    for (const QString &path : {notAudio, scratch.filePath(QStringLiteral("missing.wav"))}) {
        const Result<std::vector<DiarizedSpeakerSegment>> segments = service.diarize(path, std::nullopt, {});
        ASSERT_FALSE(segments);
        EXPECT_FALSE(segments.error().isCancellation());
        EXPECT_TRUE(segments.error().message.contains(QFileInfo(path).fileName()));
    }
    EXPECT_EQ(runs, 0);
    // Even the parent of the model folder is absent, so decoding has to come before any work on
    // the folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(models).absolutePath()));
}

TEST_F(LocalDiarizationServiceSteps, DecodesOnlyUpToTheLimit)
{
    // The conversation lasts about 60 s and the limit is 20. The last segment must end by 20 s,
    // and after 15 s to show that decoding did not stop much too early.
    const Result<std::vector<DiarizedSpeakerSegment>> segments =
        LocalDiarizationService(models).diarize(wave, 20.0, {});
    ASSERT_TRUE(segments);
    ASSERT_FALSE(segments->empty());
    EXPECT_LE(segments->back().endSeconds, 20.0);
    EXPECT_GT(segments->back().endSeconds, 15.0);
}

// The service's own steps, with a scripted engine in place of ours.
class ScriptedEngine {
public:
    // One answer for each run, in order. A run beyond the script makes at() throw, so an
    // unexpected extra attempt cannot pass unnoticed.
    std::vector<Result<std::vector<DiarizationEngineSegment>>> answers;
    // Kept only to compare addresses between runs; the samples belong to the caller and may be
    // gone afterwards.
    std::vector<const float *> samplesSeen;
    std::vector<QStringList> folderSeen;

    // The returned function holds a pointer to this object, which must therefore outlive the
    // service and stay where it is.
    LocalDiarizationService::EngineRun run()
    {
        return [this](const std::vector<float> &samples, const QString &folder, std::stop_token) {
            samplesSeen.push_back(samples.data());
            folderSeen.push_back(folderEntries(folder));
            // The sample address was recorded just above, so the first run sees size 1 and takes
            // answer 0.
            Result<std::vector<DiarizationEngineSegment>> answer = answers.at(samplesSeen.size() - 1);
            return answer;
        };
    }
};

TEST_F(LocalDiarizationServiceSteps, MapsSpeakerIdsToNumbersAndDropsSpansWithoutExactlyOneSpeaker)
{
    ScriptedEngine engine;
    // The number is the id plus one, not the order of appearance: id 2 speaks before id 1 and
    // still becomes speaker 3. The span with ids 0 and 1 and the one with none are dropped. The
    // times are exact in binary, so they survive the step from float to double and can be compared
    // for equality.
    engine.answers.push_back(std::vector<DiarizationEngineSegment>{
        {0.5f, 1.25f, {0}}, {1.25f, 2.0f, {0, 1}}, {2.0f, 3.5f, {2}}, {3.5f, 4.0f, {}}, {4.0f, 4.5f, {1}}});
    // Used by the second call, where every span is dropped; that is an empty success and must not
    // set off a retry.
    engine.answers.push_back(std::vector<DiarizationEngineSegment>{{0.0f, 1.0f, {0, 1}}, {1.0f, 2.0f, {}}});
    const LocalDiarizationService service(models, engine.run());

    EXPECT_EQ(service.diarize(wave, std::nullopt, {}).value(),
              (std::vector<DiarizedSpeakerSegment>{{1, 0.5, 1.25}, {3, 2.0, 3.5}, {2, 4.0, 4.5}}));
    EXPECT_EQ(service.diarize(wave, std::nullopt, {}).value(), std::vector<DiarizedSpeakerSegment>{});
}

TEST_F(LocalDiarizationServiceSteps, AFailedEngineGetsOneRetryInAnEmptiedFolderWithTheSameSamples)
{
    ASSERT_TRUE(ensureFolder(models));
    // The file lies in a subfolder, so emptying the model folder has to be recursive. The first
    // run sees "stale", the second sees nothing.
    writeTextFile(QDir(models).filePath(QStringLiteral("stale/model.bin")), "stale");

    ScriptedEngine recovering;
    recovering.answers.push_back(std::unexpected(Error::failure(QStringLiteral("the models could not be loaded"))));
    recovering.answers.push_back(std::vector<DiarizationEngineSegment>{{1.0f, 2.0f, {1}}});
    EXPECT_EQ(LocalDiarizationService(models, recovering.run()).diarize(wave, std::nullopt, {}).value(),
              (std::vector<DiarizedSpeakerSegment>{{2, 1.0, 2.0}}));
    ASSERT_EQ(recovering.samplesSeen.size(), 2u);
    // Equal addresses mean that both runs were given the same buffer.
    EXPECT_EQ(recovering.samplesSeen[0], recovering.samplesSeen[1]) << "the samples are decoded once";
    EXPECT_EQ(recovering.folderSeen[0], QStringList{QStringLiteral("stale")});
    EXPECT_EQ(recovering.folderSeen[1], QStringList{});

    // The second failure is the answer; there is no third attempt.
    ScriptedEngine failing;
    // The two failures have different messages, so the result shows which of them the service
    // returned.
    failing.answers.push_back(std::unexpected(Error::failure(QStringLiteral("first"))));
    failing.answers.push_back(std::unexpected(Error::failure(QStringLiteral("second"))));
    const Result<std::vector<DiarizedSpeakerSegment>> failed =
        LocalDiarizationService(models, failing.run()).diarize(wave, std::nullopt, {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, QStringLiteral("second"));
    EXPECT_EQ(failing.samplesSeen.size(), 2u);

    // A cancellation on the retry is a cancellation.
    ScriptedEngine cancelledLater;
    // Only the first failure leads to a retry; the cancellation that ends the second run must
    // reach the caller as such.
    cancelledLater.answers.push_back(std::unexpected(Error::failure(QStringLiteral("first"))));
    cancelledLater.answers.push_back(std::unexpected(Error::cancelled()));
    const Result<std::vector<DiarizedSpeakerSegment>> cancelled =
        LocalDiarizationService(models, cancelledLater.run()).diarize(wave, std::nullopt, {});
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(cancelled.error().isCancellation());
}

TEST_F(LocalDiarizationServiceSteps, AFolderThatCannotBeMadeAgainEndsTheCall)
{
    // The first engine run leaves a file where the model folder's parent was, so the folder cannot come back.
    const QString parent = QFileInfo(models).absolutePath();
    int runs = 0;
    const LocalDiarizationService service(models, [&](const std::vector<float> &, const QString &, std::stop_token)
                                                      -> Result<std::vector<DiarizationEngineSegment>> {
        ++runs;
        // The shared wave file lies in another temporary directory, so this removes only the model
        // folder and its parent. The file then written under the parent's name blocks any attempt
        // to create a folder below it.
        QDir(parent).removeRecursively();
        writeTextFile(parent, "in the way");
        return std::unexpected(Error::failure(QStringLiteral("the models could not be loaded")));
    });
    const Result<std::vector<DiarizedSpeakerSegment>> segments = service.diarize(wave, std::nullopt, {});
    ASSERT_FALSE(segments);
    // The error has to be the one from remaking the folder, not the engine's own, and the engine
    // must not run again without a folder.
    EXPECT_EQ(segments.error().kind, Error::Kind::FileSystem);
    EXPECT_EQ(runs, 1);
}
