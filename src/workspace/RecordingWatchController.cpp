#include "workspace/RecordingWatchController.h"

#include "services/RecordingFolderParser.h"
#include "services/RecordingNotificationServing.h"
#include "services/RecordingSourceStore.h"
#include "workspace/BackgroundWork.h"
#include "workspace/CountedNoun.h"
#include "workspace/RecordingsController.h"
#include "workspace/RememberedRecordingList.h"
#include "workspace/StatusReporting.h"
#include "workspace/UnsavedWrites.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

const QString watchingOnNotice =
    QStringLiteral("Watching for completed recordings. Automatic transcription stays off.");
const QString watchingOffNotice = QStringLiteral("Watching stopped. Imported recordings remain available.");
const QString notificationsOffNotice = QStringLiteral("Notifications disabled. Folder discovery remains unchanged.");
const QString notificationsOnNotice = QStringLiteral("Notifications enabled for newly discovered recordings.");
const QString notificationsRefusedNotice =
    QStringLiteral("Notifications remain off. Folder discovery will continue normally.");

std::optional<RecordingSource> storedSource(const RecordingSourceStore &store, const QString &sourceID)
{
    const QList<RecordingSource> sources = store.sources();
    const auto found = std::ranges::find(sources, sourceID, &RecordingSource::id);
    return found != sources.end() ? std::optional(*found) : std::nullopt;
}

// Recordings a folder knows, by identifier and by signature.
struct KnownRecordings {
    QSet<QString> recordingIDs;
    QSet<QString> signatures;
};

// A folder's scan as it comes back from its worker: the parse, which the reload after the pass reuses, and what
// the scanner's verdict on it means for the folder. Only what the window's thread needs comes back: the verdict
// itself holds several tables of every recording, and even letting them go takes a while for a large folder.
struct WatchedFolderScan {
    QList<MeetingRecording> recordings;
    QHash<QString, RecordingInboxScanner::Fingerprint> fingerprints;
    // A folder stored as watched that neither the watch switch nor a pass has looked at yet has no baseline:
    // what it holds now becomes it, as turning watching on makes it, so a folder full of meetings is listed at
    // once and announces none of them.
    bool isBaseline = false;
    // The new recordings stable at this scan, in the folder's order, the scan's own record of each (the last one
    // the parse gave), with their signatures; none for a baseline.
    QList<MeetingRecording> stableNew;
    QHash<QString, QString> stableNewSignatures;
    // The recordings the scan recognized (all of them for a baseline) that the record did not know yet, worked
    // out here: the record of a large folder knows thousands, and the window's thread never walks them.
    KnownRecordings learned;
};

// Reads the folder on a worker thread.
Result<WatchedFolderScan> scanFolder(const RecordingFolderParser &parser, const RecordingInboxScanner &scanner,
                                     const RecordingSource &source,
                                     const QHash<QString, RecordingInboxScanner::Fingerprint> &previous,
                                     const QDateTime &now)
{
    Result<QList<MeetingRecording>> recordings = parser.recordings(source.path);
    if (!recordings)
        return std::unexpected(recordings.error());
    const RecordingInboxScanResult result = scanner.scan(source, *recordings, previous, now);
    WatchedFolderScan scan{std::move(*recordings), result.fingerprints, !source.lastScanAt, {}, {}, {}};
    QSet<QString> pending = scan.isBaseline ? QSet<QString>() : result.stableNewRecordingIDs;
    for (auto recording = scan.recordings.cbegin(); !pending.isEmpty() && recording != scan.recordings.cend();
         ++recording) {
        if (const QString id = recording->recordingID(); pending.remove(id)) {
            scan.stableNew.append(result.recordings.value(id));
            scan.stableNewSignatures.insert(id, result.signatures.value(id));
        }
    }
    const auto learn = [&](const QString &id) {
        if (!source.knownRecordingIDs.contains(id))
            scan.learned.recordingIDs.insert(id);
        const auto signature = result.signatures.constFind(id);
        if (signature != result.signatures.constEnd() && !source.knownRecordingSignatures.contains(*signature))
            scan.learned.signatures.insert(*signature);
    };
    if (scan.isBaseline) {
        for (auto id = result.recordings.keyBegin(); id != result.recordings.keyEnd(); ++id)
            learn(*id);
    } else {
        for (const QString &id : result.recognizedRecordingIDs)
            learn(id);
    }
    return scan;
}

