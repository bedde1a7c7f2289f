#include "workspace/ArchiveSearchController.h"

#include "services/ArchiveSearch.h"
#include "services/SearchIndexProgress.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptStore.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/BackgroundWork.h"
#include "workspace/CountedNoun.h"
#include "workspace/PeopleController.h"
#include "workspace/SavedTranscriptOpening.h"
#include "workspace/StatusReporting.h"
#include "workspace/TranscriptSessionController.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <atomic>
#include <memory>

// What the archive holds, counted with the store's fallbacks: a count that fails is 0, a sample that cannot be
// read is no sample.
struct SavedTranscriptFigures {
    qsizetype count = 0;
    bool hasSample = false;
    // The store's transcript files as they were counted.
    quint64 counted = 0;
};

namespace {

SavedTranscriptFigures savedTranscriptFigures(const TranscriptStore &store)
{
    // Taken first: files that come while they are counted are counted again next time.
    const quint64 counted = store.search().storedTranscriptsGeneration();
    const Result<qsizetype> count = store.search().savedTranscriptCount();
    const Result<std::optional<TranscriptDocument>> sample = store.transcripts().loadSample();
    return {.count = count.value_or(0), .hasSample = sample && sample->has_value(), .counted = counted};
}

// A first start's build reads every transcript of the archive, minutes for a large one: a search that waits for it
// says how far it is.
QString waitingForIndexText(const std::optional<SearchIndexProgress> &progress)
{
    if (!progress || progress->listed == 0)
        return QStringLiteral("Waiting for the search index…");
    return QStringLiteral("Waiting for the search index: %1 of %2 transcripts indexed")
        .arg(progress->compared)
        .arg(progress->listed);
}

// A query of blanks alone asks for nothing.
bool isFilteredSearch(const QString &query, const std::optional<QUuid> &personID)
{
    return !query.trimmed().isEmpty() || personID.has_value();
}

} // namespace

ArchiveSearchController::ArchiveSearchController(TranscriptStore store, Workspace workspace,
                                                 SavedTranscriptOpening &opener, TranscriptSessionController &session,
                                                 PeopleController &people, StatusReporting &statusAlerts,
                                                 QObject *parent)
    : QObject(parent)
    , m_store(std::make_shared<const TranscriptStore>(std::move(store)))
    , m_workspace(std::move(workspace))
    , m_opener(opener)
    , m_session(session)
    , m_people(people)
    , m_statusAlerts(statusAlerts)
{
    connect(&m_people, &PeopleController::peopleMerged, this, &ArchiveSearchController::followMergedPerson);
    connect(&m_people, &PeopleController::catalogRead, this, &ArchiveSearchController::dropUnlistedPerson);
    connect(&m_people, &PeopleController::peopleEdited, this, [this] { refreshArchiveSearch(false); });
}

ArchiveSearchController::~ArchiveSearchController()
{
    m_archiveSearchCompletion.request_stop();
}

QString ArchiveSearchController::archiveSearchStatusText() const
{
    // A search that waits for the index's build has found nothing yet: it says what it waits for.
    if (isFilteredSearch(m_archiveSearchQuery.get(), m_archiveSearchPersonID.get()) && m_archiveSearchAwaitingIndex)
        return waitingForIndexText(m_store->search().searchIndexBuildProgress());
    if (isFilteredSearch(m_archiveSearchQuery.get(), m_archiveSearchPersonID.get())) {
        const qsizetype found = m_archiveSearchResults.get().size();
        if (found == 0)
            return noTranscriptsFoundText;
        return countedNoun(found, QStringLiteral("saved transcript")) + QStringLiteral(" found");
    }
    const std::optional<qsizetype> saved = m_savedTranscriptCount.get();
    if (!saved)
        return countingSavedTranscriptsText;
    if (*saved == 0)
        return QStringLiteral("No saved transcripts yet");
    return countedNoun(*saved, QStringLiteral("saved transcript")) + QStringLiteral(" available");
}

