#include "RecordingWorkspaceViewModel.h"

QString RecordingWorkspaceViewModel::archiveSearchStatusText() const
{
    const auto counted = [](qsizetype count, const QString &ending) {
        return QStringLiteral("%1 saved transcript%2 %3")
            .arg(count)
            .arg(count == 1 ? QString() : QStringLiteral("s"))
            .arg(ending);
    };
    const bool filtered = !m_archiveSearchQuery.get().trimmed().isEmpty() || m_archiveSearchPersonID.get();
    if (filtered) {
        const qsizetype found = m_archiveSearchResults.get().size();
        return found == 0 ? QStringLiteral("No saved transcripts found") : counted(found, QStringLiteral("found"));
    }
    const qsizetype saved = m_savedTranscriptCount.get();
    return saved == 0 ? QStringLiteral("No saved transcripts yet") : counted(saved, QStringLiteral("available"));
}

void RecordingWorkspaceViewModel::refreshSavedTranscriptCount()
{
    // A count that cannot be taken reads as none; the archive screens say so on their own.
    const Result<qsizetype> count = m_store.savedTranscriptCount();
    m_savedTranscriptCount.set(count ? *count : 0);
    const Result<std::optional<TranscriptDocument>> sample = m_store.loadSample();
    m_hasSampleArchive.set(sample && sample->has_value());
}

void RecordingWorkspaceViewModel::clearArchiveSearch()
{
    m_archiveSearchQuery.set(QString());
    m_archiveSearchPersonID.set(std::nullopt);
    m_archiveSearchResults.set({});
    m_archiveSearchSelectionIndex.set(std::nullopt);
    m_isViewingArchiveSearchResult.set(false);
    m_isViewingArchiveHealthResult.set(false);
    m_statusText.set(archiveSearchStatusText());
}
