#include "RecordingWorkspaceViewModel.h"

void RecordingWorkspaceViewModel::refreshSavedTranscriptCount()
{
    // A count that cannot be made reads as none; nothing is shown.
    const Result<qsizetype> count = m_store.savedTranscriptCount();
    m_savedTranscriptCount.set(count ? *count : 0);
    const Result<std::optional<TranscriptDocument>> sample = m_store.loadSample();
    m_hasSampleArchive.set(sample && sample->has_value());
}

void RecordingWorkspaceViewModel::refreshArchiveSearch(bool updatingStatus)
{
    refreshSavedTranscriptCount();
    const Result<QList<TranscriptSearchResult>> results =
        m_store.searchTranscripts(m_archiveSearchQuery.get(), m_archiveSearchPersonID.get());
    if (!results) {
        m_archiveSearchResults.set({});
        m_archiveSearchSelectionIndex.set(std::nullopt);
        m_errorMessage.set(results.error().message);
        m_statusText.set(QStringLiteral("Search failed"));
        return;
    }
    m_archiveSearchResults.set(*results);
    m_archiveSearchSelectionIndex.set(results->isEmpty() ? std::nullopt : std::optional<qsizetype>(0));
    const bool isFiltered = !m_archiveSearchQuery.get().trimmed().isEmpty() || m_archiveSearchPersonID.get();
    if (updatingStatus && isFiltered)
        m_statusText.set(QStringLiteral("%1 archive result%2 found")
                             .arg(results->size())
                             .arg(results->size() == 1 ? QString() : QStringLiteral("s")));
}

void RecordingWorkspaceViewModel::updateArchiveSearchPersonID(const std::optional<QUuid> &personID)
{
    m_archiveSearchPersonID.set(personID);
    m_isViewingArchiveSearchResult.set(false);
    m_isViewingArchiveHealthResult.set(false);
    refreshArchiveSearch(true);
}
