#pragma once

#include "services/RecordingNotificationServing.h"

#include <QFuture>
#include <QList>
#include <QString>

// Grants or refuses permission as the test says and records every posted notification.
class FakeRecordingNotifications : public RecordingNotificationServing {
public:
    struct Post {
        QString recordingID;
        QString sourceRootPath;
        // How many recordings the notification stands for; the identifier is the first one's.
        qsizetype recordingCount = 1;
    };

    QCoro::Task<Result<bool>> requestAuthorization() override;
    QCoro::Task<VoidResult> notifyNewRecording(MeetingRecording recording, QString sourceRootPath) override;
    QCoro::Task<VoidResult> notifyNewRecordings(QList<MeetingRecording> recordings, QString sourceRootPath) override;

    Result<bool> permission = true;
    // When set, a permission request waits for this answer instead, as a request the desktop is slow to
    // answer does.
    std::optional<QFuture<Result<bool>>> heldPermission;
    // A failure every post reports instead of posting.
    std::optional<Error> postFailure;
    QList<Post> posts;
    int permissionRequests = 0;
};