bool ArchiveSearchController::foundNothing() const
{
    return isFilteredSearch(m_archiveSearchQuery.get(), m_archiveSearchPersonID.get()) && !isSearching()
        && !m_archiveSearchAwaitingIndex && m_archiveSearchResults.get().isEmpty();
}

void ArchiveSearchController::refreshSavedTranscriptCountInBackground()
{
    runSavedTranscriptCount();
}

QCoro::Task<> ArchiveSearchController::runSavedTranscriptCount()
{
    // No generation: whenever the figures arrive they are the archive's latest.
    const QPointer self(this);
    const TranscriptStore store = *m_store;
    // Awaited from a local: g++ 12 destroys temporaries inside a co_await expression twice.
    QFuture<Result<std::pair<SavedTranscriptFigures, QSet<QString>>>> counting = runInBackground(BackgroundPriority::utility, [store] {
        const SavedTranscriptFigures figures = savedTranscriptFigures(store);
        // After the count, which has just read what the index did not know, so most files need no reading here.
        // A listing that fails finds nothing unreadable, as it finds no transcript.
        const Result<QStringList> unreadable = store.search().unreadableTranscriptURLs();
        return std::pair(figures, unreadable ? QSet<QString>(unreadable->cbegin(), unreadable->cend()) : QSet<QString>());
    });
    const Result<std::pair<SavedTranscriptFigures, QSet<QString>>> counted = co_await counting;
    if (!self)
        co_return;
    // The figures shown stay.
    if (!counted) {
        m_statusAlerts.addErrorMessage(counted.error().message);
        co_return;
    }
    const auto &[figures, unreadable] = *counted;
    m_countedTranscriptFiles = figures.counted;
    m_savedTranscriptCount.set(figures.count);
    m_hasSampleArchive.set(figures.hasSample);
    m_unreadableTranscriptFiles.set(unreadable);
}

void ArchiveSearchController::refreshSavedTranscriptCount()
{
    countSavedTranscripts({});
}

void ArchiveSearchController::countSavedTranscripts(std::function<void()> afterwards)
{
    QFuture<Result<SavedTranscriptFigures>> counting =
        runInBackground(BackgroundPriority::userInitiated, [store = *m_store] { return savedTranscriptFigures(store); });
    thenInContext(std::move(counting), this,
                  [this, afterwards = std::move(afterwards)](const Result<SavedTranscriptFigures> &figures) {
                      // What waits for the count goes on without it: a search that then fails says so itself.
                      if (figures)
                          showFigures(*figures);
                      else
                          m_statusAlerts.addErrorMessage(figures.error().message);
                      if (afterwards)
                          afterwards();
                  });
}

void ArchiveSearchController::showFigures(const SavedTranscriptFigures &figures)
{
    // A count that began before the one shown is older than it.
    if (m_countedTranscriptFiles && figures.counted < *m_countedTranscriptFiles)
        return;
    m_countedTranscriptFiles = figures.counted;
    m_savedTranscriptCount.set(figures.count);
    m_hasSampleArchive.set(figures.hasSample);
}

void ArchiveSearchController::refreshSavedTranscriptCountIfChanged()
{
    if (m_countedTranscriptFiles != m_store->search().storedTranscriptsGeneration())
        refreshSavedTranscriptCount();
}

void ArchiveSearchController::updateArchiveSearchQuery(const QString &query)
{
    m_archiveSearchQuery.set(query);
    forgetOpenedResult();
    refreshArchiveSearch(true);
}

void ArchiveSearchController::updateArchiveSearchPersonID(const std::optional<QUuid> &personID)
{
    m_archiveSearchPersonID.set(personID);
    forgetOpenedResult();
    refreshArchiveSearch(true);
}

void ArchiveSearchController::forgetOpenedResult()
{
    // A hit whose file is still read was chosen among hits the user has since moved on from: shown once read, it
    // would take the list away from under what is being typed.
    m_archiveSearchOpening.reset();
    m_workspace.forgetOpenedResult();
}

