#pragma once

#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"
#include "models/RecordingSource.h"
#include "workspace/Observed.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class RecordingFolderParser;
class SampleArchiveProvider;
class SerialBackgroundWork;
class StatusReporting;
class TranscriptStore;

struct InboxRecording;
struct ListedRecordingKey;
struct ListedRecordings;
struct MadeStatusTables;
struct PreparedRecordingStatuses;
struct RememberedRecordingList;
struct ResolvedRecordingStatus;
struct ShownRecordingStatuses;

enum class BackgroundPriority;
enum class RecordingInboxFilter;

// The recording list and the open recording: the recordings the remembered folders list, with the included
// sample; the status of each as the inbox shows it and the recording index stores it; and the inbox filter.
// Opening or closing a recording also changes the shown transcript, its review and its intake, so the workspace
// does that and sets the open recording here.
class RecordingsController : public QObject {
    Q_OBJECT

public:
    // The alerts hear of the bookkeeping's own work that failed.
    RecordingsController(RecordingFolderParser parser, TranscriptStore store,
                         SampleArchiveProvider sampleArchiveProvider, StatusReporting &statusAlerts,
                         QObject *parent = nullptr);
    ~RecordingsController() override;

    // ---- Observed state ----

    const std::optional<MeetingRecording> &recording() const { return m_recording.get(); }
    const QList<MeetingRecording> &recordingChoices() const { return m_recordingChoices.get(); }
    bool isImporting() const { return m_isImporting.get(); }
    // Whether remembered folders are being read for the list, as at every start: the list they give is on its
    // way, whatever the list holds meanwhile.
    bool isLoadingRecordings() const { return m_isLoadingRecordings.get(); }
    const QList<RecordingSource> &recordingSources() const { return m_recordingSources.get(); }
    const QHash<QString, RecordingStatus> &recordingStatuses() const { return m_recordingStatuses.get(); }
    const QHash<QString, QString> &recordingStatusDetails() const { return m_recordingStatusDetails.get(); }
    const QHash<QString, RecordingIndexEntry> &recordingIndexEntries() const { return m_recordingIndexEntries.get(); }
    RecordingInboxFilter inboxFilter() const { return m_inboxFilter.get(); }

    // The recordings as the list shows them, the included sample first, then the latest import first, with the
    // included sample as the list shows it now unless the recordings hold it: reading its folder again would list
    // it and probe its media on the window's thread.
    ListedRecordings listedRecordingsWithSample(const QList<MeetingRecording> &recordings) const;

    void setRecording(std::optional<MeetingRecording> recording) { m_recording.set(std::move(recording)); }
    // Sets the list and its keys, the keys first, so that whatever the change wakes finds both current.
    void setRecordingChoices(const QList<MeetingRecording> &choices);
    void setRecordingChoices(ListedRecordings listed);
    void setImporting(bool importing) { m_isImporting.set(importing); }
    // Each load of the remembered folders, from its start until it has applied or dropped its list.
    void beginLoadingRecordings();
    void endLoadingRecordings();
    void setRecordingSources(QList<RecordingSource> sources) { m_recordingSources.set(std::move(sources)); }
    // The list's picker sets it.
    void setInboxFilter(RecordingInboxFilter filter) { m_inboxFilter.set(filter); }
    // Moved by every import and every forget, which own the list from then on: a reload that began under an
    // earlier value drops what it read.
    quint64 listGeneration() const { return m_listGeneration; }
    quint64 claimList() { return ++m_listGeneration; }

    // ---- The recording list ----

    // The listed recording of the folder, however its path is spelled.
    std::optional<MeetingRecording> listedRecordingInFolder(const QString &folderPath) const;
    QList<MeetingRecording> userRecordingChoices() const;
    bool hasIncludedSampleRecording() const;
    std::optional<MeetingRecording> listedIncludedSample() const;
    QString recordingChoicesStatusText() const;
    // Asks the sample provider for its folder, which creates it.
    bool isIncludedSample(const MeetingRecording &recording) const;
    // The standardized folder of the included sample; none when it cannot be told. Once told it is kept: the
    // window asks whenever the shown transcript changes, and the lookup makes sure of the archive's folder.
    std::optional<QString> includedSampleFolder() const;
    static bool isIncludedSample(const MeetingRecording &recording, const std::optional<QString> &sampleFolder);

    // ---- Inbox filter ----

    QList<MeetingRecording> filteredRecordingChoices() const;
    qsizetype newAndPendingRecordingCount() const;
    // Every listed recording in list order, for a refresh that asks several of the questions above at once.
    QList<InboxRecording> inboxRecordings() const;
    // The answers of `filteredRecordingChoices`, one recording at a time, and of `newAndPendingRecordingCount`
    // from `inboxRecordings()`.
    static bool passesInboxFilter(const InboxRecording &listed, RecordingInboxFilter filter);
    static qsizetype newAndPendingRecordingCount(const QList<InboxRecording> &listed);

