#pragma once

#include "models/Error.h"
#include "models/JsonReader.h"
#include "models/StoredName.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// The last status stored for a recording.
enum class RecordingStatus { new_, notTranscribed, inProgress, transcriptSaved, needsAttention };

template <>
struct StoredNames<RecordingStatus> {
    static constexpr std::array table{
        std::pair{RecordingStatus::new_, "new"},
        std::pair{RecordingStatus::notTranscribed, "notTranscribed"},
        std::pair{RecordingStatus::inProgress, "inProgress"},
        std::pair{RecordingStatus::transcriptSaved, "transcriptSaved"},
        std::pair{RecordingStatus::needsAttention, "needsAttention"},
    };
};

// What the archive remembers of one recording: its stored status, when and where a watched folder found it,
// and when the new-recording notification went out.
struct RecordingIndexEntry {
    // Every write stores the current version; an entry stored without one reads as 0 and keeps it.
    qint64 schemaVersion = 0;
    QString recordingID;
    QString folderPath;
    QString folderName;
    // The recording's date when the entry was created; kept by every later write.
    QDateTime importedAt;
    QDateTime updatedAt;
    RecordingStatus status = RecordingStatus::new_;
    std::optional<QString> statusDetail;
    std::optional<QDateTime> discoveredAt;
    // The watched folder that last reported the recording.
    std::optional<QString> sourceRootPath;
    std::optional<QDateTime> notificationSentAt;
    // The keys this version does not read, written back as they were, so that a rewrite here loses nothing a
    // newer version stored in the entry.
    RetainedJson unknownMembers{};

    static constexpr qint64 currentSchemaVersion = 2;

    // Optional fields are written only when present.
    QJsonObject toJson() const;
    static Result<RecordingIndexEntry> fromJson(const QJsonObject &object);

    bool operator==(const RecordingIndexEntry &) const = default;
};

// The whole index, keyed by recording identifier.
using RecordingIndex = QMap<QString, RecordingIndexEntry>;

// One entry that cannot be decoded makes the whole index unreadable, so it is never written over by a
// partial copy.
Result<RecordingIndex> recordingIndexFromJson(const QJsonObject &object);
QJsonObject recordingIndexToJson(const RecordingIndex &index);