void ArchiveSearchController::refreshArchiveSearch(bool updatingStatus)
{
    m_openSelectedOnceSearched = false;
    m_archiveSearchCompletion.request_stop();
    m_archiveSearchCompletion = std::stop_source();
    const quint64 generation = ++m_archiveSearchGeneration;
    emit isSearchingChanged();
    // A first start's build reads every transcript, minutes in a large archive, with the index's lock held: the
    // search runs when it is done, rather than the window's thread waiting for it.
    if (m_store->search().isSearchIndexBuilding()) {
        m_archiveSearchResults.set({});
        m_archiveSearchSelectionIndex.set(std::nullopt);
        const bool polling = m_archiveSearchAwaitingIndex.has_value();
        m_archiveSearchAwaitingIndex = updatingStatus || m_archiveSearchAwaitingIndex.value_or(false);
        if (*m_archiveSearchAwaitingIndex)
            m_statusAlerts.setStatusText(archiveSearchStatusText());
        if (!polling)
            searchOnceIndexIsBuilt();
        return;
    }
    m_archiveSearchAwaitingIndex.reset();
    // What was typed a moment ago reaches the index with its write: a search for the words just typed waits for
    // it, without the window waiting, or it would not find them.
    const QFuture<void> written = m_session.typedTextWritten();
    if (!written.isFinished()) {
        thenInContext(written, this, [this, generation, updatingStatus] {
            // A newer search waits for itself.
            if (generation == m_archiveSearchGeneration)
                searchWrittenTranscripts(generation, updatingStatus);
        });
        return;
    }
    searchWrittenTranscripts(generation, updatingStatus);
}

void ArchiveSearchController::searchWrittenTranscripts(quint64 generation, bool updatingStatus)
{
    // Counted again only when the stored files changed since: at every keystroke, counting a large archive
    // would cost as much as the search. The count brings the index in line with the files the search reads, so
    // the search waits for it on a worker, and the window goes on.
    if (m_countedTranscriptFiles != m_store->search().storedTranscriptsGeneration()) {
        countSavedTranscripts([this, generation, updatingStatus] {
            // A newer search counts and searches for itself.
            if (generation == m_archiveSearchGeneration)
                startArchiveSearch(generation, updatingStatus);
        });
        return;
    }
    startArchiveSearch(generation, updatingStatus);
}

QCoro::Task<> ArchiveSearchController::startArchiveSearch(quint64 generation, bool updatingStatus)
{
    const QPointer self(this);
    // A screenful at once, on every key; a common word found in thousands of transcripts has the rest read in
    // the background, and shown when all are known, in the same order. A result card is some 90 pixels tall:
    // even a window the height of a large display shows fewer than this.
    constexpr qsizetype firstHits = 20;
    // The candidates come from the index (and, for a person, the people catalog) and the first hits from their
    // transcript files, which for a meeting of days take longer to read than a key lasts: all on a worker.
    QFuture<Result<ArchiveSearch>> starting = runInBackground(
        BackgroundPriority::userInitiated,
        [store = *m_store, query = m_archiveSearchQuery.get(), personID = m_archiveSearchPersonID.get(),
         stop = m_archiveSearchCompletion.get_token()] {
            Result<ArchiveSearch> started = store.search().startArchiveSearch(query, personID);
            if (started)
                started->fetch(firstHits, stop);
            return started;
        });
    Result<ArchiveSearch> search = co_await takeResult(starting);
    // A newer search shows its own.
    if (!self || generation != m_archiveSearchGeneration)
        co_return;
    m_firstHitsShownGeneration = generation;
    emit isSearchingChanged();
    if (!search) {
        m_archiveSearchResults.set({});
        m_archiveSearchSelectionIndex.set(std::nullopt);
        m_statusAlerts.reportFailure(search.error().message, QStringLiteral("Search failed"));
        m_openSelectedOnceSearched = false;
        co_return;
    }
    if (search->isComplete()) {
        applyArchiveSearchResults(search->hits(), updatingStatus);
    } else {
        m_archiveSearchResults.set(search->hits());
        m_archiveSearchSelectionIndex.set(qsizetype(0));
        if (updatingStatus)
            showArchiveResultsFound(search->hits().size());
        completeArchiveSearch(std::move(*search), generation, updatingStatus);
    }
    if (std::exchange(m_openSelectedOnceSearched, false))
        openSelectedArchiveSearchResult();
}