    // ---- Reading the remembered folders ----

    // Reads the folders' recordings on a worker thread of the priority, so the window only applies the list
    // however long it is: a watched folder gives only those its watch has taken in, and a folder found in
    // `alreadyParsed` under its path is taken from there instead of being parsed again.
    QFuture<Result<RememberedRecordingList>> readRememberedList(
        BackgroundPriority priority, QList<RecordingSource> sources,
        QHash<QString, QList<MeetingRecording>> alreadyParsed) const;

    // ---- Recording status bookkeeping ----

    void saveStatus(RecordingStatus status, const MeetingRecording &recording, const std::optional<QString> &detail);
    // Shows a status that is never stored: the included sample's lives in memory only.
    void showUnstoredStatus(const QString &recordingID, RecordingStatus status, const std::optional<QString> &detail);
    void refreshStatuses(const QList<MeetingRecording> &recordings);
    // With the statuses a reload prepared, while no status was saved since it read them; else worked out again
    // here. The prepared statuses show at once; those the index lacks are stored on a worker, and what the
    // store then holds shows when it is done.
    void refreshStatuses(const QList<MeetingRecording> &recordings, const PreparedRecordingStatuses &prepared);
    // Whether prepared statuses are still being stored; `statusesStored` tells when the last is.
    bool isStoringStatuses() const { return m_statusWritesRunning > 0; }
    // The status of a recording that has none stored, from whether it has a saved transcript file (the included
    // sample's own file for the sample).
    static RecordingStatus defaultStatus(const MeetingRecording &recording, bool hasSavedTranscript,
                                         bool isIncludedSample);
    // The same as the last lookup of saved transcript files found them, so it never looks at the archive.
    RecordingStatus defaultStatus(const MeetingRecording &recording) const;
    // Saves the default status once a worker looked for the recording's saved transcript file, unless a run began
    // transcribing it or its shown status changed meanwhile: either is newer than the lookup.
    void saveDefaultStatus(const MeetingRecording &recording);
    // The status worked out for the recording, as it stands, else its default.
    RecordingStatus shownStatus(const MeetingRecording &recording, const QString &recordingID) const;
    std::optional<QString> shownStatusDetail(const QString &recordingID) const;
    // Whether the recording is shown with the status, without detail, and its index entry, under its current
    // identifier, says so already: storing that status again would change nothing.
    bool isStoredAs(const MeetingRecording &recording, RecordingStatus status) const;
    // ---- Saved transcript files ----

    // The saved transcript file of each listed recording and of the open one (the included sample's too), by
    // identifier, as the last lookup found it; a recording without one is absent. The views show these and never
    // look at the archive themselves. Looked up on a worker, which moves an older-named file to its current name,
    // whenever the list or the open recording changes, or a transcript file came or went.
    std::optional<QString> savedTranscriptFile(const QString &recordingID) const;
    const QHash<QString, QString> &savedTranscriptFiles() const { return m_savedTranscriptFiles.get(); }
    // Whether a lookup is running, so that what the list shows may be about to change.
    bool isLookingUpSavedTranscriptFiles() const { return m_isLookingUpSavedFiles; }
    // Looks them up again, after the lookup running now, if any.
    void refreshSavedTranscriptFiles();
    // The same when the store's transcript files came, went or moved since the last lookup began.
    void refreshSavedTranscriptFilesIfStoreChanged();

    // Whether the store has a transcript file of the recording (the included sample's own file for the sample),
    // looked up on a worker, since the lookup may move an older-named file; a failed lookup counts as none, and
    // only work that threw answers with a failure.
    QFuture<Result<bool>> lookUpSavedTranscriptFile(const MeetingRecording &recording) const;
    // The same for each of the recordings, in their order, in one look at the archive.
    QFuture<Result<QList<bool>>> lookUpSavedTranscriptFiles(const QList<MeetingRecording> &recordings) const;
    // The open recording's saved transcript file, as the last lookup found it.
    std::optional<QString> currentSavedTranscriptURL() const;
    // While a recording's transcription (manual, batch or queued) runs in this process, a reload keeps its
    // status as it is.
    void setBeingTranscribed(const QString &recordingID, bool transcribing);
    bool isBeingTranscribed(const QString &recordingID) const { return m_recordingsBeingTranscribed.contains(recordingID); }

signals:
    void recordingChanged();
    void recordingChoicesChanged();
    void isImportingChanged();
    void isLoadingRecordingsChanged();
    void recordingSourcesChanged();
    void recordingStatusesChanged();
    void recordingStatusDetailsChanged();
    void recordingIndexEntriesChanged();
    void inboxFilterChanged();
    void statusesStored();
    void savedTranscriptFilesChanged();

private:
    template <typename T> using Property = Observed<RecordingsController, T>;

