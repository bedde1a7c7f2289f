/*
 * Pins down which files of a meeting folder are transcribed, which text its identifier is hashed
 * from, how a speaker is read from a track name, and which stored JSON is accepted. The helpers
 * put everything under the fixed folder /m, so the paths that go into the digests are the same on
 * every run. Ordering and identity hang together: without a folder identity the identifier follows
 * the first transcription candidate, so a change to the sorting changes identifiers too. The
 * stored-form tests write recordings out and read them back, then give the reader hand-written
 * JSON to take or refuse.
 */
#include "RecordingBuilders.h"
#include "models/DateForms.h"
#include "models/MeetingRecording.h"
#include "models/RecordingAsset.h"
#include "models/Sha256.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The digests below name the full path under /m/, while the file name is the last part alone:
// "Audio Record/Track 2.m4a" is expected back as "Track 2.m4a".
RecordingAsset asset(const QString &relativePath, RecordingAssetKind kind)
{
    return assetAt(QStringLiteral("/m/") + relativePath, kind);
}

// Leaving persistentID out and passing an empty one are different inputs: QString() makes an
// optional that holds a value, and both the identifier and the stored form tell the two apart.
MeetingRecording meeting(QList<RecordingAsset> assets, std::optional<QString> persistentID = std::nullopt)
{
    MeetingRecording recording = recordingIn(QStringLiteral("/m"), std::move(assets));
    recording.persistentID = std::move(persistentID);
    return recording;
}

// Keeps the order of the list, so one comparison checks both which files were chosen and how they
// were sorted.
QStringList fileNames(const QList<RecordingAsset> &assets)
{
    QStringList names;
    for (const RecordingAsset &each : assets)
        names.append(each.fileName);
    return names;
}

// Text that does not parse gives an empty object and no error, so a mistyped literal would look
// like a recording without its keys. JSON written for the failing cases must itself be valid.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

using Kind = RecordingAssetKind;

} // namespace

TEST(MeetingRecording, ParticipantTracksWinOverMixedAudioAndSortNaturally)
{
    const MeetingRecording recording = meeting({
        asset(QStringLiteral("Meeting.m4a"), Kind::audio),
        asset(QStringLiteral("Audio Record/Track 10.m4a"), Kind::participantAudio),
        asset(QStringLiteral("Audio Record/Track 2.m4a"), Kind::participantAudio),
        asset(QStringLiteral("clip.mp4"), Kind::video),
    });
    // Numbers compare as numbers: 2 comes before 10, where a comparison character by character
    // would put "Track 10" first because '1' is below '2'.
    const QStringList tracks{QStringLiteral("Track 2.m4a"), QStringLiteral("Track 10.m4a")};
    EXPECT_EQ(fileNames(recording.audioCandidates()), tracks);
    EXPECT_EQ(fileNames(recording.transcriptionCandidates()), tracks);
    EXPECT_EQ(fileNames(recording.videoAssets()), QStringList{QStringLiteral("clip.mp4")});
    // Without a folder identity the recording follows the track that sorts first, not the mixed audio.
    EXPECT_EQ(recording.recordingID(), sha256Hex(QStringLiteral("/m/Audio Record/Track 2.m4a")));
}

TEST(MeetingRecording, MixedAudioIsTheCandidateWhenThereAreNoTracks)
{
    const MeetingRecording recording = meeting({
        asset(QStringLiteral("b.m4a"), Kind::audio),
        asset(QStringLiteral("a.mp4"), Kind::video),
        asset(QStringLiteral("A.m4a"), Kind::audio),
    });
    // The outer parentheses are needed: a macro splits its arguments at commas that only braces
    // enclose.
    EXPECT_EQ(fileNames(recording.transcriptionCandidates()), (QStringList{QStringLiteral("A.m4a"), QStringLiteral("b.m4a")}));
}

