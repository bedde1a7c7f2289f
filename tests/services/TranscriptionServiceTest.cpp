#include "services/WhisperCommandTranscriptionService.h"

#include "MediaFixtures.h"
#include "RecordingBuilders.h"
#include "StandInWorkspace.h"
#include "WhisperStandIn.h"
#include "models/TranscriptBlock.h"
#include "models/TranscriptionError.h"
#include "services/LocalDiarizationService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <unistd.h>

namespace {

// Stands in for speaker identification where a test needs a given answer from it; it notes what it was
// handed and whether that file was there at the time.
class ScriptedDiarization final : public SpeakerDiarizationService {
public:
    explicit ScriptedDiarization(Result<std::vector<DiarizedSpeakerSegment>> answer)
        : m_answer(std::move(answer))
    {
    }

    // The stop token is left unnamed because a stop is not noticed here; a test that wants
    // cancellation scripts a cancelled error as the answer.
    Result<std::vector<DiarizedSpeakerSegment>> diarize(const QString &audioPath, std::optional<double> limitSeconds,
                                                        std::stop_token) const override
    {
        const std::lock_guard lock(m_lock);
        // Existence has to be noted during the call: a converted file is deleted before the run
        // returns, so a test looking afterwards would find nothing.
        calls.append({audioPath, QFileInfo::exists(audioPath), limitSeconds});
        // Returns a copy, so one object can give the same answer to any number of calls.
        return m_answer;
    }

    struct Call {
        QString audioPath;
        bool fileExisted = false;
        std::optional<double> limitSeconds;
    };
    // Mutable because diarize() is const in the interface. Tests read it without the lock, which
    // is fine once transcribe() has returned.
    mutable QList<Call> calls;

private:
    mutable std::mutex m_lock;
    // Either segments or an error; an empty list is a successful answer that found nobody, which
    // the service treats differently from a failure.
    Result<std::vector<DiarizedSpeakerSegment>> m_answer;
};

// Speech of two espeak-ng voices, one after the other: the first says the stand-in's first segment and is
// cut to end where that segment ends, the second takes over there.
void makeTwoVoiceMeeting(const QString &outputPath)
{
    // Holds the intermediate waves and is deleted on return; the encoded file at outputPath is
    // what remains.
    QTemporaryDir scratch;
    // A failed ASSERT leaves this helper but not the test that called it, and it compiles here
    // because the function returns void.
    ASSERT_TRUE(scratch.isValid());
    const QString first = scratch.filePath(QStringLiteral("first.wav"));
    const QString second = scratch.filePath(QStringLiteral("second.wav"));
    speakToWave(QStringLiteral("Hello from the meeting, it is good to see everyone."), QStringLiteral("en-us"), first);
    speakToWave(QStringLiteral("Thanks, everyone, I am glad that we could all be here."), QStringLiteral("en-us+f3"),
                second);
    const QString firstTurn = scratch.filePath(QStringLiteral("first-turn.wav"));
    const QString secondTurn = scratch.filePath(QStringLiteral("second-turn.wav"));
    // Padding adds five seconds of silence at the end, then the trim keeps the first 2.5 seconds.
    // The turn is therefore 2.5 seconds long whatever the length of the speech: 1.8 seconds spoken
    // becomes 6.8, then 2.5.
    runTool(QStringLiteral("sox"), {first, firstTurn, QStringLiteral("pad"), QStringLiteral("0"), QStringLiteral("5"),
                                    QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("2.5")});
    // The same length again, so the voices change at 2.5 seconds and the joined file lasts 5
    // seconds.
    runTool(QStringLiteral("sox"), {second, secondTurn, QStringLiteral("pad"), QStringLiteral("0"),
                                    QStringLiteral("5"), QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("2.5")});
    const QString joined = scratch.filePath(QStringLiteral("joined.wav"));
    // Given several inputs, sox joins them in the order listed, so the first voice has to come
    // first.
    runTool(QStringLiteral("sox"), {firstTurn, secondTurn, joined});
    encodeMedia(joined, outputPath, {QStringLiteral("-c:a"), QStringLiteral("aac")});
}

// Each test gets a new fixture, so a language, model or scripted answer set in one test does not
// reach the next.
class TranscriptionServiceTest : public ::testing::Test, protected StandInWorkspace {
protected:
    void SetUp() override
    {
        service.configuration = standInConfiguration();
        // Tests with participant tracks leave this service in place, and their progress texts show
        // no identification step; the two-voice test relies on its real answer.
        service.diarizationService =
            std::make_shared<LocalDiarizationService>(folder.filePath(QStringLiteral("DiarizationModels")));
    }

