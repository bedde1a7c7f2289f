/*
 * Resolves the archive folder, lists the transcript files in it and hands out the services that
 * work on it. The state sits in one Shared object, built by the constructor and held in common by
 * copies of the archive. The folder path is not remembered: each call works it out again from the
 * optional override, so a listing starts with storageDirectory() and passes on its error.
 */
#include "services/TranscriptArchive.h"

#include "platform/ApplicationSupport.h"
#include "platform/FileIdentity.h"
#include "platform/FolderListing.h"
#include "platform/FolderNameCache.h"
#include "services/PersonStore.h"
#include "services/TranscriptSearchIndex.h"

#include <QDir>
#include <QJsonDocument>

const QString TranscriptArchive::transcriptsFolderName = QStringLiteral("Transcripts");
const QString TranscriptArchive::samplesFolderName = QStringLiteral("Samples");
const QString TranscriptArchive::transcriptFileSuffix = QStringLiteral(".quorvane.json");

struct TranscriptArchive::Shared {
    std::optional<QString> storageDirectoryOverride;
    // Shared beyond the archive too: each running search holds the index it lists from.
    std::shared_ptr<TranscriptSearchIndex> searchIndex;
    std::shared_ptr<PersonStore> personStore;
    // Filled in by readers of a const archive: the cache guards itself.
    mutable FolderNameCache folderNames;
};

// A people store passed in is used as it is, even one made for another folder.
TranscriptArchive::TranscriptArchive(std::optional<QString> storageDirectory, std::shared_ptr<PersonStore> personStore)
    : m_shared(std::make_shared<const Shared>(
          storageDirectory, std::make_shared<TranscriptSearchIndex>(storageDirectory),
          personStore ? std::move(personStore) : std::make_shared<PersonStore>(storageDirectory)))
{
}

Result<QString> TranscriptArchive::storageDirectory() const
{
    return archiveFolder(m_shared->storageDirectoryOverride);
}

Result<QStringList> TranscriptArchive::storedTranscriptURLs() const
{
    const Result<QString> root = storageDirectory();
    if (!root)
        return std::unexpected(root.error());
    QStringList paths;
    for (const QString &folder : {QDir(*root).filePath(transcriptsFolderName), QDir(*root).filePath(samplesFolderName),
                                  *root}) {
        // A folder that is not there is skipped and adds no paths. One that exists but cannot be
        // listed fails the whole call, so a partial list never passes for a complete one.
        if (!isFolder(folder))
            continue;
        const Result<QStringList> names = visibleEntryNames(folder);
        if (!names)
            return std::unexpected(names.error());
        for (const QString &name : *names) {
            if (name.endsWith(transcriptFileSuffix))
                paths.append(QDir(folder).filePath(name));
        }
    }
    return paths;
}

const std::shared_ptr<TranscriptSearchIndex> &TranscriptArchive::searchIndex() const
{
    return m_shared->searchIndex;
}

const std::shared_ptr<PersonStore> &TranscriptArchive::personStore() const
{
    return m_shared->personStore;
}

// The reference points into the shared state, so it holds only while some copy of the archive
// lives.
FolderNameCache &TranscriptArchive::folderNames() const
{
    return m_shared->folderNames;
}

QByteArray TranscriptArchive::encode(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

