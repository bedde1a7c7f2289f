#include "services/TranscriptStore.h"

#include "services/RecordingIndexStore.h"
#include "services/TranscriptExporter.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptPersonLinks.h"
#include "services/TranscriptSearch.h"

TranscriptFileStore TranscriptStore::transcripts() const { return TranscriptFileStore(m_archive); }

RecordingIndexStore TranscriptStore::recordingIndex() const { return RecordingIndexStore(m_archive); }

TranscriptSearch TranscriptStore::search() const { return TranscriptSearch(m_archive); }

TranscriptPersonLinks TranscriptStore::personLinks() const { return TranscriptPersonLinks(m_archive.personStore()); }

TranscriptExporter TranscriptStore::exporter() const { return TranscriptExporter(personLinks()); }
