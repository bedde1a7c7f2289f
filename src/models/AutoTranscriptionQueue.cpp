/*
 * Turns the queue and its items into JSON and back without losing members that this code does not
 * know. Reading collects the unread members and the recording's object as it was stored; writing
 * puts them back beside the known fields. A failed read gives an error instead of a partly filled
 * value.
 */
#include "models/AutoTranscriptionQueue.h"

#include "models/JsonReader.h"
#include "models/UuidText.h"


QJsonObject AutoTranscriptionQueueItem::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("recordingID"), recordingID},
        {QStringLiteral("recording"), recording.toJson()},
        {QStringLiteral("sourceID"), sourceID},
        {QStringLiteral("model"), toStoredName(model)},
        {QStringLiteral("language"), toStoredName(language)},
        {QStringLiteral("createdAt"), toIso8601(createdAt)},
        {QStringLiteral("updatedAt"), toIso8601(updatedAt)},
        {QStringLiteral("state"), toStoredName(state)},
    };
    if (statusDetail)
        object.insert(QStringLiteral("statusDetail"), *statusDetail);
    // The stored object replaces the form written above only while it still decodes to the current
    // recording. Once the recording has been changed, the two differ and the new form stays; an
    // object that fails to decode equals no recording either. An item that was not read from JSON
    // has an empty object here and skips the decoding.
    if (!storedRecording.object.isEmpty() && MeetingRecording::fromJson(storedRecording.object) == recording)
        object.insert(QStringLiteral("recording"), storedRecording.object);
    unknownMembers.addTo(object);
    return object;
}

Result<AutoTranscriptionQueueItem> AutoTranscriptionQueueItem::fromJson(const QJsonObject &object)
{
    JsonReader reader(object, JsonReader::Tracking::unreadMembers);
    // Braced initialisers run in the order written, so unreadMembers() is asked after every known
    // member has been read. Moved further up, it would also report known members as unknown.
    AutoTranscriptionQueueItem item{
        .id = reader.requiredUuid(QStringLiteral("id")),
        .recordingID = reader.requiredString(QStringLiteral("recordingID")),
        .recording = reader.requiredRecord<MeetingRecording>(QStringLiteral("recording"), MeetingRecording::fromJson),
        .sourceID = reader.requiredString(QStringLiteral("sourceID")),
        .model = reader.requiredEnum<WhisperModel>(QStringLiteral("model")),
        .language = reader.requiredEnum<TranscriptionLanguage>(QStringLiteral("language")),
        .createdAt = reader.requiredDate(QStringLiteral("createdAt")),
        .updatedAt = reader.requiredDate(QStringLiteral("updatedAt")),
        .state = reader.requiredEnum<AutoTranscriptionQueueState>(QStringLiteral("state")),
        .statusDetail = reader.optionalString(QStringLiteral("statusDetail")),
        .unknownMembers = {reader.unreadMembers()},
        .storedRecording = {object.value(QStringLiteral("recording")).toObject()},
    };
    // Failure is checked once, after all the reads, so the item may hold unusable values until
    // this point and must not be used before it.
    if (reader.failed())
        return std::unexpected(reader.error());
    return item;
}

QJsonObject AutoTranscriptionQueueSnapshot::toJson() const
{
    QJsonObject object{
        {QStringLiteral("isPaused"), isPaused},
        {QStringLiteral("items"), jsonArrayOf(items)},
    };
    unknownMembers.addTo(object);
    return object;
}

Result<AutoTranscriptionQueueSnapshot> AutoTranscriptionQueueSnapshot::fromJson(const QJsonObject &object)
{
    JsonReader reader(object, JsonReader::Tracking::unreadMembers);
    // Here too unreadMembers() has to stay after the reads of both known members.
    AutoTranscriptionQueueSnapshot snapshot{
        .isPaused = reader.requiredBool(QStringLiteral("isPaused")),
        .items = reader.requiredList<AutoTranscriptionQueueItem>(QStringLiteral("items"),
                                                                 AutoTranscriptionQueueItem::fromJson),
        .unknownMembers = {reader.unreadMembers()},
    };
    if (reader.failed())
        return std::unexpected(reader.error());
    return snapshot;
}
