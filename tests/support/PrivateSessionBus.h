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
    // Waits until this thread has handled everything `sender` sent `receiver` so far (calls, answers,
    // signals): the bus keeps one peer's messages to another in order, so once the receiver has answered a
    // ping sent after them they are in, and a marker queued behind them on this thread runs after them.
    static bool waitForDeliveries(const QDBusConnection &sender, const QDBusConnection &receiver,
                                  int timeoutMilliseconds = 5000);

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connectionNames;
};
