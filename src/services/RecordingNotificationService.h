#pragma once

#include "platform/DesktopNotifications.h"
#include "services/RecordingNotificationServing.h"

#include <QHash>
#include <QObject>

// The new-recording notification on the desktop's notification server. A desktop has no separate permission
// to ask for: notifications can be shown exactly when the server answers. A click on one of ours is passed
// on as the clicked recording's identifier.
class RecordingNotificationService final : public QObject, public RecordingNotificationServing {
    Q_OBJECT

public:
    explicit RecordingNotificationService(QDBusConnection bus = QDBusConnection::sessionBus(),
                                          QObject *parent = nullptr);

    QCoro::Task<Result<bool>> requestAuthorization() override;
    QCoro::Task<VoidResult> notifyNewRecording(MeetingRecording recording, QString sourceRootPath) override;
    // Titled "N new recordings"; a click on it opens the first of them.
    QCoro::Task<VoidResult> notifyNewRecordings(QList<MeetingRecording> recordings, QString sourceRootPath) override;

    static const QString title;
    static const QString body;
    static const QString severalBody;
    static const QString desktopEntry;
    static const QString defaultSoundName;

    // "watched-recording-" and the identifier: one notification per recording, a second post replacing it.
    static QString requestIdentifier(const QString &recordingID);

signals:
    void openWatchedRecording(const QString &recordingID);

private:
    struct Posted {
        QString recordingID;
        // Travels with the notification as it does elsewhere; nothing reads it back.
        QString sourceRootPath;
    };

    // Posts one notification that stands for `posted`; a notification with the same request identifier is
    // replaced, and an empty identifier always gives a new one.
    QCoro::Task<VoidResult> post(QString summary, QString body, QString identifier, Posted posted);

    DesktopNotifications m_notifications;
    // The server's ids of our notifications, and the server's id of each request identifier.
    QHash<uint, Posted> m_posted;
    QHash<QString, uint> m_serverIDs;
};
