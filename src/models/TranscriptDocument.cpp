#include "models/TranscriptDocument.h"

#include "models/JsonReader.h"
#include "models/SpeakerPaletteAssignments.h"
#include "models/UuidText.h"

#include <QSet>

#include <functional>

namespace {

// A JSON object of the speaker maps: every value must convert, or the whole document is unreadable.
// A missing or null map is an empty one.
template <typename Value, typename Convert>
QMap<QString, Value> optionalMap(JsonReader &reader, const QString &key, const char *expected, Convert convert)
{
    QMap<QString, Value> map;
    const std::optional<QJsonObject> object = reader.optionalObject(key);
    if (!object)
        return map;
    for (auto entry = object->begin(); entry != object->end(); ++entry) {
        const std::optional<Value> value = convert(entry.value());
        if (!value) {
            reader.fail(QStringLiteral("The value of \"%1\" in \"%2\" is not %3.")
                            .arg(entry.key(), key, QLatin1String(expected)));
            return {};
        }
        map.insert(entry.key(), *value);
    }
    return map;
}

template <typename T>
QList<T> optionalRecords(JsonReader &reader, const QString &key)
{
    return reader.optionalList<T>(key, T::fromJson).value_or(QList<T>());
}

template <typename Value, typename Convert>
QJsonObject jsonObject(const QMap<QString, Value> &map, Convert convert)
{
    QJsonObject object;
    for (auto entry = map.begin(); entry != map.end(); ++entry)
        object.insert(entry.key(), convert(entry.value()));
    return object;
}

} // namespace

QString TranscriptMetadata::htmlLanguage() const
{
    if (detectedLanguage)
        return *detectedLanguage;
    return requestedLanguage == TranscriptionLanguage::chinese ? QStringLiteral("zh") : QStringLiteral("en");
}

QJsonObject TranscriptMetadata::toJson() const
{
    QJsonObject object{
        {QStringLiteral("requestedLanguage"), toStoredName(requestedLanguage)},
        {QStringLiteral("transcriptionTask"), transcriptionTask},
        {QStringLiteral("model"), toStoredName(model)},
    };
    if (detectedLanguage)
        object.insert(QStringLiteral("detectedLanguage"), *detectedLanguage);
    return object;
}

Result<TranscriptMetadata> TranscriptMetadata::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    TranscriptMetadata metadata{
        .requestedLanguage = reader.requiredEnum<TranscriptionLanguage>(QStringLiteral("requestedLanguage")),
        .detectedLanguage = reader.optionalString(QStringLiteral("detectedLanguage")),
        .transcriptionTask = reader.requiredString(QStringLiteral("transcriptionTask")),
        .model = reader.requiredEnum<WhisperModel>(QStringLiteral("model")),
    };
    if (reader.failed())
        return std::unexpected(reader.error());
    return metadata;
}

QJsonObject TranscriptImportProvenance::toJson() const
{
    return QJsonObject{
        {QStringLiteral("sourceArtifactID"), sourceArtifactID},
        {QStringLiteral("sourceType"), toStoredName(sourceType)},
        {QStringLiteral("originalFileName"), originalFileName},
        {QStringLiteral("originalPath"), originalPath},
        {QStringLiteral("relativePath"), relativePath},
        {QStringLiteral("sourceSHA256"), sourceSHA256},
        {QStringLiteral("importedAt"), toIso8601(importedAt)},
        {QStringLiteral("hasMediaTimestamps"), hasMediaTimestamps},
        {QStringLiteral("generatedByQuorvane"), generatedByQuorvane},
    };
}

