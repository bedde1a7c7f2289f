/*
 * Converts the recording index, and each entry in it, to and from JSON. An entry is read field by
 * field through one JsonReader, whose failure is looked at once after the last read; the index
 * calls this for each member and stops at the first error. Keys an entry does not know travel
 * through unknownMembers, so reading and writing back keeps them.
 */
#include "models/RecordingIndex.h"

#include "models/DateForms.h"
#include "models/JsonReader.h"

QJsonObject RecordingIndexEntry::toJson() const
{
    QJsonObject object{
        {QStringLiteral("schemaVersion"), schemaVersion},
        {QStringLiteral("recordingID"), recordingID},
        {QStringLiteral("folderPath"), folderPath},
        {QStringLiteral("folderName"), folderName},
        {QStringLiteral("importedAt"), toIso8601(importedAt)},
        {QStringLiteral("updatedAt"), toIso8601(updatedAt)},
        {QStringLiteral("status"), toStoredName(status)},
    };
    // An absent optional leaves its key out instead of writing null, and fromJson reads a missing
    // key back as none.
    if (statusDetail)
        object.insert(QStringLiteral("statusDetail"), *statusDetail);
    if (discoveredAt)
        object.insert(QStringLiteral("discoveredAt"), toIso8601(*discoveredAt));
    if (sourceRootPath)
        object.insert(QStringLiteral("sourceRootPath"), *sourceRootPath);
    if (notificationSentAt)
        object.insert(QStringLiteral("notificationSentAt"), toIso8601(*notificationSentAt));
    unknownMembers.addTo(object);
    return object;
}

Result<RecordingIndexEntry> RecordingIndexEntry::fromJson(const QJsonObject &object)
{
    JsonReader reader(object, JsonReader::Tracking::unreadMembers);
    RecordingIndexEntry entry;
    // The version is kept as it was read and not raised to currentSchemaVersion, so toJson writes
    // the same number again unless a caller sets it.
    entry.schemaVersion = reader.optionalInteger(QStringLiteral("schemaVersion")).value_or(0);
    entry.recordingID = reader.requiredString(QStringLiteral("recordingID"));
    entry.folderPath = reader.requiredString(QStringLiteral("folderPath"));
    entry.folderName = reader.requiredString(QStringLiteral("folderName"));
    entry.importedAt = reader.requiredDate(QStringLiteral("importedAt"));
    entry.updatedAt = reader.requiredDate(QStringLiteral("updatedAt"));
    entry.status = reader.requiredEnum<RecordingStatus>(QStringLiteral("status"));
    entry.statusDetail = reader.optionalString(QStringLiteral("statusDetail"));
    entry.discoveredAt = reader.optionalDate(QStringLiteral("discoveredAt"));
    entry.sourceRootPath = reader.optionalString(QStringLiteral("sourceRootPath"));
    entry.notificationSentAt = reader.optionalDate(QStringLiteral("notificationSentAt"));
    // Must stay after the last named read: a key not yet asked for would still count as unread and
    // be kept here too. A field added to the entry needs its read above this line.
    entry.unknownMembers.object = reader.unreadMembers();
    if (reader.failed())
        return std::unexpected(reader.error());
    return entry;
}

Result<RecordingIndex> recordingIndexFromJson(const QJsonObject &object)
{
    RecordingIndex index;
    for (auto member = object.begin(); member != object.end(); ++member) {
        // Without this check toObject() would turn a text or a number into an empty object, and
        // the error would speak of a missing field instead of naming the entry that is wrong.
        if (!member.value().isObject())
            return std::unexpected(
                Error::decoding(QStringLiteral("The recording index entry \"%1\" is not an object.").arg(member.key())));
        Result<RecordingIndexEntry> entry = RecordingIndexEntry::fromJson(member.value().toObject());
        if (!entry)
            return std::unexpected(entry.error());
        // The member's name becomes the key in the map; the entry's own recordingID plays no part
        // in it.
        index.insert(member.key(), std::move(*entry));
    }
    return index;
}

QJsonObject recordingIndexToJson(const RecordingIndex &index)
{
    QJsonObject object;
    for (auto entry = index.begin(); entry != index.end(); ++entry)
        object.insert(entry.key(), entry->toJson());
    return object;
}
