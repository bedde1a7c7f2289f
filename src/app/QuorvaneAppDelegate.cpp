#include "app/QuorvaneAppDelegate.h"

#include "services/RecordingNotificationService.h"
#include "views/frame/WatchedRecordingNotificationRouter.h"

QuorvaneAppDelegate::QuorvaneAppDelegate(RecordingNotificationService &notifications,
                                         WatchedRecordingNotificationRouter &router,
                                         std::function<void()> activateApplication, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_activateApplication(std::move(activateApplication))
{
    connect(&notifications, &RecordingNotificationService::openWatchedRecording, this,
            &QuorvaneAppDelegate::openClickedRecording);
}

void QuorvaneAppDelegate::openClickedRecording(const QString &recordingID)
{
    // The service reports only clicks on notifications it posted, each with the identifier it posted: a click
    // that carries no recording never reaches here.
    m_activateApplication();
    // The slot serves a window that has not appeared yet; an open window takes the post and empties the slot.
    m_router.setPendingRecordingID(recordingID);
    m_router.post(recordingID);
}
