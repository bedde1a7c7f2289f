#include "TranscriptStore.h"

#include "ApplicationSupport.h"
#include "FileContents.h"

#include <QJsonDocument>

TranscriptStore::TranscriptStore(std::optional<QString> storageDirectory)
    : m_storageDirectoryOverride(std::move(storageDirectory))
{
}

Result<QString> TranscriptStore::storageDirectory() const
{
    const QString root = m_storageDirectoryOverride.value_or(applicationSupportFolder());
    if (VoidResult created = ensureFolder(root); !created)
        return std::unexpected(created.error());
    return root;
}

QByteArray TranscriptStore::encode(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
