/*
 * Turns a recording's transcription candidates into playable sources, words them for display and
 * converts them to and from JSON. sources() fills every field in one pass; toJson() and fromJson()
 * then carry those fields unchanged, so a reloaded source keeps the id, context and count it was
 * saved with. displayName() and contextDetail() store nothing and build their text from the fields
 * at each call, which makes them work alike on derived and reloaded sources.
 */
#include "models/ReviewMediaSource.h"

#include "models/JsonReader.h"
#include "models/RelativePath.h"

#include <QStringList>

namespace {

// Kinds without a case of their own, plain audio among them, count as mixed audio, so a kind added
// later lands there without a compiler warning.
ReviewMediaSource::Context contextOf(RecordingAssetKind kind)
{
    switch (kind) {
    case RecordingAssetKind::participantAudio:
        return ReviewMediaSource::Context::participantTrack;
    case RecordingAssetKind::video:
        return ReviewMediaSource::Context::video;
    default:
        return ReviewMediaSource::Context::mixedAudio;
    }
}

} // namespace

QList<ReviewMediaSource> ReviewMediaSource::sources(const MeetingRecording &recording, Provenance provenance)
{
    const QList<RecordingAsset> candidates = recording.transcriptionCandidates();
    QList<ReviewMediaSource> made;
    made.reserve(candidates.size());
    for (const RecordingAsset &candidate : candidates) {
        // Computed once and used twice: stableID() lower-cases its own copy, while the field keeps
        // the letter case.
        const QString relative = relativePathWithin(candidate.path, recording.folderPath);
        // The count is the size of the whole candidate list, so three candidates give three
        // sources that each carry 3.
        made.append(ReviewMediaSource{
            .id = stableID(candidate.kind, relative),
            .originalPath = candidate.path,
            .relativePath = relative,
            .fileName = candidate.fileName,
            .kind = candidate.kind,
            .context = contextOf(candidate.kind),
            .participantName = candidate.participantSpeakerName(),
            .sourceCount = candidates.size(),
            .provenance = provenance,
        });
    }
    return made;
}

// A video at "Clips/Talk.MP4" gets "video:clips/talk.mp4". Saved transcripts hold this text and
// fromJson() does not recompute it, so changing the format would make newly derived ids differ
// from the stored ones.
QString ReviewMediaSource::stableID(RecordingAssetKind kind, const QString &relativePath)
{
    return toStoredName(kind) + QLatin1Char(':') + relativePath.toLower();
}

QString ReviewMediaSource::displayName() const
{
    switch (context) {
    case Context::mixedAudio:
        return QStringLiteral("Mixed audio: ") + fileName;
    case Context::video:
        return QStringLiteral("Video audio: ") + fileName;
    case Context::participantTrack:
        // A track without a name shows its bare file name, with no prefix.
        return participantName ? QStringLiteral("Participant: ") + *participantName : fileName;
    }
    // Reached only when the context holds a value outside the three enumerators.
    return fileName;
}

// Joins up to two sentences, the provenance first and the track count second. An imported
// participant track with a count of 3 gets both, separated by a space; a mixed source recorded at
// transcription gets none.
std::optional<QString> ReviewMediaSource::contextDetail() const
{
    QStringList sentences;
    switch (provenance) {
    case Provenance::inferredFromCurrentRecording:
        sentences.append(QStringLiteral("This source was inferred from the current recording because the older "
                                        "transcript did not save review provenance."));
        break;
    case Provenance::associatedAtTranscriptImport:
        sentences.append(QStringLiteral("This media was associated when an existing transcript was imported. "
                                        "Quorvane did not generate the transcript."));
        break;
    case Provenance::recordedAtTranscription:
        break;
    }
    // With a count of 1 there is nothing to combine, so the sentence starts at two.
    if (context == Context::participantTrack && sourceCount >= 2)
        sentences.append(QStringLiteral("This transcript combines %1 separate participant tracks. "
                                        "Playback is one track at a time.")
                             .arg(sourceCount));
    if (sentences.isEmpty())
        return std::nullopt;
    return sentences.join(QLatin1Char(' '));
}

QJsonObject ReviewMediaSource::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("originalPath"), originalPath},
        {QStringLiteral("relativePath"), relativePath},
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("kind"), toStoredName(kind)},
        {QStringLiteral("context"), toStoredName(context)},
        {QStringLiteral("sourceCount"), sourceCount},
        {QStringLiteral("provenance"), toStoredName(provenance)},
    };
    // An unnamed source is written without this key.
    if (participantName)
        object.insert(QStringLiteral("participantName"), *participantName);
    return object;
}

Result<ReviewMediaSource> ReviewMediaSource::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    // Every field is read before the reader is asked about failure, so this object may be
    // incomplete until the check below has passed.
    ReviewMediaSource source{
        .id = reader.requiredString(QStringLiteral("id")),
        .originalPath = reader.requiredString(QStringLiteral("originalPath")),
        .relativePath = reader.requiredString(QStringLiteral("relativePath")),
        .fileName = reader.requiredString(QStringLiteral("fileName")),
        .kind = reader.requiredEnum<RecordingAssetKind>(QStringLiteral("kind")),
        .context = reader.requiredEnum<Context>(QStringLiteral("context")),
        .participantName = reader.optionalString(QStringLiteral("participantName")),
        .sourceCount = reader.requiredInteger(QStringLiteral("sourceCount")),
        .provenance = reader.requiredEnum<Provenance>(QStringLiteral("provenance")),
    };
    if (reader.failed())
        return std::unexpected(reader.error());
    return source;
}
