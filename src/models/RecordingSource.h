#pragma once

#include "models/Error.h"
#include "models/JsonReader.h"
#include "models/WhisperModel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

// A folder the user imported once and that the application remembers, with its watch settings.
struct RecordingSource {
    // Fixed once made; a source made by the store holds its standardized folder path here.
    QString id;
    // Absolute, without a trailing slash or "." and ".." components.
    QString path;
    bool isWatching = false;
    bool notificationsEnabled = false;
    WatchedRootImportMode importMode = WatchedRootImportMode::inboxOnly;
    WhisperModel transcriptionModel = WhisperModel::fastEnglish;
    TranscriptionLanguage transcriptionLanguage = TranscriptionLanguage::english;
    // The recordings of the folder that are already known, so a watch scan never reports them again.
    QSet<QString> knownRecordingIDs;
    QSet<QString> knownRecordingSignatures;
    // When the folder was last scanned, or when watching was last turned on.
    std::optional<QDateTime> lastScanAt;
    // Why the last scan failed; none after a successful one.
    std::optional<QString> lastError;
    // What a newer version stored in the record, written back as it was read.
    RetainedJson unknownMembers{};

    // A remembered folder with every setting at its default.
    static RecordingSource forFolder(const QString &standardizedPath);

    // Dates are written as seconds since 2001-01-01 00:00:00 UTC. Every key but "path" may be missing on
    // reading and then takes its default ("id" takes the path).
    QJsonObject toJson() const;
    static Result<RecordingSource> fromJson(const QJsonObject &object);

    bool operator==(const RecordingSource &) const = default;
};
