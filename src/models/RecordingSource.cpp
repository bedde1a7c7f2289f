/*
 * Builds the record of a remembered folder with default settings and converts such records to and
 * from JSON. Reading needs only the path and fills other missing settings with defaults, while
 * toJson writes the settings out in full. Two helpers carry the sets of known recordings across:
 * one writes a set as a sorted array, the other reads an array back and reports a wrong element to
 * the caller's reader. Keys not read here are kept in unknownMembers and written back.
 */
#include "models/RecordingSource.h"

#include "models/DateForms.h"
#include "models/JsonReader.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace {

// Written sorted, so the same set always gives the same stored text.
QJsonArray sortedArray(const QSet<QString> &set)
{
    // A QSet has no fixed order of iteration, so the texts are copied to a list that can be
    // sorted: a set of "b" and "a" is written as "a", "b".
    QStringList texts(set.begin(), set.end());
    std::ranges::sort(texts);
    return QJsonArray::fromStringList(texts);
}

// A missing array gives an empty set, and a text listed twice is held once. The failure goes into
// the reader, so the caller must check failed() before using the set.
QSet<QString> textSet(JsonReader &reader, const QString &key)
{
    QSet<QString> set;
    const std::optional<QJsonArray> array = reader.optionalArray(key);
    if (!array)
        return set;
    for (const QJsonValue &element : *array) {
        if (!element.isString()) {
            reader.fail(QStringLiteral("The value of \"%1\" is not a list of texts.").arg(key));
            // The texts gathered so far are dropped, so a list with one wrong element never comes
            // back as a shorter set.
            return {};
        }
        set.insert(element.toString());
    }
    return set;
}

} // namespace

RecordingSource RecordingSource::forFolder(const QString &standardizedPath)
{
    RecordingSource source;
    // The id starts out equal to the path, the same value fromJson falls back to for a record
    // stored without one.
    source.id = standardizedPath;
    source.path = standardizedPath;
    return source;
}

QJsonObject RecordingSource::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("path"), path},
        {QStringLiteral("isWatching"), isWatching},
        {QStringLiteral("notificationsEnabled"), notificationsEnabled},
        {QStringLiteral("importMode"), toStoredName(importMode)},
        {QStringLiteral("transcriptionModel"), toStoredName(transcriptionModel)},
        {QStringLiteral("transcriptionLanguage"), toStoredName(transcriptionLanguage)},
        {QStringLiteral("knownRecordingIDs"), sortedArray(knownRecordingIDs)},
        {QStringLiteral("knownRecordingSignatures"), sortedArray(knownRecordingSignatures)},
    };
    if (lastScanAt)
        object.insert(QStringLiteral("lastScanAt"), toSecondsSince2001(*lastScanAt));
    if (lastError)
        object.insert(QStringLiteral("lastError"), *lastError);
    unknownMembers.addTo(object);
    return object;
}

Result<RecordingSource> RecordingSource::fromJson(const QJsonObject &object)
{
    JsonReader reader(object, JsonReader::Tracking::unreadMembers);
    RecordingSource source;
    source.path = reader.requiredString(QStringLiteral("path"));
    // The path has to be read first, since it stands in for a missing id.
    source.id = reader.optionalString(QStringLiteral("id")).value_or(source.path);
    source.isWatching = reader.optionalBool(QStringLiteral("isWatching")).value_or(false);
    source.notificationsEnabled = reader.optionalBool(QStringLiteral("notificationsEnabled")).value_or(false);
    source.importMode = reader.optionalEnum<WatchedRootImportMode>(QStringLiteral("importMode"))
                            .value_or(WatchedRootImportMode::inboxOnly);
    source.transcriptionModel = reader.optionalEnum<WhisperModel>(QStringLiteral("transcriptionModel"))
                                    .value_or(WhisperModel::fastEnglish);
    source.transcriptionLanguage =
        reader.optionalEnum<TranscriptionLanguage>(QStringLiteral("transcriptionLanguage"))
            .value_or(TranscriptionLanguage::english);
    source.knownRecordingIDs = textSet(reader, QStringLiteral("knownRecordingIDs"));
    source.knownRecordingSignatures = textSet(reader, QStringLiteral("knownRecordingSignatures"));
    if (const std::optional<double> seconds = reader.optionalDouble(QStringLiteral("lastScanAt"))) {
        source.lastScanAt = fromSecondsSince2001(*seconds);
        // A number may be present and still give no date. That fails the whole record, so it is
        // not mistaken for a folder without a scan time.
        if (!source.lastScanAt)
            reader.fail(QStringLiteral("The value of \"lastScanAt\" is not a date."));
    }
    source.lastError = reader.optionalString(QStringLiteral("lastError"));
    // Taken after the last named read, so that only keys with no field of their own are kept; one
    // read below this line would be stored twice over.
    source.unknownMembers.object = reader.unreadMembers();
    if (reader.failed())
        return std::unexpected(reader.error());
    return source;
}