    void TearDown() override
    {
        // Runs after every test, including those where the run fails or is stopped midway, so
        // cleanup is checked on those paths too.
        EXPECT_EQ(privateFolderEntries(), QStringList()) << "converted audio or tool output was left behind";
    }

    // The default token has no stop source behind it, so a run started without one cannot be
    // stopped.
    Result<TranscriptDocument> transcribe(const MeetingRecording &recording, std::stop_token token = {})
    {
        return transcribeWith(service, recording, token);
    }

    // Replaces the service's current identification and returns the same shared object, so the
    // test can read the calls noted during the run. Calling it again starts with an empty list of
    // calls.
    std::shared_ptr<ScriptedDiarization> scriptDiarization(Result<std::vector<DiarizedSpeakerSegment>> answer)
    {
        auto scripted = std::make_shared<ScriptedDiarization>(std::move(answer));
        service.diarizationService = scripted;
        return scripted;
    }

    // The workspace base is constructed before this member, so its folder already exists when the
    // path is built from it.
    QString meeting = folder.filePath(QStringLiteral("Weekly Sync"));
    // Starts with English and the fastEnglish model, as the metadata of a run that sets neither
    // shows.
    WhisperCommandTranscriptionService service;
};

} // namespace

// The recording has no audio and the language does not fit the model, so the order in which the
// two errors appear shows which check comes first.
TEST_F(TranscriptionServiceTest, ModelAndAudioAreCheckedFirst)
{
    service.language = TranscriptionLanguage::autoDetect;
    const MeetingRecording silent = recordingIn(meeting, {});
    Result<TranscriptDocument> document = transcribe(silent);
    ASSERT_FALSE(document);
    EXPECT_TRUE(document.error().is(TranscriptionError::incompatibleModel));
    EXPECT_EQ(document.error().message, QStringLiteral("Auto-detect and Chinese require the Multilingual model."));
    // Both refusals come before the first progress text, so the user is not told of work that did
    // not start.
    EXPECT_EQ(progressTexts, QStringList());

    // Changing just the model removes the first error and lets the missing audio show.
    service.model = WhisperModel::multilingualQuality;
    document = transcribe(silent);
    ASSERT_FALSE(document);
    EXPECT_TRUE(document.error().is(TranscriptionError::noAudioSource));
    EXPECT_EQ(progressTexts, QStringList());
    EXPECT_FALSE(QFile::exists(logPath)) << "the tool never ran";
}

