/*
 * Converts a meeting transcript and its nested records to and from JSON, and keeps the speaker
 * maps in step with the speakers its body names. Reading goes from text or object into
 * decodeMembers, which fills the fields, and then reconciles the palette slots against the body.
 * Writing starts from jsonWithoutBody and either adds the body to that tree or streams it,
 * escaped, into the gap left for it. Errors gather in a JsonReader and are checked once after all
 * fields are read, so a half-filled record is not handed out.
 */
#include "models/TranscriptDocument.h"

#include "models/JsonReader.h"
#include "models/JsonStringMember.h"
#include "models/SpeakerPaletteAssignments.h"
#include "models/TranscriptBlockStream.h"
#include "models/UuidText.h"

#include <QSet>

#include <algorithm>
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
            // The empty map only fills the field for now: decodeMembers checks reader.failed()
            // before it hands out a document.
            return {};
        }
        map.insert(entry.key(), *value);
    }
    return map;
}

// A list the reader gives nothing for becomes an empty one; whether that was an error shows in the
// reader's failed state, not in the result.
template <typename T>
QList<T> optionalRecords(JsonReader &reader, const QString &key)
{
    return reader.optionalList<T>(key, T::fromJson).value_or(QList<T>());
}

// The way back from optionalMap. An empty map gives an empty object, so its key is still written.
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
    // Every request other than Chinese falls back to "en"; a detected code is returned above as it
    // stands, whatever was requested.
    return requestedLanguage == TranscriptionLanguage::chinese ? QStringLiteral("zh") : QStringLiteral("en");
}

QJsonObject TranscriptMetadata::toJson() const
{
    QJsonObject object{
        {QStringLiteral("requestedLanguage"), toStoredName(requestedLanguage)},
        {QStringLiteral("transcriptionTask"), transcriptionTask},
        {QStringLiteral("model"), toStoredName(model)},
    };
    // Without a detected code the key is left out altogether, which fromJson reads back as none.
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
    // The required getters return plain values, so a failed one still fills its field; this check
    // keeps such a record from being returned.
    if (reader.failed())
        return std::unexpected(reader.error());
    return metadata;
}

// Writes all nine keys even when a value is empty or false, because fromJson requires each of
// them.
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

// The answer depends on speakerNames as they stand at the call, so they must be filled before
// slots are reconciled or person links looked up.
QString TranscriptDocument::canonicalSpeakerIdentity(const QString &speaker) const
{
    return SpeakerPaletteAssignments::canonicalIdentity(speaker, speakerNames);
}

namespace {

// The slots depend on which identities there are, not on how often: a long body names a few speakers over and
// over, and each is looked up once.
struct BodySpeakers {
    // Keyed by the label as written, not the canonical one: two spellings of one speaker are both
    // looked up and can put the same identity in the list twice.
    QSet<QString> seen;
    QStringList identities;

    // May be called once per stretch, since `seen` carries over. With Anna, Ben, Anna in one
    // stretch and Ben, Carl in the next, three lookups are made and the identities stand in order
    // of first appearance.
    void add(const QList<TranscriptBlock> &blocks, const TranscriptDocument &document)
    {
        for (const TranscriptBlock &block : blocks) {
            if (block.speaker && !seen.contains(*block.speaker)) {
                seen.insert(*block.speaker);
                identities.append(document.canonicalSpeakerIdentity(*block.speaker));
            }
        }
    }
};

} // namespace

void TranscriptDocument::reconcileSpeakerPaletteSlots()
{
    // A stretch at a time: the turns of a long body need not all stand in memory, beside it, to name its speakers.
    TranscriptBlockStream blocks(body);
    reconcileSpeakerPaletteSlots(blocks);
}

void TranscriptDocument::reconcileSpeakerPaletteSlots(TranscriptBlockStream &blocks)
{
    BodySpeakers speakers;
    // An empty stretch marks the end of the body.
    for (QList<TranscriptBlock> stretch = blocks.next(); !stretch.isEmpty(); stretch = blocks.next())
        speakers.add(stretch, *this);
    // Runs once, after the last stretch: reconciling drops the slots of identities not in the
    // list, so doing it per stretch would take the slot from anyone who speaks only later on.
    speakerPaletteSlots = SpeakerPaletteAssignments::reconciled(speakers.identities, speakerPaletteSlots);
}

