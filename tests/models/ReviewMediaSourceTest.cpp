/*
 * Pins which files of a meeting can be played in review and how each is described to the user. A
 * meeting built from assets goes through sources(), which picks between participant tracks, mixed
 * audio and video, orders the result and derives IDs, relative paths and names. Further tests
 * build a source by hand to check the sentences of contextDetail(), and then its JSON form.
 * Provenance runs through all of this: the caller passes it in, it is copied to each source, and
 * it decides part of the wording.
 */
#include "models/ReviewMediaSource.h"

#include "RecordingBuilders.h"

#include <gtest/gtest.h>

namespace {

// Expected wording with %1 for the number of tracks; shared so that the tests with several tracks
// compare against one text.
const QString participantSentence =
    QStringLiteral("This transcript combines %1 separate participant tracks. Playback is one track at a time.");

} // namespace

TEST(ReviewMediaSource, ParticipantTracksBecomeOneSourceEach)
{
    // The mixed file Meeting.m4a is listed first but must be left out, because participant tracks
    // take its place. Bob comes before Alice here to show that the result is sorted.
    const MeetingRecording meeting = recordingIn(
        QStringLiteral("/meetings/Weekly"),
        {assetAt(QStringLiteral("/meetings/Weekly/Meeting.m4a"), RecordingAssetKind::audio),
         assetAt(QStringLiteral("/meetings/Weekly/audio record/Bob_2.m4a"), RecordingAssetKind::participantAudio),
         assetAt(QStringLiteral("/meetings/Weekly/audio record/Alice.m4a"), RecordingAssetKind::participantAudio)});
    const QList<ReviewMediaSource> sources =
        ReviewMediaSource::sources(meeting, ReviewMediaSource::Provenance::recordedAtTranscription);
    // Stops the test on a wrong count, since at() below must not be called with an index outside
    // the list.
    ASSERT_EQ(sources.size(), 2);
    // The ID is the kind, a colon and the lower-cased relative path, while the path fields keep
    // their letter case for opening and display. The sourceCount of 2 is the number of tracks in
    // the whole result.
    EXPECT_EQ(sources.at(0), (ReviewMediaSource{
                                 .id = QStringLiteral("participantAudio:audio record/alice.m4a"),
                                 .originalPath = QStringLiteral("/meetings/Weekly/audio record/Alice.m4a"),
                                 .relativePath = QStringLiteral("audio record/Alice.m4a"),
                                 .fileName = QStringLiteral("Alice.m4a"),
                                 .kind = RecordingAssetKind::participantAudio,
                                 .context = ReviewMediaSource::Context::participantTrack,
                                 .participantName = QStringLiteral("Alice"),
                                 .sourceCount = 2,
                                 .provenance = ReviewMediaSource::Provenance::recordedAtTranscription,
                             }));
    EXPECT_EQ(sources.at(1).id, QStringLiteral("participantAudio:audio record/bob_2.m4a"));
    // The name comes from the file name, without its extension and the trailing "_2".
    EXPECT_EQ(sources.at(1).participantName, QStringLiteral("Bob"));
    EXPECT_EQ(sources.at(1).displayName(), QStringLiteral("Participant: Bob"));
    EXPECT_EQ(sources.at(1).contextDetail(), participantSentence.arg(2));
}

TEST(ReviewMediaSource, VideoOnlyMeetingUsesTheFirstVideoByName)
{
    // Call.mov sorts before Call.mp4, so it wins although it is listed second. Several videos do
    // not become several sources, and sourceCount is 1, not 2.
    const MeetingRecording meeting =
        recordingIn(QStringLiteral("/meetings/Call"), {assetAt(QStringLiteral("/meetings/Call/Call.mp4"), RecordingAssetKind::video),
                                                     assetAt(QStringLiteral("/meetings/Call/Call.mov"), RecordingAssetKind::video)});
    const QList<ReviewMediaSource> sources =
        ReviewMediaSource::sources(meeting, ReviewMediaSource::Provenance::recordedAtTranscription);
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources.first().id, QStringLiteral("video:call.mov"));
    EXPECT_EQ(sources.first().context, ReviewMediaSource::Context::video);
    EXPECT_EQ(sources.first().sourceCount, 1);
    EXPECT_EQ(sources.first().displayName(), QStringLiteral("Video audio: Call.mov"));
    // A single source recorded at transcription needs no explanation, so there is no text at all,
    // not an empty one.
    EXPECT_FALSE(sources.first().contextDetail());

    EXPECT_TRUE(ReviewMediaSource::sources(recordingIn(QStringLiteral("/meetings/Empty"), {}),
                                           ReviewMediaSource::Provenance::recordedAtTranscription)
                    .isEmpty());
}