// What a folder holds when its watching is turned on: the recordings it knows from then on. Reads the folder on
// a worker thread.
Result<KnownRecordings> watchBaseline(const RecordingFolderParser &parser, const QString &folderPath)
{
    const Result<QList<MeetingRecording>> recordings = parser.recordings(folderPath);
    if (!recordings)
        return std::unexpected(recordings.error());
    KnownRecordings baseline;
    for (const MeetingRecording &recording : *recordings) {
        baseline.recordingIDs.insert(recording.recordingID());
        baseline.signatures.insert(RecordingInboxScanner::recordingSignature(recording));
    }
    return baseline;
}

// What became of the discoveries of one scan.
struct Discoveries {
    // The recordings whose discovery the index now holds, in the folder's order.
    QList<MeetingRecording> recorded;
    // Those of them no notification was posted for yet.
    QList<MeetingRecording> unnotified;
    // Why the others could not be recorded.
    std::optional<QString> failure;
};

// Records the discoveries in one write of the recording index; runs on a worker thread.
Discoveries recordDiscoveries(const RecordingIndexStore &recordingIndex, const QList<MeetingRecording> &recordings,
                              const QString &sourceRootPath, const QDateTime &at)
{
    Discoveries discoveries;
    const Result<RecordingIndex> index = recordingIndex.markDiscovered(recordings, sourceRootPath, at);
    if (!index) {
        discoveries.failure = index.error().message;
        return discoveries;
    }
    for (const MeetingRecording &recording : recordings) {
        if (const VoidResult refused = RecordingIndexStore::storedByNewerVersion(*index, recording); !refused) {
            discoveries.failure = discoveries.failure.value_or(refused.error().message);
            continue;
        }
        discoveries.recorded.append(recording);
        const RecordingIndexStore::IndexEntryLookup entry = RecordingIndexStore::existingIndexEntry(*index, recording);
        if (!entry || !entry->second.notificationSentAt)
            discoveries.unnotified.append(recording);
    }
    return discoveries;
}

} // namespace

RecordingWatchController::RecordingWatchController(Collaborators collaborators, RecordingsController &recordings,
                                                   StatusReporting &statusAlerts, UnsavedWrites &unsavedWrites,
                                                   QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_recordings(recordings)
    , m_statusAlerts(statusAlerts)
    , m_unsavedWrites(unsavedWrites)
{
    Q_ASSERT(m_collaborators.notificationService);
    m_sourceWrites.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { runTurn(); });
}

RecordingWatchController::~RecordingWatchController()
{
    stop();
}

// ---- The loop ----

void RecordingWatchController::restartIfNeeded()
{
    stop();
    m_task.reset();
    const QList<RecordingSource> sources = m_collaborators.sourceStore->sources();
    if (std::ranges::none_of(sources, &RecordingSource::isWatching))
        return;
    m_task = std::stop_source();
    m_timer.start(m_collaborators.interval);
}

void RecordingWatchController::stop()
{
    if (m_task)
        m_task->request_stop();
    m_timer.stop();
}

void RecordingWatchController::forgetFolders()
{
    stop();
    m_task.reset();
    m_fingerprints.clear();
    m_configurationGenerations.clear();
}

QCoro::Task<> RecordingWatchController::runTurn()
{
    if (!m_task)
        co_return;
    const std::stop_source loop = *m_task;
    const QPointer self(this);
    co_await scanWatchedRecordingSources(loop.get_token());
    // The interval counts from the end of a pass, so a slow pass delays the next instead of piling passes up.
    if (!self || loop.stop_requested())
        co_return;
    m_timer.start(m_collaborators.interval);
}

// ---- A pass ----

QCoro::Task<> RecordingWatchController::scanWatchedRecordingSourcesNow()
{
    // Only the end of the controller stops a pass asked for by hand.
    return scanWatchedRecordingSources(std::stop_token());
}