// The list must cover the whole body, as a speaker missing from it loses the slot.
void TranscriptDocument::reconcileSpeakerPaletteSlots(const QList<TranscriptBlock> &bodyBlocks)
{
    BodySpeakers speakers;
    speakers.add(bodyBlocks, *this);
    speakerPaletteSlots = SpeakerPaletteAssignments::reconciled(speakers.identities, speakerPaletteSlots);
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
    // The list came by value, so writing to it detaches it from other holders; neither the
    // caller's blocks nor the body change.
    for (TranscriptBlock &block : blocks) {
        if (!block.speaker)
            continue;
        // The links are keyed by canonical label, while the block carries the label as written, so
        // it is translated first.
        const auto link = speakerPersonIDs.constFind(canonicalSpeakerIdentity(*block.speaker));
        if (link == speakerPersonIDs.constEnd())
            continue;
        // An id without a resolution and a resolution without a person end the same way: a block
        // headed "Speaker 1" becomes "Speaker 1 — Missing Person", built on the label as written.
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
    QJsonObject object = jsonWithoutBody();
    // Inserted after the retained members, so the document's own body would replace one of the
    // same name.
    object.insert(QStringLiteral("body"), body);
    return object;
}

VoidResult TranscriptDocument::writeJsonText(QJsonDocument::JsonFormat format,
                                             const std::function<VoidResult(QByteArrayView piece)> &write) const
{
    return writeJsonText(format, write, [this, given = false]() mutable -> std::optional<QString> {
        // The exchange returns the old flag: the first call sees false and gives the body, and
        // each later call sees true and ends the sequence.
        if (std::exchange(given, true))
            return std::nullopt;
        return body;
    });
}

VoidResult TranscriptDocument::writeJsonText(QJsonDocument::JsonFormat format,
                                             const std::function<VoidResult(QByteArrayView piece)> &write,
                                             const std::function<std::optional<QString>()> &bodyPieces) const
{
    // The text of every other key around an empty body, whose quotes the escaped body goes between. A string is
    // escaped one character at a time, a surrogate pair apart, so stretches that keep each pair whole escape
    // exactly as the whole body does.
    QJsonObject shellObject = jsonWithoutBody();
    // The empty string holds the body's place, so the other keys, their order and the indentation
    // come out as they would around the real body.
    shellObject.insert(QStringLiteral("body"), QString());
    const QByteArray shell = QJsonDocument(shellObject).toJson(format);
    const std::optional<JsonSpan> quotes = JsonStringMember::locate(shell, QLatin1StringView("body"));
    // A key written with escapes (of a member kept from another version's file) is beyond the scan: the whole tree
    // is written then.
    if (!quotes) {
        // No piece has been taken yet, so bodyPieces still starts at the beginning. The copy's own
        // body is cleared because the pieces stand in for it, not after it.
        TranscriptDocument whole = *this;
        whole.body.clear();
        for (std::optional<QString> piece = bodyPieces(); piece; piece = bodyPieces())
            whole.body += *piece;
        return write(QJsonDocument(whole.toJson()).toJson(format));
    }
    // The span includes both quotes. In {"body":"","title":"A"} it runs from 8 to 10, so the first
    // 9 bytes, up to and including the opening quote, go out here.
    if (VoidResult written = write(QByteArrayView(shell).first(quotes->begin + 1)); !written)
        return written;
    constexpr qsizetype stretch = 1 << 15;
    // Pieces never part a surrogate pair: each but the last ends with a line break.
    for (std::optional<QString> piece = bodyPieces(); piece; piece = bodyPieces()) {
        for (qsizetype at = 0; at < piece->size();) {
            // Counted in UTF-16 units: a piece of 70000 goes out as 32768, 32768 and 4464.
            qsizetype length = std::min(stretch, piece->size() - at);
            // A stretch that would end between the halves of a pair gives the first half to the
            // next one, 32767 units in place of 32768. The piece's last stretch is not shortened,
            // so the length never falls to zero and the loop always moves on.
            if (at + length < piece->size() && piece->at(at + length - 1).isHighSurrogate())
                --length;
            const QByteArray escaped = JsonStringMember::encode(QStringView(*piece).sliced(at, length));
            // Without its quotes.
            if (VoidResult written = write(QByteArrayView(escaped).sliced(1, escaped.size() - 2)); !written)
                return written;
            at += length;
        }
    }
    // Continues with the closing quote, byte 9 in the example above, and everything after the
    // body.
    return write(QByteArrayView(shell).sliced(quotes->end - 1));
}

QByteArray TranscriptDocument::toJsonText(QJsonDocument::JsonFormat format) const
{
    QByteArray text;
    // Room for the body and its line breaks' escapes, so that the text is not copied as it grows.
    text.reserve(body.size() + body.size() / 8 + 4096);
    (void)writeJsonText(format, [&text](QByteArrayView piece) -> VoidResult {
        text += piece;
        // Appending never refuses a piece, and refusals are the only errors writeJsonText passes
        // on, so its result can be dropped.
        return {};
    });
    return text;
}

QJsonObject TranscriptDocument::jsonWithoutBody() const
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
    };
    // Absent optional values leave their keys out instead of writing null.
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
    // No body given means decodeMembers reads the key from the object; an empty string here would
    // be taken as the body itself.
    return fromJson(object, std::nullopt);
}

