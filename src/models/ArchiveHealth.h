#pragma once

#include "models/TranscriptDocument.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What one inspection of the archive folder found. Held in memory only.

enum class ArchiveTranscriptHealth {
    readable, // the record decoded as a transcript document
    invalid,  // it could not be read or decoded
};

enum class ArchiveMediaHealth {
    reachable,     // at least one referenced media file was found
    missing,       // the document references media and none was found
    notReferenced, // the document references no media
    unknown,       // the record is invalid, so nothing is known about its media
};

// One playback file a transcript record refers to.
struct ArchiveHealthMediaReference {
    // The review media source's id.
    QString id;
    QString displayName;
    // Where the file was found; none when it is missing.
    std::optional<QString> url;

    bool operator==(const ArchiveHealthMediaReference &) const = default;
};

// One transcript record file of the archive.
struct ArchiveHealthItem {
    // The record file's path with "." and ".." resolved.
    QString id;
    // The record file as the listing produced it.
    QString transcriptRecordURL;
    // A digest of the record file's bytes as inspected; 0 when they could not be read. Everything below is
    // decoded from those bytes, so two inspections of one record with the same fingerprint found the same. The
    // transcript itself is not kept: ten thousand records would hold the whole archive; opening one reads it.
    quint64 recordFingerprint = 0;
    // The document's title; for an invalid record, its file name without ".quorvane.json".
    QString title;
    // The document's update time; for an invalid record, the file's modification time when it can be read.
    std::optional<QDateTime> updatedAt;
    ArchiveTranscriptHealth transcriptHealth = ArchiveTranscriptHealth::readable;
    ArchiveMediaHealth mediaHealth = ArchiveMediaHealth::notReferenced;
    // One per review media source of the document, in its order; none for an invalid record.
    QList<ArchiveHealthMediaReference> mediaReferences;
    // Only for an invalid record.
    std::optional<QString> invalidExplanation;

    QList<ArchiveHealthMediaReference> reachableMediaReferences() const;
    QList<ArchiveHealthMediaReference> missingMediaReferences() const;

    // Every field but the transcript, which the fingerprint stands for.
    bool operator==(const ArchiveHealthItem &other) const;
};

// Bytes on disk. Sums stop at the largest 64-bit value rather than wrap around.
struct ArchiveHealthStorage {
    // Regular files in the archive folder outside its two model folders.
    qint64 archiveFolderBytes = 0;
    qint64 transcriptionModelBytes = 0;
    qint64 transcriptionModelFileCount = 0;
    // Regular files in the diarization model folder.
    qint64 speakerModelBytes = 0;
    qint64 speakerModelFileCount = 0;

    bool operator==(const ArchiveHealthStorage &) const = default;
};

struct ArchiveHealthSnapshot {
    QList<ArchiveHealthItem> items;
    ArchiveHealthStorage storage;

    // Items with at least one reachable media reference.
    qint64 playbackAvailableCount() const;
    // Items with at least one missing media reference; an item may count here and above.
    qint64 missingMediaItemCount() const;

    // No items and nothing measured: what is shown before the first inspection has finished.
    static ArchiveHealthSnapshot empty() { return {}; }

    bool operator==(const ArchiveHealthSnapshot &) const = default;
};