QCoro::Task<> RecordingWatchController::scanWatchedRecordingSources(std::stop_token task)
{
    if (m_isScanning)
        co_return;
    QList<RecordingSource> watched = m_collaborators.sourceStore->sources();
    watched.removeIf([](const RecordingSource &source) { return !source.isWatching; });
    if (watched.isEmpty())
        co_return;

    const QPointer self(this);
    // A forget or an import after this point owns the recording list: this pass's reload must not put back
    // forgotten folders or overwrite a newer list.
    const quint64 listGeneration = m_recordings.listGeneration();
    m_isScanning = true;
    QHash<QString, QList<MeetingRecording>> parsedFolders;
    for (const RecordingSource &source : std::as_const(watched)) {
        std::optional<QList<MeetingRecording>> parsed = co_await scanWatchedSource(source.id, task);
        if (!self)
            co_return;
        if (task.stop_requested()) {
            m_isScanning = false;
            co_return;
        }
        if (parsed)
            parsedFolders.insert(source.path, std::move(*parsed));
    }

    const QList<RecordingSource> sources = m_collaborators.sourceStore->sources();
    m_recordings.setRecordingSources(sources);
    // The watched folders were parsed a moment ago by their scans; only the others are read again.
    QFuture<Result<RememberedRecordingList>> reload =
        m_recordings.readRememberedList(BackgroundPriority::utility, sources, std::move(parsedFolders));
    Result<RememberedRecordingList> reloaded = co_await takeResult(reload);
    if (!self)
        co_return;
    m_isScanning = false;
    if (task.stop_requested() || listGeneration != m_recordings.listGeneration())
        co_return;
    // The list shown stays, and the next pass reads it again.
    if (!reloaded) {
        m_statusAlerts.addErrorMessage(reloaded.error().message);
        co_return;
    }
    emit passReloaded(reloaded->listed, reloaded->statuses);
    // What the list and the statuses did not keep is freed on a worker.
    releaseInBackground(std::move(*reloaded));
}

// ---- One folder ----

QCoro::Task<std::optional<QList<MeetingRecording>>>
RecordingWatchController::scanWatchedSource(QString sourceID, std::stop_token task)
{
    const quint64 configuration = m_configurationGenerations.value(sourceID);
    // As stored now, not as the pass began: the scans of the folders before it gave the user time to change it.
    const std::optional<RecordingSource> source = watchedSource(sourceID, configuration);
    if (!source)
        co_return std::nullopt;
    const QPointer self(this);
    const QDateTime now = m_collaborators.now();
    auto scan = runInBackground(
        BackgroundPriority::utility,
        [parser = *m_collaborators.parser, scanner = m_collaborators.scanner, source = *source, now,
         previous = m_fingerprints.value(sourceID)] { return scanFolder(parser, scanner, source, previous, now); });
    Result<WatchedFolderScan> scanned = co_await takeResult(scan);
    if (!self || task.stop_requested())
        co_return std::nullopt;
    if (!scanned) {
        // The folder's record tells why it could not be read; work that threw is told at once as well.
        if (isThrownFailure(scanned.error()))
            m_statusAlerts.addErrorMessage(scanned.error().message);
        QCoro::Task<> recordingFailure = recordWatchScanFailure(sourceID, configuration, scanned.error().message);
        co_await recordingFailure;
        co_return std::nullopt;
    }

    if (!watchedSource(sourceID, configuration))
        co_return std::move(scanned->recordings);
    releaseInBackground(std::exchange(m_fingerprints[sourceID], std::move(scanned->fingerprints)));

    const QList<MeetingRecording> &stableNew = scanned->stableNew;
    // Each new recording is known only once it is in the index as discovered: one whose discovery could not
    // be recorded is offered again by the next pass, and the notice counts only what reached the inbox.
    Discoveries discoveries;
    if (!stableNew.isEmpty()) {
        auto marking = runInBackground(
            BackgroundPriority::utility,
            [recordingIndex = m_collaborators.recordingIndex, stableNew, path = source->path, now] {
                return recordDiscoveries(recordingIndex, stableNew, path, now);
            });
        Result<Discoveries> marked = co_await marking;
        if (!self || task.stop_requested())
            co_return std::nullopt;
        if (marked) {
            discoveries = std::move(*marked);
        } else {
            // Nothing was recorded: the next pass offers them again.
            discoveries.failure = marked.error().message;
            m_statusAlerts.addErrorMessage(marked.error().message);
        }
        if (!watchedSource(sourceID, configuration))
            co_return std::move(scanned->recordings);
    }

    KnownRecordings learned = std::move(scanned->learned);
    for (const MeetingRecording &recording : std::as_const(discoveries.recorded)) {
        const QString id = recording.recordingID();
        learned.recordingIDs.insert(id);
        if (const auto signature = scanned->stableNewSignatures.constFind(id);
            signature != scanned->stableNewSignatures.constEnd())
            learned.signatures.insert(*signature);
    }
    auto writing = changeSource(sourceID, [learned, now, failure = discoveries.failure](RecordingSource &stored) {
        stored.knownRecordingIDs.unite(learned.recordingIDs);
        stored.knownRecordingSignatures.unite(learned.signatures);
        stored.lastScanAt = now;
        stored.lastError = failure;
    });
    const Result<RecordingSourceChange> written = co_await takeResult(writing);
    if (!self)
        co_return std::nullopt;
    takeSourceChange(written);
    if (task.stop_requested())
        co_return std::nullopt;
    // Forgotten while its record was written, or the change failed.
    if (!written || !written->source)
        co_return std::move(scanned->recordings);
    const RecordingSource &stored = *written->source;

    if (discoveries.recorded.isEmpty())
        co_return std::move(scanned->recordings);
    m_watchedRecordingNotice.set(countedNoun(discoveries.recorded.size(), QStringLiteral("completed recording"))
                                 + QStringLiteral(" added to the inbox"));
    // The record as stored now, so a change of the folder's import mode or notifications made during the
    // scan counts.
    for (const MeetingRecording &recording : std::as_const(discoveries.recorded))
        emit recordingDiscovered(recording, stored);
    if (stored.notificationsEnabled && !discoveries.unnotified.isEmpty()) {
        co_await sendNotifications(discoveries.unnotified, stored.path);
        if (!self)
            co_return std::nullopt;
    }
    co_return std::move(scanned->recordings);
}

