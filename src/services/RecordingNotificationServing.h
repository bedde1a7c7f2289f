#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"

#include <QString>

#include <qcoro/qcorotask.h>

// Tells the user that a watched folder holds a new recording, and asks whether they may be told at all.
// Both operations are asynchronous and pass the system's failure on unchanged.
class RecordingNotificationServing {
public:
    virtual ~RecordingNotificationServing() = default;

    // Whether notifications can be shown.
    virtual QCoro::Task<Result<bool>> requestAuthorization() = 0;
    virtual QCoro::Task<VoidResult> notifyNewRecording(MeetingRecording recording, QString sourceRootPath) = 0;
    // One notification for several recordings that a folder reported at once, in place of one each: a burst
    // of meetings would otherwise bury the desktop in notifications.
    virtual QCoro::Task<VoidResult> notifyNewRecordings(QList<MeetingRecording> recordings, QString sourceRootPath) = 0;
};