Result<TranscriptImportProvenance> TranscriptImportProvenance::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    TranscriptImportProvenance provenance{
        .sourceArtifactID = reader.requiredString(QStringLiteral("sourceArtifactID")),
        .sourceType = reader.requiredEnum<SourceType>(QStringLiteral("sourceType")),
        .originalFileName = reader.requiredString(QStringLiteral("originalFileName")),
        .originalPath = reader.requiredString(QStringLiteral("originalPath")),
        .relativePath = reader.requiredString(QStringLiteral("relativePath")),
        .sourceSHA256 = reader.requiredString(QStringLiteral("sourceSHA256")),
        .importedAt = reader.requiredDate(QStringLiteral("importedAt")),
        .hasMediaTimestamps = reader.requiredBool(QStringLiteral("hasMediaTimestamps")),
        .generatedByQuorvane = reader.requiredBool(QStringLiteral("generatedByQuorvane")),
    };
    if (reader.failed())
        return std::unexpected(reader.error());
    return provenance;
}

QString TranscriptDocument::canonicalSpeakerIdentity(const QString &speaker) const
{
    return SpeakerPaletteAssignments::canonicalIdentity(speaker, speakerNames);
}

void TranscriptDocument::reconcileSpeakerPaletteSlots()
{
    reconcileSpeakerPaletteSlots(TranscriptBlockParser::parse(body));
}

void TranscriptDocument::reconcileSpeakerPaletteSlots(const QList<TranscriptBlock> &bodyBlocks)
{
    // The slots depend on which identities there are, not on how often: a long body names a few speakers
    // over and over, and each is looked up once.
    QSet<QString> speakers;
    QStringList identities;
    for (const TranscriptBlock &block : bodyBlocks) {
        if (block.speaker && !speakers.contains(*block.speaker)) {
            speakers.insert(*block.speaker);
            identities.append(canonicalSpeakerIdentity(*block.speaker));
        }
    }
    speakerPaletteSlots = SpeakerPaletteAssignments::reconciled(identities, speakerPaletteSlots);
}

QList<TranscriptBlock> TranscriptDocument::materializedBlocks(
    const QHash<QUuid, PersonReferenceResolution> &resolutions) const
{
    return materializedBlocks(TranscriptBlockParser::parse(body), resolutions);
}

QList<TranscriptBlock> TranscriptDocument::materializedBlocks(
    QList<TranscriptBlock> blocks, const QHash<QUuid, PersonReferenceResolution> &resolutions) const
{
    // Without linked people no speaker changes, and the blocks stay shared with the reading they came from.
    if (speakerPersonIDs.isEmpty())
        return blocks;
    for (TranscriptBlock &block : blocks) {
        if (!block.speaker)
            continue;
        const auto link = speakerPersonIDs.constFind(canonicalSpeakerIdentity(*block.speaker));
        if (link == speakerPersonIDs.constEnd())
            continue;
        const auto resolution = resolutions.constFind(*link);
        if (resolution != resolutions.constEnd() && resolution->resolvedPerson())
            block.speaker = resolution->resolvedPerson()->name;
        else
            block.speaker = *block.speaker + QStringLiteral(" \u2014 Missing Person");
    }
    return blocks;
}

QJsonObject TranscriptDocument::toJson() const
{
    QJsonObject object{
        {QStringLiteral("schemaVersion"), schemaVersion},
        {QStringLiteral("recordingFolderPath"), recordingFolderPath},
        {QStringLiteral("title"), title},
        {QStringLiteral("createdAt"), toIso8601(createdAt)},
        {QStringLiteral("updatedAt"), toIso8601(updatedAt)},
        {QStringLiteral("speakerNames"), jsonObject(speakerNames, std::identity())},
        {QStringLiteral("speakerPersonIDs"), jsonObject(speakerPersonIDs, uuidText)},
        {QStringLiteral("speakerPaletteSlots"), jsonObject(speakerPaletteSlots, std::identity())},
        {QStringLiteral("origin"), toStoredName(origin)},
        {QStringLiteral("sourceArtifacts"), jsonArrayOf(sourceArtifacts)},
        {QStringLiteral("reviewMediaSources"), jsonArrayOf(reviewMediaSources)},
        {QStringLiteral("reviewBookmarks"), jsonArrayOf(reviewBookmarks)},
        {QStringLiteral("body"), body},
    };
    if (audioDurationSeconds)
        object.insert(QStringLiteral("audioDurationSeconds"), *audioDurationSeconds);
    if (transcriptionMetadata)
        object.insert(QStringLiteral("transcriptionMetadata"), transcriptionMetadata->toJson());
    if (importProvenance)
        object.insert(QStringLiteral("importProvenance"), importProvenance->toJson());
    unknownMembers.addTo(object);
    return object;
}

