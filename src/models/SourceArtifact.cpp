/*
 * Gives supporting files their identity, converts their snapshots to and from JSON, flattens them
 * for search and merges stored snapshots with fresh ones. The id links these jobs: identifier()
 * derives it from kind and path, and refreshedSourceArtifacts() pairs snapshots by it before it
 * compares digests. Loading an artifact passes SourceArtifactEntry::fromJson() to the reader for
 * its entries, and an error recorded by the reader replaces the whole artifact.
 */
#include "models/SourceArtifact.h"

#include "models/JsonReader.h"
#include "models/NaturalSort.h"
#include "models/Sha256.h"

#include <QSet>
#include <QStringList>

SourceArtifactKind sourceArtifactKind(RecordingAssetKind assetKind)
{
    switch (assetKind) {
    case RecordingAssetKind::captions:
        return SourceArtifactKind::captions;
    case RecordingAssetKind::chatText:
        return SourceArtifactKind::chat;
    default:
        return SourceArtifactKind::text;
    }
}

QJsonObject SourceArtifactEntry::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("text"), text},
    };
    // Absent optional values leave their key out.
    if (timestamp)
        object.insert(QStringLiteral("timestamp"), *timestamp);
    if (author)
        object.insert(QStringLiteral("author"), *author);
    return object;
}

Result<SourceArtifactEntry> SourceArtifactEntry::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    SourceArtifactEntry entry{
        .id = reader.requiredString(QStringLiteral("id")),
        .timestamp = reader.optionalString(QStringLiteral("timestamp")),
        .author = reader.optionalString(QStringLiteral("author")),
        .text = reader.requiredString(QStringLiteral("text")),
    };
    if (reader.failed())
        return std::unexpected(reader.error());
    return entry;
}

// Hashes the same kind, colon and path text that ReviewMediaSource::stableID() returns in the
// clear: captions at "Notes/Call.VTT" hash "captions:notes/call.vtt". Moving a file or reading it
// as another kind therefore gives a new id, while changing only letter case in its path does not.
QString SourceArtifact::identifier(const QString &relativePath, SourceArtifactKind kind)
{
    return sha256Hex(toStoredName(kind) + QLatin1Char(':') + relativePath.toLower());
}

QString SourceArtifact::searchableText() const
{
    // The two names are present even when there are no entries. An entry with time and author adds
    // three lines, one with text alone adds a single line; the newline keeps the end of one part
    // from running into the next.
    QStringList lines{originalFileName, relativePath};
    for (const SourceArtifactEntry &entry : entries) {
        if (entry.timestamp)
            lines.append(*entry.timestamp);
        if (entry.author)
            lines.append(*entry.author);
        lines.append(entry.text);
    }
    return lines.join(QLatin1Char('\n'));
}

QJsonObject SourceArtifact::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("kind"), toStoredName(kind)},
        {QStringLiteral("originalFileName"), originalFileName},
        {QStringLiteral("originalPath"), originalPath},
        {QStringLiteral("relativePath"), relativePath},
        {QStringLiteral("snapshotAt"), toIso8601(snapshotAt)},
        {QStringLiteral("byteCount"), byteCount},
        {QStringLiteral("sha256"), sha256},
        {QStringLiteral("parserVersion"), parserVersion},
        {QStringLiteral("entries"), jsonArrayOf(entries)},
    };
    if (sourceModifiedAt)
        object.insert(QStringLiteral("sourceModifiedAt"), toIso8601(*sourceModifiedAt));
    if (parseError)
        object.insert(QStringLiteral("parseError"), *parseError);
    return object;
}

Result<SourceArtifact> SourceArtifact::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    SourceArtifact artifact{
        .id = reader.requiredString(QStringLiteral("id")),
        .kind = reader.requiredEnum<SourceArtifactKind>(QStringLiteral("kind")),
        .originalFileName = reader.requiredString(QStringLiteral("originalFileName")),
        .originalPath = reader.requiredString(QStringLiteral("originalPath")),
        .relativePath = reader.requiredString(QStringLiteral("relativePath")),
        .snapshotAt = reader.requiredDate(QStringLiteral("snapshotAt")),
        .sourceModifiedAt = reader.optionalDate(QStringLiteral("sourceModifiedAt")),
        .byteCount = reader.requiredInteger(QStringLiteral("byteCount")),
        .sha256 = reader.requiredString(QStringLiteral("sha256")),
        .parserVersion = reader.requiredInteger(QStringLiteral("parserVersion")),
        .entries = reader.requiredList<SourceArtifactEntry>(QStringLiteral("entries"), SourceArtifactEntry::fromJson),
        .parseError = reader.optionalString(QStringLiteral("parseError")),
    };
    if (reader.failed())
        return std::unexpected(reader.error());
    return artifact;
}

// Works in two passes, stored snapshots first and then the fresh ones not yet covered, and leaves
// both inputs untouched. Take a stored snapshot with parser version 2: if the fresh digest is
// equal, the fresh one takes its place, since 2 is below 3. If the digest differs, the stored one
// stays and the fresh one is dropped, because its id is already taken.
QList<SourceArtifact> refreshedSourceArtifacts(const QList<SourceArtifact> &stored, const QList<SourceArtifact> &fresh)
{
    // Paths that differ only in letter case share an id; the first fresh snapshot of an id stands for it.
    auto freshWithID = [&fresh](const QString &id) -> const SourceArtifact * {
        for (const SourceArtifact &candidate : fresh) {
            if (candidate.id == id)
                return &candidate;
        }
        return nullptr;
    };

    QList<SourceArtifact> refreshed;
    QSet<QString> ids;
    for (const SourceArtifact &artifact : stored) {
        const SourceArtifact *replacement = freshWithID(artifact.id);
        // The null test must come first, as the later terms dereference the pointer. Equal digests
        // are required before version, path or name count at all; a different modification time
        // alone replaces nothing.
        const bool outdated = replacement && replacement->sha256 == artifact.sha256
            && (artifact.parserVersion < SourceArtifact::currentParserVersion
                || artifact.originalPath != replacement->originalPath
                || artifact.originalFileName != replacement->originalFileName);
        refreshed.append(outdated ? *replacement : artifact);
        // Recorded whether or not the snapshot was replaced; otherwise the next loop would add a
        // changed file's fresh snapshot beside the stored one.
        ids.insert(artifact.id);
    }
    for (const SourceArtifact &artifact : fresh) {
        if (!ids.contains(artifact.id)) {
            refreshed.append(artifact);
            // Also drops later fresh snapshots with the same id.
            ids.insert(artifact.id);
        }
    }
    // Sorting comes last because the additions were appended behind the stored snapshots.
    naturalSort(refreshed, &SourceArtifact::relativePath);
    return refreshed;
}