QCoro::Task<> ArchiveSearchController::completeArchiveSearch(ArchiveSearch search, quint64 generation,
                                                                 bool updatingStatus)
{
    const QPointer self(this);
    const std::stop_token stop = m_archiveSearchCompletion.get_token();
    // The hits known so far, counted in the status line while the rest are read: a common word in a large archive
    // takes seconds, and the count of the key before would be wrong all that time.
    const auto found = std::make_shared<std::atomic<qsizetype>>(search.hits().size());
    QFuture<Result<ArchiveSearch>> completing =
        runInBackground(BackgroundPriority::userInitiated, [search = std::move(search), stop, found]() mutable {
            // A step is a few batches of the workers: a count to show, without slowing the reading.
            constexpr qsizetype hitsPerStep = 200;
            while (!search.isComplete() && !stop.stop_requested()) {
                search.fetch(hitsPerStep, stop);
                found->store(search.hits().size(), std::memory_order_relaxed);
            }
            return std::move(search);
        });
    QTimer counting;
    if (updatingStatus) {
        // Often enough to look alive, seldom enough that the digits can be read.
        constexpr int countInterval = 250;
        connect(&counting, &QTimer::timeout, this, [this, generation, found] {
            if (generation == m_archiveSearchGeneration)
                showArchiveResultsFound(found->load(std::memory_order_relaxed));
        });
        counting.start(countInterval);
    }
    const Result<ArchiveSearch> completed = co_await completing;
    if (!self || generation != m_archiveSearchGeneration)
        co_return;
    // The first hits stay listed, and the status line says the rest were not found.
    if (!completed) {
        m_statusAlerts.reportFailure(completed.error().message, QStringLiteral("Search failed"));
        co_return;
    }
    if (!completed->isComplete())
        co_return;
    // The selection moved within the first hits while the rest were read is kept.
    const std::optional<qsizetype> selected = m_archiveSearchSelectionIndex.get();
    applyArchiveSearchResults(completed->hits(), updatingStatus);
    if (selected && *selected < m_archiveSearchResults.get().size())
        m_archiveSearchSelectionIndex.set(selected);
}

void ArchiveSearchController::searchOnceIndexIsBuilt()
{
    if (!m_archiveSearchAwaitingIndex)
        return;
    if (!m_store->search().isSearchIndexBuilding()) {
        refreshArchiveSearch(*m_archiveSearchAwaitingIndex);
        return;
    }
    if (*m_archiveSearchAwaitingIndex)
        m_statusAlerts.setStatusText(archiveSearchStatusText());
    // Soon enough after the build that the hits seem to follow it, seldom enough to cost the window nothing.
    constexpr int pollInterval = 100;
    QTimer::singleShot(pollInterval, this, [this] { searchOnceIndexIsBuilt(); });
}

void ArchiveSearchController::applyArchiveSearchResults(QList<TranscriptSearchResult> results, bool updatingStatus)
{
    const qsizetype found = results.size();
    m_archiveSearchResults.set(std::move(results));
    m_archiveSearchSelectionIndex.set(found > 0 ? std::optional<qsizetype>(0) : std::nullopt);
    if (updatingStatus)
        showArchiveResultsFound(found);
}