Result<TranscriptDocument> TranscriptDocument::fromJson(const QJsonObject &object)
{
    JsonReader reader(object, JsonReader::Tracking::unreadMembers);
    TranscriptDocument document{
        // Documents older than the version key read as version 0.
        .schemaVersion = reader.optionalInteger(QStringLiteral("schemaVersion")).value_or(0),
        .recordingFolderPath = reader.requiredString(QStringLiteral("recordingFolderPath")),
        .title = reader.requiredString(QStringLiteral("title")),
        .createdAt = reader.requiredDate(QStringLiteral("createdAt")),
        .updatedAt = reader.requiredDate(QStringLiteral("updatedAt")),
        .audioDurationSeconds = reader.optionalDouble(QStringLiteral("audioDurationSeconds")),
        .speakerNames = optionalMap<QString>(reader, QStringLiteral("speakerNames"), "text",
                                             [](const QJsonValue &value) -> std::optional<QString> {
                                                 if (!value.isString())
                                                     return std::nullopt;
                                                 return value.toString();
                                             }),
        .speakerPersonIDs = optionalMap<QUuid>(reader, QStringLiteral("speakerPersonIDs"), "an identifier",
                                               [](const QJsonValue &value) -> std::optional<QUuid> {
                                                   if (!value.isString())
                                                       return std::nullopt;
                                                   return uuidFromText(value.toString());
                                               }),
        .speakerPaletteSlots = optionalMap<qint64>(reader, QStringLiteral("speakerPaletteSlots"), "an integer",
                                                   [](const QJsonValue &value) { return jsonInteger(value); }),
        .transcriptionMetadata =
            reader.optionalRecord<TranscriptMetadata>(QStringLiteral("transcriptionMetadata"), TranscriptMetadata::fromJson),
        .importProvenance = reader.optionalRecord<TranscriptImportProvenance>(QStringLiteral("importProvenance"),
                                                                              TranscriptImportProvenance::fromJson),
        .origin = reader.optionalEnum<Origin>(QStringLiteral("origin")).value_or(Origin::user),
        .sourceArtifacts = optionalRecords<SourceArtifact>(reader, QStringLiteral("sourceArtifacts")),
        .reviewMediaSources = optionalRecords<ReviewMediaSource>(reader, QStringLiteral("reviewMediaSources")),
        .reviewBookmarks = optionalRecords<ReviewBookmark>(reader, QStringLiteral("reviewBookmarks")),
        .body = reader.requiredString(QStringLiteral("body")),
        .unknownMembers = {reader.unreadMembers()},
    };
    if (reader.failed())
        return std::unexpected(reader.error());

    // Slots of labels the body no longer uses, or outside the palette, never outlive a read; every speaker
    // of the body has one. They reach the file at the next save.
    document.reconcileSpeakerPaletteSlots();
    return document;
}

TranscriptDocument TranscriptDocument::fresh(const MeetingRecording &recording, QString body, const QDateTime &now)
{
    TranscriptDocument document;
    document.recordingFolderPath = recording.folderPath;
    document.title = recording.folderName;
    document.createdAt = now;
    document.updatedAt = now;
    document.speakerPaletteSlots =
        SpeakerPaletteAssignments::reconciled(SpeakerPaletteAssignments::canonicalIdentities(body, {}), {});
    document.body = std::move(body);
    return document;
}