TEST(ReviewMediaSource, RelativePathsCompareWholeComponents)
{
    // "/meetings/Meeting/Other.m4a" begins with the characters "/meetings/Meet" but lies in
    // another folder, so a plain prefix test would go wrong. The second path must first be
    // cleaned: "./sub/../" cancels out and leaves Mixed.M4A directly in the folder, whose trailing
    // slash must not matter either.
    const MeetingRecording meeting = recordingIn(
        QStringLiteral("/meetings/Meet/"),
        {assetAt(QStringLiteral("/meetings/Meeting/Other.m4a"), RecordingAssetKind::audio),
         assetAt(QStringLiteral("/meetings/Meet/./sub/../Mixed.M4A"), RecordingAssetKind::audio)});
    const QList<ReviewMediaSource> sources =
        ReviewMediaSource::sources(meeting, ReviewMediaSource::Provenance::recordedAtTranscription);
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources.at(0).relativePath, QStringLiteral("Mixed.M4A"));
    EXPECT_EQ(sources.at(0).id, QStringLiteral("audio:mixed.m4a"));
    EXPECT_EQ(sources.at(1).relativePath, QStringLiteral("Other.m4a")); // outside the folder: the bare name
    EXPECT_EQ(sources.at(1).displayName(), QStringLiteral("Mixed audio: Other.m4a"));
}

TEST(ReviewMediaSource, ContextDetailPutsProvenanceBeforeTheTrackCount)
{
    // Starts with both reasons for a detail text: an inferred provenance and more than one
    // participant track. The missing participant name is deliberate too.
    ReviewMediaSource source{.id = QStringLiteral("participantAudio:a.m4a"), .originalPath = QStringLiteral("/m/a.m4a"),
                             .relativePath = QStringLiteral("a.m4a"), .fileName = QStringLiteral("a.m4a"),
                             .kind = RecordingAssetKind::participantAudio,
                             .context = ReviewMediaSource::Context::participantTrack, .participantName = std::nullopt,
                             .sourceCount = 3,
                             .provenance = ReviewMediaSource::Provenance::inferredFromCurrentRecording};
    // The two sentences are joined by the single space that ends the first one.
    EXPECT_EQ(source.contextDetail(),
              QStringLiteral("This source was inferred from the current recording because the older transcript did "
                             "not save review provenance. ")
                  + participantSentence.arg(3));
    // Without a participant name the plain file name is shown, with no "Participant:" in front.
    EXPECT_EQ(source.displayName(), QStringLiteral("a.m4a"));

    source.provenance = ReviewMediaSource::Provenance::associatedAtTranscriptImport;
    // With one track the sentence about separate tracks is dropped, even though the context is
    // still a participant track, so the provenance sentence stands alone.
    source.sourceCount = 1;
    EXPECT_EQ(source.contextDetail(), QStringLiteral("This media was associated when an existing transcript was "
                                                     "imported. Quorvane did not generate the transcript."));
}

TEST(ReviewMediaSource, StoredFormRoundTripsWithOptionalParticipantName)
{
    ReviewMediaSource source{.id = QStringLiteral("audio:meeting.m4a"), .originalPath = QStringLiteral("/m/Meeting.m4a"),
                             .relativePath = QStringLiteral("Meeting.m4a"), .fileName = QStringLiteral("Meeting.m4a"),
                             .kind = RecordingAssetKind::audio, .context = ReviewMediaSource::Context::mixedAudio,
                             .participantName = std::nullopt, .sourceCount = 1,
                             .provenance = ReviewMediaSource::Provenance::associatedAtTranscriptImport};
    const QJsonObject json = source.toJson();
    // An absent name is stored by leaving its key out; reading accepts null as well and treats
    // both alike.
    EXPECT_FALSE(json.contains(QStringLiteral("participantName")));
    EXPECT_EQ(json.value(QStringLiteral("provenance")).toString(), QStringLiteral("associatedAtTranscriptImport"));
    EXPECT_EQ(ReviewMediaSource::fromJson(json).value(), source);

    QJsonObject nullName = json;
    nullName.insert(QStringLiteral("participantName"), QJsonValue::Null);
    EXPECT_EQ(ReviewMediaSource::fromJson(nullName).value(), source);

    source.participantName = QStringLiteral("Alice");
    EXPECT_EQ(ReviewMediaSource::fromJson(source.toJson()).value(), source);

    // These are the required keys. participantName is not among them, and each pass starts from
    // the intact JSON, so exactly one key is missing at a time.
    for (const char *key : {"id", "originalPath", "relativePath", "fileName", "kind", "context", "sourceCount", "provenance"}) {
        QJsonObject missing = json;
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(ReviewMediaSource::fromJson(missing)) << key;
    }
    // Enum names must match exactly: "mixed" is no short form of mixedAudio, and "Audio" fails on
    // its capital letter. An unknown name fails the read instead of falling back to a default.
    for (const auto &[key, value] : {std::pair{"context", "mixed"}, std::pair{"provenance", "imported"},
                                     std::pair{"kind", "Audio"}}) {
        QJsonObject unknown = json;
        unknown.insert(QLatin1String(key), QLatin1String(value));
        EXPECT_FALSE(ReviewMediaSource::fromJson(unknown)) << key;
    }
}