    // Works out the statuses on a worker, in line with the index writes asked for before (the recordings' saved
    // transcript files looked up there too when not given), stores those the index lacks, and shows them for each
    // recording whose status no one changed meanwhile.
    void resolveStatusesInOrder(QList<MeetingRecording> recordings, std::optional<QSet<QString>> savedTranscriptIDs);
    // Stores the statuses the index lacks on a worker, after the index writes asked for before: a first list of
    // thousands of recordings rewrites an index of as many entries. `resolve` gives the statuses there; what the
    // write stored is shown for each recording whose status no one changed meanwhile.
    using StatusResolution = std::function<QList<ResolvedRecordingStatus>(const TranscriptStore &store)>;
    QCoro::Task<> storeResolvedStatusesInBackground(StatusResolution resolve);
    // Shows them, except for recordings being transcribed now and those `applies` turns down. Only what differs
    // from what is shown is changed, so a reload that finds every status as it was tells no one.
    void applyResolvedStatuses(const QList<ResolvedRecordingStatus> &resolved,
                               const std::function<bool(const ResolvedRecordingStatus &)> &applies = {});
    // Shows the tables that changed.
    void showStatusTables(MadeStatusTables made);
    // Shows tables a worker made from `madeFrom` with `statuses` put in, while `madeFrom` is still what is shown
    // and none of those recordings is being transcribed; whether it did.
    bool showStatusTablesMadeFrom(const ShownRecordingStatuses &madeFrom, const MadeStatusTables &made,
                                  const QList<ResolvedRecordingStatus> &statuses);
    // Whether the statuses shown are still those `shown` holds: each change replaces a shown table.
    bool showsStill(const ShownRecordingStatuses &shown) const;

    Property<std::optional<MeetingRecording>> m_recording{this, &RecordingsController::recordingChanged};
    Property<QList<MeetingRecording>> m_recordingChoices{this, &RecordingsController::recordingChoicesChanged};
    QList<ListedRecordingKey> m_recordingChoiceKeys;
    Property<bool> m_isImporting{this, &RecordingsController::isImportingChanged};
    int m_recordingLoads = 0;
    Property<bool> m_isLoadingRecordings{this, &RecordingsController::isLoadingRecordingsChanged};
    Property<QList<RecordingSource>> m_recordingSources{this, &RecordingsController::recordingSourcesChanged};
    Property<QHash<QString, RecordingStatus>> m_recordingStatuses{this,
                                                                  &RecordingsController::recordingStatusesChanged};
    Property<QHash<QString, QString>> m_recordingStatusDetails{this,
                                                               &RecordingsController::recordingStatusDetailsChanged};
    Property<QHash<QString, RecordingIndexEntry>> m_recordingIndexEntries{
        this, &RecordingsController::recordingIndexEntriesChanged};
    // Every recording at first; set in the constructor, where the filters are known.
    Property<RecordingInboxFilter> m_inboxFilter;

    Property<QHash<QString, QString>> m_savedTranscriptFiles{this, &RecordingsController::savedTranscriptFilesChanged};
    // One lookup runs at a time; one asked for meanwhile runs after it, for the list as it is then.
    bool m_isLookingUpSavedFiles = false;
    bool m_owesSavedFilesLookup = false;
    // The store's transcript files as the last lookup began: a status change looks again only when they changed.
    std::optional<quint64> m_savedFilesLookedUpAt;

    quint64 m_listGeneration = 0;
    QSet<QString> m_recordingsBeingTranscribed;
    // Counts every status saved, so a reload can tell whether the statuses it read are still current.
    quint64 m_statusSaveCount = 0;
    int m_statusWritesRunning = 0;
    // Every write of the recording index, so that a status saved later never lands before one saved or stored
    // earlier.
    std::unique_ptr<SerialBackgroundWork> m_indexWrites;

    // The parts below and the writes above are held behind pointers so that a change to one of them recompiles the
    // files that use it, not every includer of this header. Each background task takes its own copy.
    std::shared_ptr<const RecordingFolderParser> m_parser;
    std::shared_ptr<const TranscriptStore> m_store;
    std::shared_ptr<const SampleArchiveProvider> m_sampleArchiveProvider;
    StatusReporting &m_statusAlerts;
    mutable std::optional<QString> m_includedSampleFolder;
};
