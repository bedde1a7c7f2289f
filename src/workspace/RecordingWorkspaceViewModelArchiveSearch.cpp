#include "workspace/RecordingWorkspaceViewModel.h"

#include "workspace/BackgroundWork.h"
#include "workspace/CountedNoun.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

// What the archive holds, counted with the store's fallbacks: a count that fails is 0, a sample that cannot be
// read is no sample.
struct SavedTranscriptFigures {
    qsizetype count = 0;
    bool hasSample = false;
    // The store's transcript files as they were counted.
    quint64 counted = 0;
};

SavedTranscriptFigures savedTranscriptFigures(const TranscriptStore &store)
{
    // Taken first: files that come while they are counted are counted again next time.
    const quint64 counted = store.storedTranscriptsGeneration();
    const Result<qsizetype> count = store.savedTranscriptCount();
    const Result<std::optional<TranscriptDocument>> sample = store.loadSample();
    return {.count = count.value_or(0), .hasSample = sample && sample->has_value(), .counted = counted};
}

// A query of blanks alone asks for nothing.
bool isFilteredSearch(const QString &query, const std::optional<QUuid> &personID)
{
    return !query.trimmed().isEmpty() || personID.has_value();
}

} // namespace

QString RecordingWorkspaceViewModel::archiveSearchStatusText() const
{
    if (isFilteredSearch(m_archiveSearchQuery.get(), m_archiveSearchPersonID.get())) {
        const qsizetype found = m_archiveSearchResults.get().size();
        if (found == 0)
            return QStringLiteral("No saved transcripts found");
        return countedNoun(found, QStringLiteral("saved transcript")) + QStringLiteral(" found");
    }
    const qsizetype saved = m_savedTranscriptCount.get();
    if (saved == 0)
        return QStringLiteral("No saved transcripts yet");
    return countedNoun(saved, QStringLiteral("saved transcript")) + QStringLiteral(" available");
}

void RecordingWorkspaceViewModel::refreshSavedTranscriptCountInBackground()
{
    runSavedTranscriptCount();
}

QCoro::Task<> RecordingWorkspaceViewModel::runSavedTranscriptCount()
{
    // No generation: whenever the figures arrive they are the archive's latest.
    const QPointer self(this);
    const TranscriptStore store = m_store;
    // Awaited from a local: g++ 12 destroys temporaries inside a co_await expression twice.
    QFuture<std::pair<SavedTranscriptFigures, QSet<QString>>> counting = runInBackground(BackgroundPriority::utility, [store] {
        const SavedTranscriptFigures figures = savedTranscriptFigures(store);
        // After the count, which has just read what the index did not know, so most files need no reading here.
        // A listing that fails finds nothing unreadable, as it finds no transcript.
        const Result<QStringList> unreadable = store.unreadableTranscriptURLs();
        return std::pair(figures, unreadable ? QSet<QString>(unreadable->cbegin(), unreadable->cend()) : QSet<QString>());
    });
    const std::pair<SavedTranscriptFigures, QSet<QString>> counted = co_await counting;
    if (!self)
        co_return;
    const auto &[figures, unreadable] = counted;
    m_countedTranscriptFiles = figures.counted;
    m_savedTranscriptCount.set(figures.count);
    m_hasSampleArchive.set(figures.hasSample);
    m_unreadableTranscriptFiles.set(unreadable);
}

void RecordingWorkspaceViewModel::refreshSavedTranscriptCount()
{
    const SavedTranscriptFigures figures = savedTranscriptFigures(m_store);
    m_countedTranscriptFiles = figures.counted;
    m_savedTranscriptCount.set(figures.count);
    m_hasSampleArchive.set(figures.hasSample);
}

void RecordingWorkspaceViewModel::refreshSavedTranscriptCountIfChanged()
{
    if (m_countedTranscriptFiles != m_store.storedTranscriptsGeneration())
        refreshSavedTranscriptCount();
}