std::optional<RecordingSource> RecordingWatchController::watchedSource(const QString &sourceID,
                                                                       quint64 configuration) const
{
    std::optional<RecordingSource> current = storedSource(*m_collaborators.sourceStore, sourceID);
    if (!current || !current->isWatching || m_configurationGenerations.value(sourceID) != configuration)
        return std::nullopt;
    return current;
}

QCoro::Task<> RecordingWatchController::recordWatchScanFailure(QString sourceID, quint64 configuration, QString error)
{
    if (!watchedSource(sourceID, configuration))
        co_return;
    const QPointer self(this);
    auto writing = changeSource(sourceID, [at = m_collaborators.now(), error](RecordingSource &stored) {
        stored.lastScanAt = at;
        stored.lastError = error;
    });
    const Result<RecordingSourceChange> written = co_await takeResult(writing);
    if (self)
        takeSourceChange(written);
}

bool RecordingWatchController::takeSourceWrite(const VoidResult &saved)
{
    m_unsavedWrites.takeSettingsWrite(m_collaborators.sourceStore->settingsFileName(), saved);
    return saved.has_value();
}

bool RecordingWatchController::takeSourceChange(const Result<RecordingSourceChange> &change)
{
    if (!change) {
        m_statusAlerts.addErrorMessage(change.error().message);
        return false;
    }
    return takeSourceWrite(change->saved);
}

QFuture<Result<RecordingSourceChange>>
RecordingWatchController::changeSource(const QString &sourceID, std::function<void(RecordingSource &)> change)
{
    return runOnThreads(&m_sourceWrites, [store = *m_collaborators.sourceStore, sourceID,
                                          change = std::move(change)]() mutable {
        return store.modify(sourceID, change);
    });
}

QCoro::Task<> RecordingWatchController::sendNotifications(QList<MeetingRecording> recordings, QString sourceRootPath)
{
    const QPointer self(this);
    // The service stays alive for its own call even when the view model goes meanwhile.
    const std::shared_ptr<RecordingNotificationServing> service = m_collaborators.notificationService;
    QCoro::Task<VoidResult> posting = recordings.size() == 1
        ? service->notifyNewRecording(recordings.first(), sourceRootPath)
        : service->notifyNewRecordings(recordings, sourceRootPath);
    const VoidResult posted = co_await posting;
    // A post that failed is not tried again: the folder knows the recordings from now on. A failure to
    // record the post is silent too.
    if (!self || !posted)
        co_return;
    auto marking = runInBackground(
        BackgroundPriority::utility,
        [recordingIndex = m_collaborators.recordingIndex, recordings, at = m_collaborators.now()] {
            return recordingIndex.markNotificationsSent(recordings, at);
        });
    // A failure to record the post is silent, unless the work threw.
    const Result<RecordingIndex> marked = co_await marking;
    if (self && !marked && isThrownFailure(marked.error()))
        m_statusAlerts.addErrorMessage(marked.error().message);
}