Result<TranscriptDocument> TranscriptDocument::fromJsonText(QByteArray text)
{
    // Anything the plain scan does not follow is read by the full reader alone, which decides.
    if (const std::optional<JsonSpan> token = JsonStringMember::locate(text, QLatin1StringView("body"))) {
        const QByteArrayView bodyToken = QByteArrayView(text).sliced(token->begin, token->size());
        if (std::optional<QString> body = JsonStringMember::decode(bodyToken)) {
            // Puts an empty string where the body stood: {"body":"a\nb","title":"A"} is parsed as
            // {"body":"","title":"A"}.
            QByteArray rest = text.first(token->begin);
            rest += "\"\"";
            rest += QByteArrayView(text).sliced(token->end);
            if (Result<QJsonObject> object = parseJsonObject(rest)) {
                // Frees the text before the fields are decoded. The token and its view point into
                // it and must not be used from here on.
                text = QByteArray();
                // With the body passed separately, decodeMembers never reads this key, and the
                // placeholder would otherwise be kept among the unknown members and written back.
                object->remove(QStringLiteral("body"));
                return fromJson(*object, std::move(*body));
            }
        }
    }
    // Reached when the scan, the decoding or the parse of the rest gave nothing. The text is still
    // whole, since it is dropped only after all three succeed.
    const Result<QJsonObject> object = parseJsonObject(text);
    if (!object)
        return std::unexpected(object.error());
    return fromJson(*object);
}

Result<TranscriptDocument> TranscriptDocument::fromJson(const QJsonObject &object, std::optional<QString> body)
{
    Result<TranscriptDocument> document = decodeMembers(object, std::move(body));
    // Slots of labels the body no longer uses, or outside the palette, never outlive a read; every speaker
    // of the body has one. They reach the file at the next save.
    if (document)
        document->reconcileSpeakerPaletteSlots();
    return document;
}

Result<TranscriptDocument> TranscriptDocument::decodeMembers(const QJsonObject &object, std::optional<QString> body)
{
    JsonReader reader(object, JsonReader::Tracking::unreadMembers);
    // The braces evaluate their initializers in order, and unreadMembers reports the keys not
    // asked for so far. It must therefore stay last: a key read after it would also be kept as
    // unknown and written back.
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
                                                 // Checked first because toString gives an empty
                                                 // string for any other type, which would pass as a
                                                 // display name.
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
        .body = body ? std::move(*body) : reader.requiredString(QStringLiteral("body")),
        .unknownMembers = {reader.unreadMembers()},
    };
    // Also catches the failures optionalMap recorded for single map entries.
    if (reader.failed())
        return std::unexpected(reader.error());
    return document;
}

TranscriptDocument TranscriptDocument::fresh(const MeetingRecording &recording, QString body, const QDateTime &now)
{
    // The defaults supply the current schema version, the user origin and empty speaker maps.
    TranscriptDocument document;
    document.recordingFolderPath = recording.folderPath;
    document.title = recording.folderName;
    document.createdAt = now;
    document.updatedAt = now;
    using namespace SpeakerPaletteAssignments;
    // Slots go by who speaks, not how often.
    document.speakerPaletteSlots = reconciled(canonicalIdentities(body, {}, Repeats::dropped), {});
    // Moved only after the slots were worked out from it; moved earlier, the body would have no
    // speakers left to read.
    document.body = std::move(body);
    return document;
}