TEST_F(TranscriptionServiceTest, ParticipantTracksBecomeOneTurnPerSpeaker)
{
    makeSpeechFile(meeting + QStringLiteral("/Audio Record/Alice_1.m4a"));
    makeSpeechFile(meeting + QStringLiteral("/Audio Record/Bob_2.m4a"));
    // The mixed file is neither transcribed nor a review source while participant tracks exist.
    makeSpeechFile(meeting + QStringLiteral("/meeting.m4a"));
    const MeetingRecording recording = parsedRecording(meeting);
    // The second of slack leaves room for a creation time cut to whole seconds: started at
    // 10:00:00.9, the bound is 09:59:59.9, which 10:00:00 still passes.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    const Result<TranscriptDocument> document = transcribe(recording);
    ASSERT_TRUE(document) << document.error().message.toStdString();
    // No text about speaker identification appears, because the track files already say who
    // speaks.
    EXPECT_EQ(progressTexts, (QStringList{QStringLiteral("Transcribing participant 1 of 2"),
                                          QStringLiteral("Transcribing locally"),
                                          QStringLiteral("Transcribing participant 2 of 2"),
                                          QStringLiteral("Transcribing locally")}));
    EXPECT_EQ(document->body, QStringLiteral("[00:00] Alice\nHello from the meeting.\n\n"
                                             "[00:00] Bob\nHello from the meeting.\n\n"
                                             "[00:03] Alice\nThanks, everyone.\n\n"
                                             "[00:03] Bob\nThanks, everyone."));
    EXPECT_EQ(document->schemaVersion, 9);
    EXPECT_EQ(document->recordingFolderPath, recording.folderPath);
    EXPECT_EQ(document->title, QStringLiteral("Weekly Sync"));
    EXPECT_GE(document->createdAt, before);
    EXPECT_EQ(document->updatedAt, document->createdAt);
    EXPECT_EQ(document->origin, TranscriptDocument::Origin::user);
    EXPECT_EQ(document->speakerNames, (QMap<QString, QString>()));
    EXPECT_TRUE(document->speakerPersonIDs.isEmpty());
    EXPECT_EQ(document->speakerPaletteSlots, (QMap<QString, qint64>{{QStringLiteral("Alice"), 0}, {QStringLiteral("Bob"), 1}}));
    EXPECT_EQ(document->transcriptionMetadata,
              (TranscriptMetadata{TranscriptionLanguage::english, QStringLiteral("en"), QStringLiteral("transcribe"),
                                  WhisperModel::fastEnglish}));
    EXPECT_EQ(document->importProvenance, std::nullopt);
    EXPECT_TRUE(document->sourceArtifacts.isEmpty());
    EXPECT_TRUE(document->reviewBookmarks.isEmpty());

    const QList<RecordingAsset> tracks = recording.transcriptionCandidates();
    // Two candidates, not three: the mixed file is left out. The size is asserted before the
    // entries are indexed below.
    ASSERT_EQ(tracks.size(), 2);
    ASSERT_EQ(document->reviewMediaSources.size(), 2);
    EXPECT_EQ(document->reviewMediaSources,
              ReviewMediaSource::sources(recording, ReviewMediaSource::Provenance::recordedAtTranscription));
    EXPECT_EQ(document->reviewMediaSources[1].context, ReviewMediaSource::Context::participantTrack);
    EXPECT_EQ(document->reviewMediaSources[1].participantName, QStringLiteral("Bob"));
    // Durations are optional, so both must be present before they are dereferenced in the next
    // check.
    ASSERT_TRUE(tracks[0].durationSeconds && tracks[1].durationSeconds);
    // Tracks run side by side, so the meeting lasts as long as the longest one, not their sum: 4
    // and 5 seconds would give 5.
    EXPECT_EQ(document->audioDurationSeconds, std::max(*tracks[0].durationSeconds, *tracks[1].durationSeconds));

    // Each track went to the tool converted, into the private folder; both files are gone again.
    const QStringList audio = toolAudioArguments();
    // Without this count an empty log would let the loop below pass with nothing checked.
    ASSERT_EQ(audio.size(), 2);
    for (const QString &path : audio) {
        EXPECT_EQ(QFileInfo(path).absolutePath(), privateFolder);
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(TranscriptionServiceTest, TrackWithoutANameIsNumberedAndDirectTracksAreKept)
{
    // "_7" names nobody; it sorts first, so it is numbered by its place: Speaker 1.
    for (const char *name : {"Alice_1.wav", "_7.wav", "Carol_3.wav"})
        makeToolReadyWave(meeting + QStringLiteral("/audio record/") + QString::fromLatin1(name));
    // A file at the top makes the folder one meeting rather than a folder of meetings.
    writeTextFile(meeting + QStringLiteral("/notes.txt"), "Agenda");
    const MeetingRecording recording = parsedRecording(meeting);

    const Result<TranscriptDocument> document = transcribe(recording);
    ASSERT_TRUE(document) << document.error().message.toStdString();
    EXPECT_EQ(progressTexts,
              (QStringList{QStringLiteral("Transcribing participant 1 of 3"), QStringLiteral("Transcribing locally"),
                           QStringLiteral("Transcribing participant 2 of 3"), QStringLiteral("Transcribing locally"),
                           QStringLiteral("Transcribing participant 3 of 3"), QStringLiteral("Transcribing locally")}));
    EXPECT_TRUE(document->body.startsWith(QStringLiteral("[00:00] Speaker 1\nHello from the meeting.\n\n"
                                                         "[00:00] Alice\n")))
        << document->body.toStdString();
    // Slots do not follow the order of speaking: Speaker 1 opens the body but gets slot 2, after
    // Alice and Carol, which matches the sorted names.
    EXPECT_EQ(document->speakerPaletteSlots,
              (QMap<QString, qint64>{{QStringLiteral("Alice"), 0}, {QStringLiteral("Carol"), 1},
                                     {QStringLiteral("Speaker 1"), 2}}));
    // WAVE tracks go to the tool as they are, and stay.
    EXPECT_EQ(toolAudioArguments(), (QStringList{recording.transcriptionCandidates()[0].path,
                                                 recording.transcriptionCandidates()[1].path,
                                                 recording.transcriptionCandidates()[2].path}));
    // Cleanup removes converted copies, and here the tool's input is the user's own recording,
    // which must survive the run.
    for (const RecordingAsset &track : recording.transcriptionCandidates())
        EXPECT_TRUE(QFile::exists(track.path));
}

TEST_F(TranscriptionServiceTest, ATrackNameCannotInventASpeaker)
{
    // Were the line break kept, the body would read back with a turn of Mallory at 00:05.
    makeToolReadyWave(meeting + QStringLiteral("/Audio Record/Alice\n[00:05] Mallory_1.wav"));
    makeToolReadyWave(meeting + QStringLiteral("/Audio Record/Bob_2.wav"));
    writeTextFile(meeting + QStringLiteral("/notes.txt"), "Agenda");
    const MeetingRecording recording = parsedRecording(meeting);

    const Result<TranscriptDocument> document = transcribe(recording);
    ASSERT_TRUE(document) << document.error().message.toStdString();
    QSet<QString> speakers;
    // A block without a speaker would add an empty name to the set and fail the comparison, so
    // stray text in the body is caught as well.
    for (const TranscriptBlock &block : TranscriptBlockParser::parse(document->body))
        speakers.insert(block.speaker.value_or(QString()));
    // The line break in the file name has become a space, which keeps the timestamp inside the
    // heading line, where it reads as part of the name.
    EXPECT_EQ(speakers, (QSet<QString>{QStringLiteral("Alice [00:05] Mallory"), QStringLiteral("Bob")}))
        << document->body.toStdString();
    ASSERT_EQ(document->reviewMediaSources.size(), 2);
    // The review source carries the same flattened name as the body, so the two still match.
    EXPECT_EQ(document->reviewMediaSources[0].participantName, QStringLiteral("Alice [00:05] Mallory"));
}

TEST_F(TranscriptionServiceTest, MixedRecordingIsToldApartIntoTwoSpeakers)
{
    makeTwoVoiceMeeting(meeting + QStringLiteral("/meeting.m4a"));
    writeTextFile(meeting + QStringLiteral("/chat.txt"), "10:00 Alice: hello");
    const MeetingRecording recording = parsedRecording(meeting);
    // Automatic detection is refused with the English model, so language and model have to be
    // changed together.
    service.language = TranscriptionLanguage::autoDetect;
    service.model = WhisperModel::multilingualQuality;

    const Result<TranscriptDocument> document = transcribe(recording);
    ASSERT_TRUE(document) << document.error().message.toStdString();
    EXPECT_EQ(progressTexts, (QStringList{QStringLiteral("Preparing audio"), QStringLiteral("Transcribing locally"),
                                          QStringLiteral("Preparing speaker identification")}));
    // Here the same two segments become two turns because the voice changes between them; with one
    // speaker they would be joined into a single turn.
    EXPECT_EQ(document->body, QStringLiteral("[00:00] Speaker 1\nHello from the meeting.\n\n"
                                             "[00:03] Speaker 2\nThanks, everyone."));
    EXPECT_EQ(document->speakerPaletteSlots,
              (QMap<QString, qint64>{{QStringLiteral("Speaker 1"), 0}, {QStringLiteral("Speaker 2"), 1}}));
    // The requested setting stays autoDetect, while "en" beside it is the language the tool
    // reported.
    EXPECT_EQ(document->transcriptionMetadata,
              (TranscriptMetadata{TranscriptionLanguage::autoDetect, QStringLiteral("en"), QStringLiteral("transcribe"),
                                  WhisperModel::multilingualQuality}));
    ASSERT_EQ(document->reviewMediaSources.size(), 1);
    EXPECT_EQ(document->reviewMediaSources[0].context, ReviewMediaSource::Context::mixedAudio);
    EXPECT_EQ(document->reviewMediaSources[0].fileName, QStringLiteral("meeting.m4a"));
    ASSERT_TRUE(document->audioDurationSeconds);
    // Two turns of 2.5 seconds make 5; the tolerance allows for the padding that AAC encoding can
    // add.
    EXPECT_NEAR(*document->audioDurationSeconds, 5.0, 0.1);
}

// One recording goes through three runs that differ just in the scripted answer: a failure, an
// empty result and a cancellation.
TEST_F(TranscriptionServiceTest, SpeakerIdentificationOutcomes)
{
    makeSpeechVideo(meeting + QStringLiteral("/meeting.mp4"));
    const MeetingRecording recording = parsedRecording(meeting);
    // Both segments belong to one speaker, so they share a heading and are joined with a space.
    const QString oneSpeaker = QStringLiteral("[00:00] Speaker 1\nHello from the meeting. Thanks, everyone.");

    // It fails: one speaker, and the user learns only that speakers could not be told apart.
    auto failing = scriptDiarization(std::unexpected(Error::failure(QStringLiteral("engine broke"))));
    Result<TranscriptDocument> document = transcribe(recording);
    ASSERT_TRUE(document) << document.error().message.toStdString();
    // The engine's own message, "engine broke", does not appear among the progress texts, and the
    // run still succeeds.
    EXPECT_EQ(progressTexts,
              (QStringList{QStringLiteral("Extracting audio from video"), QStringLiteral("Transcribing locally"),
                           QStringLiteral("Preparing speaker identification"),
                           QStringLiteral("Speaker identification unavailable")}));
    EXPECT_EQ(document->body, oneSpeaker);
    // It was given the converted WAVE file the tool read, with no time limit; the file is gone afterwards.
    ASSERT_EQ(failing->calls.size(), 1);
    // value(0) gives an empty string when the log lists no audio, so a tool that did not run shows
    // up as a failed comparison rather than a crash.
    EXPECT_EQ(failing->calls[0].audioPath, toolAudioArguments().value(0));
    EXPECT_TRUE(failing->calls[0].audioPath.endsWith(QStringLiteral(".wav")));
    // Together with the check after the run, this bounds the converted file's life: it must
    // outlast the tool until identification has read it, and be gone when the run returns.
    EXPECT_TRUE(failing->calls[0].fileExisted);
    EXPECT_EQ(failing->calls[0].limitSeconds, std::nullopt);
    EXPECT_FALSE(QFile::exists(failing->calls[0].audioPath));

    // It finds nobody: the same body, without the extra text.
    scriptDiarization(std::vector<DiarizedSpeakerSegment>{});
    document = transcribe(recording);
    ASSERT_TRUE(document);
    // The texts are those of this run alone: the four from before, less the one saying
    // identification is unavailable.
    EXPECT_EQ(progressTexts.size(), 3);
    EXPECT_EQ(document->body, oneSpeaker);

    // It is cancelled: so is the run.
    scriptDiarization(std::unexpected(Error::cancelled()));
    // Cancellation must not fall back to one speaker as a failure does, or a stopped run would
    // still deliver a document.
    document = transcribe(recording);
    ASSERT_FALSE(document);
    EXPECT_TRUE(document.error().isCancellation());
    EXPECT_EQ(progressTexts.last(), QStringLiteral("Preparing speaker identification"));
}

TEST_F(TranscriptionServiceTest, OnlyTheFirstMixedFileIsTranscribedButAllAreReviewSources)
{
    // The names decide the order: "a-room" sorts before "b-backup" and so becomes the first
    // candidate, the one that is transcribed.
    makeToolReadyWave(meeting + QStringLiteral("/a-room.wav"));
    makeSpeechFile(meeting + QStringLiteral("/b-backup.m4a"), QStringLiteral("A much longer backup recording of the "
                                                                              "same meeting, for safety."));
    const MeetingRecording recording = parsedRecording(meeting);
    // A lone segment numbered 2 shows that the number is kept: the body says Speaker 2 and is not
    // renumbered from 1.
    auto scripted = scriptDiarization(std::vector<DiarizedSpeakerSegment>{{2, 0, 3}});

    const Result<TranscriptDocument> document = transcribe(recording);
    ASSERT_TRUE(document) << document.error().message.toStdString();
    EXPECT_EQ(toolAudioArguments(), QStringList{recording.transcriptionCandidates()[0].path});
    EXPECT_EQ(scripted->calls.value(0).audioPath, recording.transcriptionCandidates()[0].path)
        << "a source the tool reads directly is diarized as it is";
    EXPECT_EQ(document->body, QStringLiteral("[00:00] Speaker 2\nHello from the meeting. Thanks, everyone."));
    EXPECT_EQ(document->reviewMediaSources.size(), 2);
    // The duration is the longest among the candidates, even though the longer file was not
    // transcribed.
    EXPECT_EQ(document->audioDurationSeconds, recording.transcriptionCandidates()[1].durationSeconds);
    // Shows that the backup really is longer; with equal lengths the check above would pass
    // whichever file the duration came from.
    EXPECT_GT(*recording.transcriptionCandidates()[1].durationSeconds,
              *recording.transcriptionCandidates()[0].durationSeconds);
}

TEST_F(TranscriptionServiceTest, AFailingTrackFailsTheWholeRun)
{
    makeSpeechFile(meeting + QStringLiteral("/audio record/Alice_1.m4a"));
    // The extension makes it count as a track, but its content cannot be converted. It sits
    // between two good tracks, so the test sees both that work before it does not save the run and
    // that work after it is not begun.
    writeTextFile(meeting + QStringLiteral("/audio record/Bob_2.m4a"), "not audio at all");
    makeSpeechFile(meeting + QStringLiteral("/audio record/Carol_3.m4a"));
    writeTextFile(meeting + QStringLiteral("/notes.txt"), "Agenda");
    const MeetingRecording recording = parsedRecording(meeting);

    const Result<TranscriptDocument> document = transcribe(recording);
    ASSERT_FALSE(document);
    EXPECT_TRUE(document.error().is(TranscriptionError::audioConversionFailed));
    // Track 2 stops before "Transcribing locally" because conversion comes ahead of the tool.
    EXPECT_EQ(progressTexts, (QStringList{QStringLiteral("Transcribing participant 1 of 3"),
                                          QStringLiteral("Transcribing locally"),
                                          QStringLiteral("Transcribing participant 2 of 3")}));
    EXPECT_EQ(toolAudioArguments().size(), 1) << "the third track is never run";

    // The tool failing on a track ends the run the same way.
    QFile::remove(logPath);
    ScopedEnvironment failing("WHISPER_STAND_IN_EXIT", "7");
    const Result<TranscriptDocument> failed = transcribe(parsedRecording(meeting));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is(TranscriptionError::commandFailed)) << failed.error().message.toStdString();
    EXPECT_EQ(toolAudioArguments().size(), 1);
}

TEST_F(TranscriptionServiceTest, StoppingMidRunEndsTheToolAndLeavesNothing)
{
    makeSpeechFile(meeting + QStringLiteral("/audio record/Alice_1.m4a"));
    makeSpeechFile(meeting + QStringLiteral("/audio record/Bob_2.m4a"));
    writeTextFile(meeting + QStringLiteral("/notes.txt"), "Agenda");
    const MeetingRecording recording = parsedRecording(meeting);
    // Must be set before the run, since the tool takes its environment when it is started. It
    // keeps the tool from finishing before the stop arrives.
    ScopedEnvironment hang("WHISPER_STAND_IN_HANG", "1");

    // The stop is requested once the log says "running", which places it in the middle of the
    // tool's work rather than before or after it.
    const auto run = runStoppedAtLogLine(logPath, QStringLiteral("running"),
                                         [&](std::stop_token token) { return transcribe(recording, token); });
    EXPECT_TRUE(run.sawLine);
    // Without a live child at the moment of stopping, its absence later would prove nothing.
    EXPECT_TRUE(run.childWasRunning);
    // Two layers: the outer optional says that the run returned at all, the inner result holds its
    // error.
    ASSERT_TRUE(run.result.has_value());
    ASSERT_FALSE(*run.result);
    EXPECT_TRUE(run.result->error().isCancellation()) << run.result->error().message.toStdString();
    EXPECT_FALSE(standInProcessIsRunning(run.childPid));
    EXPECT_EQ(toolAudioArguments().size(), 1) << "the second track is never started";

    // Stopped before it starts, a run transcribes nothing.
    std::stop_source stopped;
    // Requested before the run begins, so the token is already stopped when transcribe() receives
    // it.
    stopped.request_stop();
    // The first run wrote this log; with it gone, a log found afterwards could only come from a
    // tool started by the second run.
    QFile::remove(logPath);
    const Result<TranscriptDocument> document = transcribe(recording, stopped.get_token());
    ASSERT_FALSE(document);
    EXPECT_TRUE(document.error().isCancellation());
    EXPECT_FALSE(QFile::exists(logPath));
}