// ---- Watch and notification settings of a folder ----

QCoro::Task<bool> RecordingWatchController::storeWatching(bool watching, QString sourceID)
{
    const std::optional<RecordingSource> source = storedSource(*m_collaborators.sourceStore, sourceID);
    if (!source)
        co_return false;
    const QPointer self(this);
    // Drawn from one counter for the whole run: forgetting the folders empties the map, and a number handed
    // out again after that would let a switch or a pass from before the forget pass as current.
    const quint64 generation = ++m_lastConfigurationGeneration;
    m_configurationGenerations.insert(sourceID, generation);
    auto parse =
        runInBackground(BackgroundPriority::userInitiated,
                        [parser = *m_collaborators.parser, path = source->path] { return watchBaseline(parser, path); });
    const Result<KnownRecordings> baseline = co_await parse;
    if (!self || m_configurationGenerations.isEmpty() || m_configurationGenerations.value(sourceID) != generation)
        co_return false;

    auto storing = changeSource(sourceID, [watching, baseline, now = m_collaborators.now()](RecordingSource &current) {
        current.isWatching = watching;
        current.lastError = std::nullopt;
        if (!watching) {
            current.knownRecordingIDs.clear();
            current.knownRecordingSignatures.clear();
            current.lastScanAt = std::nullopt;
        } else if (baseline) {
            current.knownRecordingIDs = baseline->recordingIDs;
            current.knownRecordingSignatures = baseline->signatures;
            current.lastScanAt = now;
        } else {
            // An empty baseline of a folder that cannot be read now would report every meeting already in it
            // as new once it can be read again: the folder keeps what it knew, and says why it was not read.
            current.lastScanAt = now;
            current.lastError = baseline.error().message;
        }
    });
    const Result<RecordingSourceChange> stored = co_await takeResult(storing);
    if (!self)
        co_return false;
    const bool saved = takeSourceChange(stored);
    // The folders were forgotten while the switch was written: there is nothing left to announce.
    if (m_configurationGenerations.isEmpty())
        co_return false;
    // A change that threw was told of, and may not have been made.
    if (!stored)
        co_return false;
    m_recordings.setRecordingSources(m_collaborators.sourceStore->sources());
    // The switch works from now on, but is announced as done only once the settings hold it.
    m_watchedRecordingNotice.set(!saved ? UnsavedWrites::settingsNotSavedStatus
                                 : watching ? watchingOnNotice
                                            : watchingOffNotice);
    co_return true;
}

QCoro::Task<> RecordingWatchController::setWatchedRecordingNotifications(bool enabled, QString sourceID)
{
    if (!storedSource(*m_collaborators.sourceStore, sourceID))
        co_return;
    const QPointer self(this);
    const quint64 generation = ++m_notificationSettingGenerations[sourceID];
    QString notice = notificationsOffNotice;
    if (enabled) {
        const std::shared_ptr<RecordingNotificationServing> service = m_collaborators.notificationService;
        const Result<bool> permission = co_await service->requestAuthorization();
        // A later flip of the same switch has the last word; this answer is about a wish no longer held.
        if (!self || m_notificationSettingGenerations.value(sourceID) != generation)
            co_return;
        // A failed request reads as a refusal, and the reason stays unshown.
        enabled = permission.value_or(false);
        notice = enabled ? notificationsOnNotice : notificationsRefusedNotice;
    }
    auto writing = changeSource(sourceID, [enabled](RecordingSource &source) { source.notificationsEnabled = enabled; });
    const Result<RecordingSourceChange> stored = co_await takeResult(writing);
    if (!self)
        co_return;
    const bool saved = takeSourceChange(stored);
    if (!stored)
        co_return;
    if (!saved)
        notice = UnsavedWrites::settingsNotSavedStatus;
    m_watchedRecordingNotice.set(notice);
    m_recordings.setRecordingSources(m_collaborators.sourceStore->sources());
    m_statusAlerts.setStatusText(notice);
}
