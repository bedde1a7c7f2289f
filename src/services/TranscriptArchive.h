#pragma once

#include "models/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class FolderNameCache;
class QJsonObject;
class PersonStore;
class TranscriptSearchIndex;

// The archive folder and what every part of its store shares: one search index, one people store and one cache
// of its folders' listings, each of which guards itself. A small value: every copy shares them, so a part of
// the store copied into a background task reads and writes the same archive as the original.
class TranscriptArchive {
public:
    // Without a folder the archive is in the Application Support folder; tests pass their own. Without a people
    // store it makes one for the same folder. Touches no file.
    explicit TranscriptArchive(std::optional<QString> storageDirectory = std::nullopt,
                               std::shared_ptr<PersonStore> personStore = nullptr);

    // The archive folder, created with its parents on every call.
    Result<QString> storageDirectory() const;
    // The stored transcript files: visible "*.quorvane.json" entries directly inside "Transcripts",
    // "Samples" and the archive folder, in that order of folders.
    Result<QStringList> storedTranscriptURLs() const;

    const std::shared_ptr<TranscriptSearchIndex> &searchIndex() const;
    const std::shared_ptr<PersonStore> &personStore() const;
    // The list asks which recordings have a transcript at every refresh; the folders change far less often.
    FolderNameCache &folderNames() const;

    // Pretty-printed with sorted keys: the form of every document and of the recording index.
    static QByteArray encode(const QJsonObject &object);

    // The largest transcript file read at all (counted, searched, inspected): four times the largest that opens
    // for editing, and thousands of hours of meeting. A reader holds it whole, several times over while it
    // decodes: a larger file is refused unread, so that a stray file of gigabytes costs no memory at every start.
    static constexpr qint64 largestTranscriptFileSize = qint64(256) * 1024 * 1024;

    static const QString transcriptsFolderName;
    static const QString samplesFolderName;
    static const QString transcriptFileSuffix;

private:
    struct Shared;
    std::shared_ptr<const Shared> m_shared;
};