void RecordingWorkspaceViewModel::updateArchiveSearchQuery(const QString &query)
{
    m_archiveSearchQuery.set(query);
    forgetOpenedArchiveResult();
    refreshArchiveSearch(true);
}

void RecordingWorkspaceViewModel::updateArchiveSearchPersonID(const std::optional<QUuid> &personID)
{
    m_archiveSearchPersonID.set(personID);
    forgetOpenedArchiveResult();
    refreshArchiveSearch(true);
}

void RecordingWorkspaceViewModel::refreshArchiveSearch(bool updatingStatus)
{
    refreshSavedTranscriptCount();
    Result<QList<TranscriptSearchResult>> results =
        m_store.searchTranscripts(m_archiveSearchQuery.get(), m_archiveSearchPersonID.get());
    if (!results) {
        m_archiveSearchResults.set({});
        m_archiveSearchSelectionIndex.set(std::nullopt);
        m_statusAlerts->reportFailure(results.error().message, QStringLiteral("Search failed"));
        return;
    }
    const qsizetype found = results->size();
    m_archiveSearchResults.set(std::move(*results));
    m_archiveSearchSelectionIndex.set(found > 0 ? std::optional<qsizetype>(0) : std::nullopt);
    if (updatingStatus && isFilteredSearch(m_archiveSearchQuery.get(), m_archiveSearchPersonID.get()))
        m_statusAlerts->setStatusText(countedNoun(found, QStringLiteral("archive result")) + QStringLiteral(" found"));
}

void RecordingWorkspaceViewModel::moveArchiveSearchSelection(qsizetype step)
{
    const qsizetype count = m_archiveSearchResults.get().size();
    if (count == 0) {
        m_archiveSearchSelectionIndex.set(std::nullopt);
        return;
    }
    // A step beyond the list lands on its end, whatever its size.
    const qsizetype boundedStep = std::clamp(step, -count, count);
    m_archiveSearchSelectionIndex.set(
        std::clamp(m_archiveSearchSelectionIndex.get().value_or(0) + boundedStep, qsizetype(0), count - 1));
}

void RecordingWorkspaceViewModel::openSelectedArchiveSearchResult()
{
    const std::optional<qsizetype> index = m_archiveSearchSelectionIndex.get();
    const QList<TranscriptSearchResult> &results = m_archiveSearchResults.get();
    if (!index || *index < 0 || *index >= results.size())
        return;
    openArchiveSearchResult(results.at(*index));
}

void RecordingWorkspaceViewModel::openArchiveSearchResult(const TranscriptSearchResult &result)
{
    leaveShownTranscript();
    m_recordings->setRecording(std::nullopt);
    m_shownTranscript->setTranscript(result.transcript);
    m_selectedSourceArtifactID.set(result.sourceArtifactID);
    const QList<TranscriptSearchResult> &results = m_archiveSearchResults.get();
    const auto listed = std::ranges::find(results, result.id, &TranscriptSearchResult::id);
    m_archiveSearchSelectionIndex.set(listed == results.end() ? std::nullopt
                                                              : std::optional<qsizetype>(listed - results.begin()));
    m_archiveScreen.set(ArchiveScreen::openedFromSearch);
    m_statusAlerts->setStatusText(result.transcript.origin == TranscriptDocument::Origin::sample
                                      ? QStringLiteral("Included sample opened")
                                      : QStringLiteral("Saved transcript opened"));
    // A dangling link to a person does not stop the transcript from opening; the first one is pointed out.
    if (const QStringList warnings = m_store.personReferenceWarnings(result.transcript); !warnings.isEmpty())
        m_statusAlerts->setErrorMessage(warnings.first());
}

void RecordingWorkspaceViewModel::clearArchiveSearch()
{
    m_archiveSearchQuery.set(QString());
    m_archiveSearchPersonID.set(std::nullopt);
    m_archiveSearchResults.set({});
    m_archiveSearchSelectionIndex.set(std::nullopt);
    forgetOpenedArchiveResult();
    m_statusAlerts->setStatusText(archiveSearchStatusText());
}
