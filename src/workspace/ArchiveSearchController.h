#pragma once

#include "models/TranscriptSearchResult.h"
#include "workspace/Observed.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class ArchiveSearch;
class PeopleController;
struct SavedTranscriptFigures;
class SavedTranscriptOpening;
class StatusReporting;
class TranscriptSessionController;
class TranscriptStore;

enum class ArchiveScreen;

// The search over every saved transcript and supporting file, and what the archive holds: the query and the
// person filter, the hits and the highlighted one, opening a hit as the shown transcript, the saved transcripts
// counted, whether the included sample is among them, and the stored files that do not read as transcripts.
// A search shows its first screenful at once and the rest once a worker has read them, counting the hits in the
// status line as it goes; a newer search drops the rest of an older one. A screen that searches the archive
// subscribes here alone.
class ArchiveSearchController : public QObject {
    Q_OBJECT

public:
    // What the archive's count reads as while it is not known yet.
    static inline const QString countingSavedTranscriptsText = QStringLiteral("Counting saved transcripts…");
    static inline const QString noTranscriptsFoundText = QStringLiteral("No saved transcripts found");

    // What the workspace keeps around the search: which archive screen shows, and the supporting file the
    // inspector highlights. An opened hit takes the place of both.
    struct Workspace {
        std::function<ArchiveScreen()> archiveScreen;
        std::function<void(const std::optional<QString> &sourceArtifactID)> selectSourceArtifact;
        // The opened hit shows in place of the list.
        std::function<void()> showOpenedResult;
        // A changed query or filter brings an opened hit back to the list, which no longer shows it.
        std::function<void()> forgetOpenedResult;
    };

    // Follows the people catalog: a merged person filters as the one kept, a person no longer listed filters
    // nothing, and a change of anyone's name searches again.
    ArchiveSearchController(TranscriptStore store, Workspace workspace, SavedTranscriptOpening &opener,
                            TranscriptSessionController &session, PeopleController &people,
                            StatusReporting &statusAlerts, QObject *parent = nullptr);
    // Stops reading the rest of the shown search; whatever arrives later finds no one and is dropped.
    ~ArchiveSearchController() override;

    const QString &archiveSearchQuery() const { return m_archiveSearchQuery.get(); }
    const QList<TranscriptSearchResult> &archiveSearchResults() const { return m_archiveSearchResults.get(); }
    const std::optional<qsizetype> &archiveSearchSelectionIndex() const { return m_archiveSearchSelectionIndex.get(); }
    const std::optional<QUuid> &archiveSearchPersonID() const { return m_archiveSearchPersonID.get(); }
    // None until the first count arrives: on a first start it waits for the search index's build.
    const std::optional<qsizetype> &savedTranscriptCount() const { return m_savedTranscriptCount.get(); }
    bool hasSampleArchive() const { return m_hasSampleArchive.get(); }
    // The stored transcript files that do not read as transcripts, as the last background count found them.
    const QSet<QString> &unreadableTranscriptFiles() const { return m_unreadableTranscriptFiles.get(); }

    // The search screen moves the highlight with the pointer; the included sample's commands know when they
    // saved or removed it.
    void setArchiveSearchSelectionIndex(std::optional<qsizetype> index) { m_archiveSearchSelectionIndex.set(index); }
    void setHasSampleArchive(bool saved) { m_hasSampleArchive.set(saved); }

    // "No saved transcripts yet", "3 saved transcripts available", "1 saved transcript found", ...; "Counting saved
    // transcripts…" until the first count arrives; "Waiting for the search index: 120 of 10000 transcripts indexed"
    // for a search that waits for the index's build.
    QString archiveSearchStatusText() const;

    // Both count on a worker: a count of an index never compared with the archive reads the whole archive. The
    // first also lists the transcript files that cannot be read.
    void refreshSavedTranscriptCountInBackground();
    void refreshSavedTranscriptCount();
    // Counts the saved transcripts again when the store's files came or went since the last count.
    void refreshSavedTranscriptCountIfChanged();

