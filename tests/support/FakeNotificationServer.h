#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification server for tests: owns org.freedesktop.Notifications on its connection, records every
// Notify call, and can refuse calls or report a click the way a desktop's server does.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        uint replacesID = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    explicit FakeNotificationServer(QDBusConnection connection);
    // Whether the name and the object could be taken on the bus.
    bool isRegistered() const { return m_registered; }

    QStringList capabilityList = {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
    // When set, every call fails with this D-Bus error name.
    QString failWith;
    QList<Call> calls;

    // The click on a notification, as the server announces it; `sender` sends it instead when given, as
    // another program on the bus could.
    void emitActionInvoked(uint notificationID, const QString &actionKey) const;
    static void emitActionInvokedFrom(const QDBusConnection &sender, uint notificationID, const QString &actionKey);

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString &appName, uint replacesID, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);

private:
    bool refuse();

    QDBusConnection m_connection;
    bool m_registered = false;
    uint m_lastID = 0;
};
