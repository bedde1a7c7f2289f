#pragma once

#include <QObject>
#include <QString>

#include <functional>

class RecordingNotificationService;
class WatchedRecordingNotificationRouter;

// Turns a click on one of our new-recording notifications into the application coming to the front and the
// clicked recording being opened, whether or not the main window has appeared yet.
class QuorvaneAppDelegate final : public QObject {
    Q_OBJECT

public:
    // `activateApplication` brings the application to the front.
    QuorvaneAppDelegate(RecordingNotificationService &notifications, WatchedRecordingNotificationRouter &router,
                        std::function<void()> activateApplication, QObject *parent = nullptr);

private:
    void openClickedRecording(const QString &recordingID);

    WatchedRecordingNotificationRouter &m_router;
    std::function<void()> m_activateApplication;
};
