/*
 * Keeps the slot and the signal independent: post stores nothing and setPendingRecordingID emits
 * nothing, so using both roads takes both calls.
 */
#include "views/frame/WatchedRecordingNotificationRouter.h"

#include <utility>

WatchedRecordingNotificationRouter &WatchedRecordingNotificationRouter::shared()
{
    static WatchedRecordingNotificationRouter router;
    return router;
}

void WatchedRecordingNotificationRouter::setPendingRecordingID(const QString &recordingID)
{
    m_pendingRecordingID = recordingID;
}

std::optional<QString> WatchedRecordingNotificationRouter::takePendingRecordingID()
{
    // Exchanging empties the slot as it is read, so a second take gets nothing.
    return std::exchange(m_pendingRecordingID, std::nullopt);
}

void WatchedRecordingNotificationRouter::post(const QString &recordingID)
{
    emit openWatchedRecording(recordingID);
}
