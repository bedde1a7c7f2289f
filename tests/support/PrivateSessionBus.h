#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A D-Bus daemon of the test's own, so nothing reaches the desktop session's bus. Each connection made from it
// is a separate peer on that bus, as separate programs would be.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString &address() const { return m_address; }
    // A new peer on the bus under a connection name of the caller's choice.
    QDBusConnection connect(const QString &connectionName) const;

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connectionNames;
};
