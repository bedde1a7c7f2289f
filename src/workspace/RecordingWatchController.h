#pragma once

#include "models/MeetingRecording.h"
#include "models/RecordingSource.h"
#include "services/RecordingInboxScanner.h"
#include "services/RecordingIndexStore.h"
#include "services/RecordingSourceChange.h"
#include "workspace/Observed.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class RecordingFolderParser;
class RecordingNotificationServing;
class RecordingSourceStore;
class RecordingsController;
class StatusReporting;
class UnsavedWrites;
struct ListedRecordings;
struct PreparedRecordingStatuses;

// The watched folders: a pass over them after each interval, which takes in the completed recordings that
// appeared, announces them and reloads the recording list; and each folder's watch and notification switches.
// What a pass found goes to the workspace through `recordingDiscovered` and `passReloaded`, as queueing a
// recording and showing a reloaded list touch more than the list.
class RecordingWatchController : public QObject {
    Q_OBJECT
    // The reloaded list's signal carries them: only its meta-object needs them whole.
    Q_MOC_INCLUDE("workspace/ListedRecordings.h")
    Q_MOC_INCLUDE("workspace/PreparedRecordingStatuses.h")

public:
    struct Collaborators {
        std::shared_ptr<const RecordingFolderParser> parser;
        RecordingInboxScanner scanner;
        RecordingIndexStore recordingIndex;
        // The assembly owns the store and outlives the controller; work on other threads takes a copy.
        RecordingSourceStore *sourceStore;
        std::shared_ptr<RecordingNotificationServing> notificationService;
        std::function<QDateTime()> now;
        std::chrono::milliseconds interval;
    };

    RecordingWatchController(Collaborators collaborators, RecordingsController &recordings,
                             StatusReporting &statusAlerts, UnsavedWrites &unsavedWrites,
                             QObject *parent = nullptr);
    // Stops the loop; a pass that resumes later finds no controller and ends.
    ~RecordingWatchController() override;

    const std::optional<QString> &watchedRecordingNotice() const { return m_watchedRecordingNotice.get(); }
    void setWatchedRecordingNotice(std::optional<QString> notice) { m_watchedRecordingNotice.set(std::move(notice)); }

    // Starts the loop again from a full interval while any remembered folder is watched; stops it otherwise.
    void restartIfNeeded();
    void stop();
    // Stops the loop and forgets what it knew of every folder, when the folders are forgotten.
    void forgetFolders();
    QCoro::Task<> scanWatchedRecordingSourcesNow();
    // Stores the switch with the folder's baseline; false when the folder is gone or a later switch came first.
    // The list is reloaded by the caller.
    QCoro::Task<bool> storeWatching(bool watching, QString sourceID);
    QCoro::Task<> setWatchedRecordingNotifications(bool enabled, QString sourceID);
    // Takes in whether a write of the folder records reached the settings file; whether it did.
    bool takeSourceWrite(const VoidResult &saved);

signals:
    void watchedRecordingNoticeChanged();
    // A recording a pass took in; `source` is the folder's record as stored now.
    void recordingDiscovered(const MeetingRecording &recording, const RecordingSource &source);
    // The recording list a pass read again once its folders were scanned, with their statuses.
    void passReloaded(const ListedRecordings &listed, const PreparedRecordingStatuses &statuses);

private:
    // One turn of the watch loop: a pass, then the timer again unless the loop was stopped meanwhile.
    QCoro::Task<> runTurn();
    // A pass over the watched folders; stopping the token ends it after the folder being scanned.
    QCoro::Task<> scanWatchedRecordingSources(std::stop_token task);
    // Scans one folder and records the outcome on it. Hands back the folder's parse for the reload that ends
    // the pass; none when the folder could not be parsed or the pass was stopped.
    QCoro::Task<std::optional<QList<MeetingRecording>>> scanWatchedSource(QString sourceID, std::stop_token task);
    // The folder's stored record while a scan that began under this watch configuration still applies to it:
    // the folder is still remembered and watched, and its watching was not switched (nor a baseline taken)
    // since. A scan that began earlier would otherwise write back what it read before the change.
    std::optional<RecordingSource> watchedSource(const QString &sourceID, quint64 configuration) const;
    QCoro::Task<> recordWatchScanFailure(QString sourceID, quint64 configuration, QString error);
    // Changes the folder's record as stored when the change runs, on the thread that writes the records: the
    // record of a folder of thousands of meetings is megabytes to encode and write. Changes run in the order
    // asked, so a switch flipped while a pass writes its outcome lands after it. The record as stored
    // afterwards, with whether the settings file holds it; none when the folder is no longer remembered; a failure
    // when the work threw.
    QFuture<Result<RecordingSourceChange>> changeSource(const QString &sourceID,
                                                        std::function<void(RecordingSource &)> change);
    // The same for a change of a folder's record, telling of a change that threw.
    bool takeSourceChange(const Result<RecordingSourceChange> &change);
    // One notification for the recordings a scan of the folder found, coalesced when there are several.
    QCoro::Task<> sendNotifications(QList<MeetingRecording> recordings, QString sourceRootPath);

    Observed<RecordingWatchController, std::optional<QString>> m_watchedRecordingNotice{
        this, &RecordingWatchController::watchedRecordingNoticeChanged};

    // The loop: one pass after each interval, never two at a time.
    std::optional<std::stop_source> m_task;
    QTimer m_timer;
    QHash<QString, QHash<QString, RecordingInboxScanner::Fingerprint>> m_fingerprints;
    QHash<QString, quint64> m_configurationGenerations;
    quint64 m_lastConfigurationGeneration = 0;
    bool m_isScanning = false;
    // Per folder, bumped by every change of its notification switch, so that a permission answer that
    // arrives after a later change is dropped.
    QHash<QString, quint64> m_notificationSettingGenerations;

    Collaborators m_collaborators;
    // One thread, so the folder records are written in the order their changes were asked for.
    QThreadPool m_sourceWrites;
    RecordingsController &m_recordings;
    StatusReporting &m_statusAlerts;
    UnsavedWrites &m_unsavedWrites;
};
