#pragma once

#include "models/Error.h"
#include "models/RecordingAsset.h"
#include "models/StoredName.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

enum class SourceArtifactKind { captions, chat, text };

template <>
struct StoredNames<SourceArtifactKind> {
    static constexpr std::array table{
        std::pair{SourceArtifactKind::captions, "captions"},
        std::pair{SourceArtifactKind::chat, "chat"},
        std::pair{SourceArtifactKind::text, "text"},
    };
};

// Caption files stay captions and chat text is chat; every other supporting file is read as text.
SourceArtifactKind sourceArtifactKind(RecordingAssetKind assetKind);

// One parsed piece of a supporting file: a caption cue, a chat message, a transcript line or turn.
struct SourceArtifactEntry {
    // The entry's position within its file, in decimal.
    QString id;
    // "07:05" below one hour, "1:02:05" from one hour on.
    std::optional<QString> timestamp;
    std::optional<QString> author;
    QString text;

    QJsonObject toJson() const;
    static Result<SourceArtifactEntry> fromJson(const QJsonObject &object);

    bool operator==(const SourceArtifactEntry &) const = default;
};
// Its strings hold no pointer into the entry itself, so a list of many entries grows by moving its memory rather
// than by copying every entry while the old list still stands.
Q_DECLARE_TYPEINFO(SourceArtifactEntry, Q_RELOCATABLE_TYPE);

// A snapshot of one supporting file of a recording, taken when its transcript was made and kept inside the
// transcript document. It is never changed; a later snapshot of the same file replaces it whole.
struct SourceArtifact {
    // Derived from the kind and the relative path only, so a file keeps it when its content changes.
    QString id;
    SourceArtifactKind kind = SourceArtifactKind::text;
    QString originalFileName;
    QString originalPath;
    // Below the recording's folder with "/" separators; the bare file name for a file outside it.
    QString relativePath;
    QDateTime snapshotAt;
    std::optional<QDateTime> sourceModifiedAt;
    // The bytes read; 0, with the digest of no bytes, when the file could not be read.
    qint64 byteCount = 0;
    QString sha256;
    qint64 parserVersion = 0;
    QList<SourceArtifactEntry> entries;
    std::optional<QString> parseError;

    // The version of the parsing rules that fresh snapshots are made with.
    static constexpr qint64 currentParserVersion = 3;

    static QString identifier(const QString &relativePath, SourceArtifactKind kind);

    // What archive search looks in: the file name, the relative path, then each entry's time, author and
    // text, one a line.
    QString searchableText() const;

    QJsonObject toJson() const;
    static Result<SourceArtifact> fromJson(const QJsonObject &object);

    bool operator==(const SourceArtifact &) const = default;
};

// The snapshots an opened transcript keeps after its supporting files were snapshotted again. A stored
// snapshot records the file as it was when the transcript was made, so it gives way to the fresh one of the
// same id only when the bytes are the same and the snapshot itself is outdated: made by older parsing rules,
// or naming a path or file name that no longer holds. Fresh snapshots of files the list lacks join it, and
// the list is ordered by relative path.
QList<SourceArtifact> refreshedSourceArtifacts(const QList<SourceArtifact> &stored, const QList<SourceArtifact> &fresh);