    void updateArchiveSearchQuery(const QString &query);
    void updateArchiveSearchPersonID(const std::optional<QUuid> &personID);
    void refreshArchiveSearch(bool updatingStatus);
    // Whether the first hits of the search asked for last are still to come: a search waits for the index's build,
    // for the writes of what was just typed and for a count after the stored files changed, then reads its first
    // hits on a worker.
    bool isSearching() const { return m_firstHitsShownGeneration != m_archiveSearchGeneration; }
    // A search for words or a person is done and found no transcript.
    bool foundNothing() const;
    void moveArchiveSearchSelection(qsizetype step);
    // Both show the transcript once its file has been read in the background; the task ends when it is shown,
    // or when the open was given up. Asked for while the search's first hits are still read (a query typed and
    // entered at once), the selected one of them opens once they are shown, unless the search changes first; a
    // change of the search while the file is read drops the open too.
    QCoro::Task<> openSelectedArchiveSearchResult();
    QCoro::Task<> openArchiveSearchResult(TranscriptSearchResult result);
    void clearArchiveSearch();

signals:
    void archiveSearchQueryChanged();
    void archiveSearchResultsChanged();
    void archiveSearchSelectionIndexChanged();
    void archiveSearchPersonIDChanged();
    void savedTranscriptCountChanged();
    void hasSampleArchiveChanged();
    void unreadableTranscriptFilesChanged();
    // A search started, or its first hits were shown.
    void isSearchingChanged();

private:
    // Shows what a count found, unless a later count is shown already.
    void showFigures(const SavedTranscriptFigures &figures);
    // Counts on a worker, shows the figures, then does what is to follow them.
    void countSavedTranscripts(std::function<void()> afterwards);
    QCoro::Task<> runSavedTranscriptCount();
    // Searches once the writes asked for before it are over: counts first when the stored files changed.
    void searchWrittenTranscripts(quint64 generation, bool updatingStatus);
    // Shows the first hits of the search of this generation, once the index is in line with the stored files.
    QCoro::Task<> startArchiveSearch(quint64 generation, bool updatingStatus);
    // Works out the rest of a search whose first hits are shown, and shows them all once it has.
    QCoro::Task<> completeArchiveSearch(ArchiveSearch search, quint64 generation, bool updatingStatus);
    // A changed search brings an opened hit back to the list and drops the open of one still being read.
    void forgetOpenedResult();
    void applyArchiveSearchResults(QList<TranscriptSearchResult> results, bool updatingStatus);
    // "12 archive results found" in the status line, for a search filtered by a query or a person.
    void showArchiveResultsFound(qsizetype found);
    // Runs the search asked for while the search index's first build ran, once that build is done.
    void searchOnceIndexIsBuilt();
    void followMergedPerson(const QUuid &first, const QUuid &second, const QUuid &keeping);
    void dropUnlistedPerson();

    // Held behind a pointer so that a change to the store recompiles only the files that use it; each
    // background task takes its own copy.
    std::shared_ptr<const TranscriptStore> m_store;
    Workspace m_workspace;
    SavedTranscriptOpening &m_opener;
    TranscriptSessionController &m_session;
    PeopleController &m_people;
    StatusReporting &m_statusAlerts;

    template <typename T>
    using Property = Observed<ArchiveSearchController, T>;
    Property<QString> m_archiveSearchQuery{this, &ArchiveSearchController::archiveSearchQueryChanged};
    Property<QList<TranscriptSearchResult>> m_archiveSearchResults{this, &ArchiveSearchController::archiveSearchResultsChanged};
    Property<std::optional<qsizetype>> m_archiveSearchSelectionIndex{
        this, &ArchiveSearchController::archiveSearchSelectionIndexChanged};
    Property<std::optional<QUuid>> m_archiveSearchPersonID{this, &ArchiveSearchController::archiveSearchPersonIDChanged};
    Property<std::optional<qsizetype>> m_savedTranscriptCount{this, &ArchiveSearchController::savedTranscriptCountChanged};
    Property<bool> m_hasSampleArchive{this, &ArchiveSearchController::hasSampleArchiveChanged};
    Property<QSet<QString>> m_unreadableTranscriptFiles{this, &ArchiveSearchController::unreadableTranscriptFilesChanged};

    // The set of stored transcript files when the saved transcripts were last counted.
    std::optional<quint64> m_countedTranscriptFiles;
    // The search whose results are shown: a newer one stops the completion of the one before.
    quint64 m_archiveSearchGeneration = 0;
    // The search whose first hits (or failure) are shown.
    quint64 m_firstHitsShownGeneration = 0;
    // The selected hit is to open once the first hits of the search are shown.
    bool m_openSelectedOnceSearched = false;
    // The open of the latest hit chosen, until the search changes: a hit read meanwhile for an earlier one, or for
    // a search the user has moved on from, is not shown.
    std::optional<quint64> m_archiveSearchOpening;
    std::stop_source m_archiveSearchCompletion;
    // A search asked for while the index was being built, and whether it was to update the status line: it runs
    // once the build is done, rather than the window's thread waiting for it.
    std::optional<bool> m_archiveSearchAwaitingIndex;
};
