#pragma once

#include "models/Error.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// The desktop's notification server (org.freedesktop.Notifications) on a session bus. Every call is
// asynchronous: the window never waits for the server.
//
// A click reaches us as the server's ActionInvoked signal. Anyone on the bus can send a signal of that name,
// so only the one from the current owner of the server's name counts, and only for a notification this
// object posted.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    struct Notification {
        QString summary;
        QString body;
        // The name of our .desktop file, so the desktop can show our icon and name beside the notification.
        QString desktopEntry;
        // The sound to play where the server plays sounds; empty for none.
        QString soundName;
        // A notification of ours with the same id is replaced instead of stacked; 0 for a new one.
        uint replacesID = 0;
    };

    explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // What the server can do ("actions", "sound", ...); the server's error when it does not answer.
    QCoro::Task<Result<QStringList>> capabilities();
    // Posts with a default action, so a click on the notification itself reports back; the server's id.
    QCoro::Task<Result<uint>> notify(Notification notification);

    static const QString serviceName;

signals:
    // The user clicked one of our notifications.
    void activated(uint notificationID);

private slots:
    void onActionInvoked(uint notificationID, const QString &actionKey);
    void onNotificationClosed(uint notificationID, uint reason);

private:
    QDBusConnection m_bus;
    QSet<uint> m_postedIDs;
};