TEST(MeetingRecording, OnlyTheFirstVideoIsACandidateWhenThereIsNoAudio)
{
    const MeetingRecording recording = meeting({asset(QStringLiteral("b.mov"), Kind::video),
                                                asset(QStringLiteral("a.mp4"), Kind::video),
                                                asset(QStringLiteral("notes.txt"), Kind::transcript)});
    EXPECT_TRUE(recording.audioCandidates().isEmpty());
    EXPECT_EQ(fileNames(recording.videoAssets()), (QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.mov")}));
    // Both videos are listed in order, but only the first goes on to transcription, and notes.txt
    // is no candidate.
    EXPECT_EQ(fileNames(recording.transcriptionCandidates()), QStringList{QStringLiteral("a.mp4")});
}

TEST(MeetingRecording, NamesThatCompareEqualKeepTheirOrder)
{
    // "x.m4a" and "X.m4a" are equal to a case-blind comparison: each list keeps whichever came first.
    const MeetingRecording lowerFirst = meeting({asset(QStringLiteral("x.m4a"), Kind::audio),
                                                 asset(QStringLiteral("X.m4a"), Kind::audio)});
    // The same two files the other way round. Breaking the tie by character code would put X
    // (0x58) before x (0x78) in both lists and fail the first check.
    const MeetingRecording upperFirst = meeting({asset(QStringLiteral("X.m4a"), Kind::audio),
                                                 asset(QStringLiteral("x.m4a"), Kind::audio)});
    EXPECT_EQ(fileNames(lowerFirst.audioCandidates()), (QStringList{QStringLiteral("x.m4a"), QStringLiteral("X.m4a")}));
    EXPECT_EQ(fileNames(upperFirst.audioCandidates()), (QStringList{QStringLiteral("X.m4a"), QStringLiteral("x.m4a")}));
}

TEST(MeetingRecording, ExistingTranscriptAssetsKeepTheStoredOrder)
{
    // The text files stand in falling name order, z, b, a, so that sorting them would show. The
    // audio and the unknown file have to drop out.
    const MeetingRecording recording = meeting({
        asset(QStringLiteral("z chat.txt"), Kind::chatText),
        asset(QStringLiteral("Meeting.m4a"), Kind::audio),
        asset(QStringLiteral("b.vtt"), Kind::captions),
        asset(QStringLiteral("a.md"), Kind::transcript),
        asset(QStringLiteral("odd.bin"), Kind::unknown),
    });
    EXPECT_EQ(fileNames(recording.existingTranscriptAssets()),
              (QStringList{QStringLiteral("z chat.txt"), QStringLiteral("b.vtt"), QStringLiteral("a.md")}));
}

// The identifier finds the first candidate without sorting: it must be the one the sorted list starts with.
TEST(MeetingRecording, TheIdentifierFollowsTheFirstTranscriptionCandidate)
{
    // The lists cover tracks over mixed audio, mixed audio over video, video alone, and two ties.
    // In the ties the names differ only in case but the paths differ, so the digest shows which of
    // the two was taken.
    const QList<QList<RecordingAsset>> assetLists{
        {asset(QStringLiteral("Meeting.m4a"), Kind::audio), asset(QStringLiteral("Track 10.m4a"), Kind::participantAudio),
         asset(QStringLiteral("Track 2.m4a"), Kind::participantAudio)},
        {asset(QStringLiteral("b.m4a"), Kind::audio), asset(QStringLiteral("a.mp4"), Kind::video),
         asset(QStringLiteral("A.m4a"), Kind::audio)},
        {asset(QStringLiteral("b.mov"), Kind::video), asset(QStringLiteral("a.mp4"), Kind::video)},
        {asset(QStringLiteral("sub/x.m4a"), Kind::audio), asset(QStringLiteral("X.m4a"), Kind::audio)},
        {asset(QStringLiteral("X.m4a"), Kind::audio), asset(QStringLiteral("sub/x.m4a"), Kind::audio)},
    };
    for (const QList<RecordingAsset> &assets : assetLists) {
        const MeetingRecording recording = meeting(assets);
        SCOPED_TRACE(fileNames(recording.assets).join(QLatin1Char(',')).toStdString());
        ASSERT_FALSE(recording.transcriptionCandidates().isEmpty());
        EXPECT_EQ(recording.legacyRecordingID(), sha256Hex(recording.transcriptionCandidates().first().path));
    }
}

TEST(MeetingRecording, RecordingIdChoosesItsIdentityText)
{
    const QList<RecordingAsset> withTrack{asset(QStringLiteral("notes.txt"), Kind::transcript),
                                          asset(QStringLiteral("Audio Record/Alice_1.m4a"), Kind::participantAudio)};
    const QList<RecordingAsset> textOnly{asset(QStringLiteral("notes.txt"), Kind::transcript)};
    struct Case {
        const char *branch;
        MeetingRecording recording;
        QString identifier;
        QString legacyIdentifier;
    };
    // Written out, not worked out with sha256Hex, so a change to the hashing itself fails here as
    // well as a change to the text that is hashed.
    const QString trackDigest = QStringLiteral("28acab406ba3604b5a574dda8f132168e3ef45d630b4f2df75e42fa40fd4542b");
    const QString folderDigest = QStringLiteral("4da12da337c23c0a1a5eace34f49d1cb651a170b3653b3aefb07bac69384567f");
    // The order of choice is folder identity, path of the first transcription candidate, folder
    // path. The legacy identifier skips the first step: with the identity "abc" it is still the
    // digest of the Alice track. A transcript is no candidate, so textOnly falls through to the
    // folder.
    const Case cases[] = {
        {"folder identity", meeting(withTrack, QStringLiteral("abc")),
         QStringLiteral("0e18976d2375f8fa88cf4d10dccc56eace94bd4fcc2dd255ef8d16930fc6e555"), trackDigest},
        {"empty folder identity still counts", meeting(textOnly, QString()),
         QStringLiteral("0ffaabebfd748b84fb6e9a58ac4593b2d45880d8921e9336025c88e80c9fd1ec"), folderDigest},
        {"first transcription candidate", meeting(withTrack), trackDigest, trackDigest},
        {"folder path", meeting(textOnly), folderDigest, folderDigest},
    };
    for (const Case &testCase : cases) {
        EXPECT_EQ(testCase.recording.recordingID(), testCase.identifier) << testCase.branch;
        EXPECT_EQ(testCase.recording.legacyRecordingID(), testCase.legacyIdentifier) << testCase.branch;
    }
}

TEST(MeetingRecording, RecordingIdOfAFolderIdentityIgnoresTheFiles)
{
    MeetingRecording recording = meeting({asset(QStringLiteral("b.m4a"), Kind::audio)}, QStringLiteral("1,2:3"));
    const QString before = recording.recordingID();
    // By name a.m4a becomes the first candidate, and the folder moves too, yet neither counts
    // while there is an identity.
    recording.assets.prepend(asset(QStringLiteral("a.m4a"), Kind::audio));
    recording.folderPath = QStringLiteral("/moved");
    EXPECT_EQ(recording.recordingID(), before);

    // From here the identifier follows the candidates: a.m4a at first, then the participant track,
    // which wins over mixed audio. Setting folderPath did not rewrite the asset paths, which still
    // begin with /m/.
    recording.persistentID.reset();
    const QString fallback = recording.recordingID();
    recording.assets.prepend(asset(QStringLiteral("Audio Record/Bob_2.m4a"), Kind::participantAudio));
    EXPECT_NE(recording.recordingID(), fallback);
}

TEST(RecordingAsset, ParticipantSpeakerNameComesFromTheTrackName)
{
    struct Case {
        QString fileName;
        RecordingAssetKind kind;
        std::optional<QString> name;
    };
    // The expected names lose the extension, one last underscore with its ASCII digits, and blanks
    // at the ends: " Dana _4.m4a" comes down to "Dana". Only the last number goes, so Bob_2_17
    // gives Bob_2, while x1 and the Arabic-Indic digit U+0661 do not count as numbers and stay. A
    // run of control characters leaves a single blank. There is no name when nothing is left or
    // the file is not a participant's track.
    const Case cases[] = {
        {QStringLiteral("Alice Smith_12.m4a"), Kind::participantAudio, QStringLiteral("Alice Smith")},
        {QStringLiteral("Bob_2_17.wav"), Kind::participantAudio, QStringLiteral("Bob_2")},
        {QStringLiteral("Carol.m4a"), Kind::participantAudio, QStringLiteral("Carol")},
        {QStringLiteral("Alice.final.m4a"), Kind::participantAudio, QStringLiteral("Alice.final")},
        {QStringLiteral(" Dana _4.m4a"), Kind::participantAudio, QStringLiteral("Dana")},
        {QStringLiteral("Eve_x1.m4a"), Kind::participantAudio, QStringLiteral("Eve_x1")},
        {QStringLiteral("Frank_\u0661.m4a"), Kind::participantAudio, QStringLiteral("Frank_\u0661")},
        {QStringLiteral("_3.m4a"), Kind::participantAudio, std::nullopt},
        // A name is one line of text: line breaks and control characters become a blank.
        {QStringLiteral("Alice\n[00:05] Mallory_1.m4a"), Kind::participantAudio, QStringLiteral("Alice [00:05] Mallory")},
        {QStringLiteral("Bob\r\n\u0007Stone\u2028Jr_2.m4a"), Kind::participantAudio, QStringLiteral("Bob Stone Jr")},
        {QStringLiteral("\u0085\u001b_5.m4a"), Kind::participantAudio, std::nullopt},
        {QStringLiteral("Alice_1.m4a"), Kind::audio, std::nullopt},
    };
    for (const Case &testCase : cases) {
        EXPECT_EQ(asset(QStringLiteral("Audio Record/") + testCase.fileName, testCase.kind).participantSpeakerName(),
                  testCase.name)
            << testCase.fileName.toStdString();
    }
}

TEST(MeetingRecordingStoredForm, RoundTripsAndWritesOptionalKeysOnlyWhenPresent)
{
    RecordingAsset timed = asset(QStringLiteral("Meeting.m4a"), Kind::audio);
    timed.durationSeconds = 12.5;
    // Above 4,294,967,295, so a byte count cut to 32 bits on the way through JSON would not come
    // back equal.
    timed.byteCount = 5'000'000'000;
    const RecordingAsset untimed = asset(QStringLiteral("Audio Record/Alice_1.m4a"), Kind::participantAudio);

    const MeetingRecording bare = meeting({timed, untimed});
    const QJsonObject stored = bare.toJson();
    EXPECT_FALSE(stored.contains(QStringLiteral("persistentID")));
    EXPECT_EQ(stored.value(QStringLiteral("importedAt")).toString(), QStringLiteral("2026-03-01T09:00:00Z"));
    const QJsonArray assets = stored.value(QStringLiteral("assets")).toArray();
    ASSERT_EQ(assets.size(), 2);
    EXPECT_EQ(assets[0].toObject().value(QStringLiteral("durationSeconds")).toDouble(), 12.5);
    EXPECT_FALSE(assets[1].toObject().contains(QStringLiteral("durationSeconds")));
    EXPECT_EQ(assets[1].toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("participantAudio"));
    EXPECT_EQ(MeetingRecording::fromJson(stored), bare);

    const MeetingRecording identified = meeting({untimed}, QString());
    // The fallback "missing" tells an absent key from a stored empty string; without it both would
    // read as empty and the check would prove nothing.
    EXPECT_EQ(identified.toJson().value(QStringLiteral("persistentID")).toString(QStringLiteral("missing")), QString());
    EXPECT_EQ(MeetingRecording::fromJson(identified.toJson()), identified);
}

TEST(MeetingRecordingStoredForm, ReadsAMinimalStoredCopyAndIgnoresUnknownKeys)
{
    // The unknown keys, extra at the top and note inside an asset, have to be passed over. The
    // absent persistentID and durationSeconds have to read as no value, not as an error.
    const Result<MeetingRecording> read = MeetingRecording::fromJson(object(R"({
        "folderPath": "/m", "folderName": "m", "importedAt": "2026-03-01T09:30:00Z", "extra": 1,
        "assets": [{"path": "/m/a.vtt", "fileName": "a.vtt", "kind": "captions", "byteCount": 3, "note": "x"}]})"));
    ASSERT_TRUE(read) << read.error().message.toStdString();
    EXPECT_FALSE(read->persistentID);
    ASSERT_EQ(read->assets.size(), 1);
    EXPECT_EQ(read->assets[0].kind, Kind::captions);
    EXPECT_FALSE(read->assets[0].durationSeconds);
}

TEST(MeetingRecordingStoredForm, FailsOnMissingKeysWrongTypesAndUnknownKinds)
{
    const QByteArray goodAsset = R"({"path":"/m/a.m4a","fileName":"a.m4a","kind":"audio","byteCount":3})";
    // assetsJson is put in as it stands, so the caller brings the brackets and can also pass
    // something that is no array. Text given as more has to start with its own comma.
    const auto recordingWith = [](const QByteArray &assetsJson, const QByteArray &more = {}) {
        return R"({"folderPath":"/m","folderName":"m","importedAt":"2026-03-01T09:30:00Z","assets":)" + assetsJson
               + more + "}";
    };
    // This one has to read, or the failures below would say nothing about the one thing each of
    // them changes.
    EXPECT_TRUE(MeetingRecording::fromJson(object(recordingWith("[" + goodAsset + "]"))));

    // An optional key is still checked when it is there: persistentID 5 and durationSeconds "1"
    // fail. Kinds match exactly, so "Audio" is refused just like "podcast", and a byteCount of 3.5
    // or null is neither rounded nor read as 0. One bad asset fails the whole recording, even
    // after a good one.
    const QByteArray failing[] = {
        R"({"folderName":"m","importedAt":"2026-03-01T09:30:00Z","assets":[]})",
        R"({"folderPath":"/m","folderName":"m","assets":[]})",
        R"({"folderPath":"/m","folderName":"m","importedAt":"2026-03-01T09:30:00Z"})",
        R"({"folderPath":"/m","folderName":7,"importedAt":"2026-03-01T09:30:00Z","assets":[]})",
        R"({"folderPath":"/m","folderName":"m","importedAt":"yesterday","assets":[]})",
        recordingWith("{}"),
        recordingWith("[1]"),
        recordingWith("[]", R"(,"persistentID":5)"),
        recordingWith(R"([{"path":"/m/a.m4a","fileName":"a.m4a","kind":"Audio","byteCount":3}])"),
        recordingWith(R"([{"path":"/m/a.m4a","fileName":"a.m4a","kind":"podcast","byteCount":3}])"),
        recordingWith(R"([{"path":"/m/a.m4a","fileName":"a.m4a","byteCount":3}])"),
        recordingWith(R"([{"path":"/m/a.m4a","kind":"audio","byteCount":3}])"),
        recordingWith(R"([{"fileName":"a.m4a","kind":"audio","byteCount":3}])"),
        recordingWith(R"([{"path":"/m/a.m4a","fileName":"a.m4a","kind":"audio","byteCount":"3"}])"),
        recordingWith(R"([{"path":"/m/a.m4a","fileName":"a.m4a","kind":"audio","byteCount":3.5}])"),
        recordingWith(R"([{"path":"/m/a.m4a","fileName":"a.m4a","kind":"audio"}])"),
        recordingWith(R"([{"path":"/m/a.m4a","fileName":"a.m4a","kind":"audio","byteCount":3,"durationSeconds":"1"}])"),
        recordingWith("[" + goodAsset + R"(,{"path":"/m/b.m4a","fileName":"b.m4a","kind":"audio","byteCount":null}])"),
    };
    for (const QByteArray &json : failing) {
        const Result<MeetingRecording> read = MeetingRecording::fromJson(object(json));
        ASSERT_FALSE(read) << json.toStdString();
        EXPECT_EQ(read.error().kind, Error::Kind::Decoding) << json.toStdString();
    }
}
