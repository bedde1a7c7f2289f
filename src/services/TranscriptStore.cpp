/*
 * Builds one archive from the given folder and people store and hands out parts that work on it.
 * The file, index and search parts are made afresh from the archive on each call, while the person
 * links need only its people store and the exporter needs only those links. Copying a store copies
 * the pointer, so the copies share one archive.
 */
#include "services/TranscriptStore.h"

#include "services/RecordingIndexStore.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptExporter.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptPersonLinks.h"
#include "services/TranscriptSearch.h"

TranscriptStore::TranscriptStore(std::optional<QString> storageDirectory, std::shared_ptr<PersonStore> personStore)
    : m_archive(std::make_shared<const TranscriptArchive>(std::move(storageDirectory), std::move(personStore)))
{
}

Result<QString> TranscriptStore::storageDirectory() const { return m_archive->storageDirectory(); }

// The reference is good only while some holder keeps the archive alive.
const TranscriptArchive &TranscriptStore::archive() const { return *m_archive; }

std::shared_ptr<const PersonStore> TranscriptStore::personStore() const { return m_archive->personStore(); }

const std::shared_ptr<PersonStore> &TranscriptStore::personStore() { return m_archive->personStore(); }

TranscriptFileStore TranscriptStore::transcripts() const { return TranscriptFileStore(*m_archive); }

RecordingIndexStore TranscriptStore::recordingIndex() const { return RecordingIndexStore(*m_archive); }

TranscriptSearch TranscriptStore::search() const { return TranscriptSearch(*m_archive); }

TranscriptPersonLinks TranscriptStore::personLinks() const { return TranscriptPersonLinks(m_archive->personStore()); }

TranscriptExporter TranscriptStore::exporter() const { return TranscriptExporter(personLinks()); }