void ArchiveSearchController::showArchiveResultsFound(qsizetype found)
{
    if (isFilteredSearch(m_archiveSearchQuery.get(), m_archiveSearchPersonID.get()))
        m_statusAlerts.setStatusText(countedNoun(found, QStringLiteral("archive result")) + QStringLiteral(" found"));
}

void ArchiveSearchController::moveArchiveSearchSelection(qsizetype step)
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

QCoro::Task<> ArchiveSearchController::openSelectedArchiveSearchResult()
{
    if (isSearching()) {
        m_openSelectedOnceSearched = true;
        co_return;
    }
    const std::optional<qsizetype> index = m_archiveSearchSelectionIndex.get();
    const QList<TranscriptSearchResult> &results = m_archiveSearchResults.get();
    if (!index || *index < 0 || *index >= results.size())
        co_return;
    co_await openArchiveSearchResult(results.at(*index));
}

QCoro::Task<> ArchiveSearchController::openArchiveSearchResult(TranscriptSearchResult result)
{
    const QPointer self(this);
    const quint64 opening = m_opener.beginOpening();
    m_archiveSearchOpening = opening;
    // The hit only says where it was found, and the file says what the transcript holds now. A move elsewhere
    // while it is read (another hit, a recording, another screen, a changed search) wins.
    const ArchiveScreen screen = m_workspace.archiveScreen();
    QCoro::Task<std::optional<TranscriptDocument>> reading =
        m_opener.readArchivedTranscript(result.transcriptURL, opening, [self, opening, screen] {
            return self && opening == self->m_archiveSearchOpening && screen == self->m_workspace.archiveScreen();
        });
    const std::optional<TranscriptDocument> transcript = co_await reading;
    if (!self || !transcript)
        co_return;
    m_opener.showArchivedTranscript(*transcript);
    m_workspace.selectSourceArtifact(result.sourceArtifactID);
    const QList<TranscriptSearchResult> &results = m_archiveSearchResults.get();
    const auto listed = std::ranges::find(results, result.id, &TranscriptSearchResult::id);
    m_archiveSearchSelectionIndex.set(listed == results.end() ? std::nullopt
                                                              : std::optional<qsizetype>(listed - results.begin()));
    m_workspace.showOpenedResult();
    m_statusAlerts.setStatusText(transcript->origin == TranscriptDocument::Origin::sample
                                      ? QStringLiteral("Included sample opened")
                                      : QStringLiteral("Saved transcript opened"));
    // A dangling link to a person does not stop the transcript from opening; the first one is pointed out.
    if (const QStringList warnings = m_people.personReferenceWarnings(); !warnings.isEmpty())
        m_statusAlerts.setErrorMessage(warnings.first());
}

void ArchiveSearchController::clearArchiveSearch()
{
    m_archiveSearchAwaitingIndex.reset();
    m_archiveSearchCompletion.request_stop();
    m_firstHitsShownGeneration = ++m_archiveSearchGeneration;
    emit isSearchingChanged();
    m_openSelectedOnceSearched = false;
    m_archiveSearchQuery.set(QString());
    m_archiveSearchPersonID.set(std::nullopt);
    m_archiveSearchResults.set({});
    m_archiveSearchSelectionIndex.set(std::nullopt);
    forgetOpenedResult();
    m_statusAlerts.setStatusText(archiveSearchStatusText());
}

void ArchiveSearchController::followMergedPerson(const QUuid &first, const QUuid &second, const QUuid &keeping)
{
    const std::optional<QUuid> &filter = m_archiveSearchPersonID.get();
    if (filter == first || filter == second)
        m_archiveSearchPersonID.set(keeping);
}

void ArchiveSearchController::dropUnlistedPerson()
{
    const std::optional<QUuid> &filter = m_archiveSearchPersonID.get();
    const BlockList<Person> &people = m_people.people();
    if (filter && std::ranges::none_of(people, [&](const Person &person) { return person.id == *filter; }))
        m_archiveSearchPersonID.set(std::nullopt);
}
