#pragma once

#include "workspace/RecordingListApplying.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stop_token>

class ExistingTranscriptIntakeController;
class RecordingFolderParser;
class RecordingSelecting;
class RecordingSourceStore;
class RecordingWatchController;
class RecordingsController;
class ShownTranscriptController;
class ShownTranscriptLeaving;
class StatusReporting;
class WorkspacePlatformPort;
class WorkspaceSurfaceSwitching;
struct ListedRecordings;
struct PreparedRecordingStatuses;

// The remembered folders and the recording list they give: importing a folder, reloading the list from the
// folders, forgetting them, and opening the recording a notification names once the list has it. Parsing runs
// on a worker; an import or a forget that comes between drops the list an earlier reload read.
class RecordingImportController : public QObject, public RecordingListApplying {
    Q_OBJECT

public:
    struct Collaborators {
        std::shared_ptr<const RecordingFolderParser> parser;
        // The assembly owns the store and outlives the controller; work on other threads takes a copy.
        RecordingSourceStore *sourceStore;
        std::shared_ptr<WorkspacePlatformPort> platformPort;
    };
    struct Controllers {
        RecordingsController &recordings;
        RecordingWatchController &watching;
        ExistingTranscriptIntakeController &intake;
        ShownTranscriptController &shown;
        ShownTranscriptLeaving &leaving;
        WorkspaceSurfaceSwitching &surfaces;
        RecordingSelecting &opening;
        StatusReporting &statusAlerts;
    };

    RecordingImportController(Collaborators collaborators, Controllers controllers, QObject *parent = nullptr);
    // Cancels the running import; its parse, arriving later, finds no one and is dropped.
    ~RecordingImportController() override;

    // Returns once the parsed folders have been applied, or dropped because an import or a forget came
    // between.
    QCoro::Task<> loadRememberedRecordingSourcesInBackground(bool selectSingleRecording);
    void importFolderInBackground(const QString &folderPath);
    void openRecordingFolderImporter();
    void applyRememberedRecordings(const QList<MeetingRecording> &recordings, bool selectSingleRecording) override;
    void forgetRecordingSources();
    // Stores the switch with the folder's baseline, then reloads the list and says so on the status line.
    QCoro::Task<> setWatching(bool watching, QString sourceID);
    // Whatever the list's filter hides: the user asked for this recording by clicking its notification.
    void openRecordingNotification(const QString &recordingID);

private:
    // The load as a step of a flow whose task can be cancelled: its list is dropped once that task is.
    QCoro::Task<> loadRememberedRecordingSources(bool selectSingleRecording, std::stop_token task,
                                                 QHash<QString, QList<MeetingRecording>> alreadyParsed);
    QCoro::Task<> importFolder(QString folderPath, quint64 generation, std::stop_token task);
    // Whether applying a reload may show the sidebar and say what the list holds on the status line. The watch
    // loop's reloads may not: they come every few seconds, and the user's hidden sidebar or a run's progress
    // line would not stay as they are.
    enum class ListFeedback { shown, noticeOnly };
    // The recordings in list order, with their statuses already prepared by a reload (none: worked out here).
    void applyRememberedRecordings(ListedRecordings listed, bool selectSingleRecording,
                                   const std::optional<PreparedRecordingStatuses> &prepared,
                                   ListFeedback feedback = ListFeedback::shown);

    Collaborators m_collaborators;
    Controllers m_controllers;
    // A job holds a copy of its task's stop source: cancelling the task asks the job to stop, and the job drops
    // its result when it resumes.
    std::optional<std::stop_source> m_importTask;
    std::optional<QString> m_pendingNotificationRecordingID;
};
