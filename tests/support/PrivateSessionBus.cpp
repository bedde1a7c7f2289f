/*
 * Starts a dbus-daemon as a child process and reads its address from its standard output;
 * connections are then opened to that address by name. An empty address means that the start
 * failed.
 */
#include "PrivateSessionBus.h"

#include "EventLoopWaiting.h"

#include <QDBusMessage>

PrivateSessionBus::PrivateSessionBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // Output can arrive in parts, so this reads on until a whole line is there, or five seconds
    // pass without data, or the daemon ends.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Qt keeps named connections in a process-wide table, so they are dropped by name, before
    // their daemon goes away.
    for (const QString &name : std::as_const(m_connectionNames))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateSessionBus::connect(const QString &connectionName) const
{
    m_connectionNames.append(connectionName);
    return QDBusConnection::connectToBus(m_address, connectionName);
}

bool PrivateSessionBus::waitForDeliveries(const QDBusConnection &sender, const QDBusConnection &receiver,
                                          int timeoutMilliseconds)
{
    // Every peer answers a ping by itself, whatever objects it serves.
    const QDBusMessage ping = QDBusMessage::createMethodCall(receiver.baseService(), QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.DBus.Peer"),
                                                             QStringLiteral("Ping"));
    // A blocking call runs no event loop, so messages that arrived meanwhile are handled only in
    // the second wait.
    return sender.call(ping, QDBus::Block, timeoutMilliseconds).type() == QDBusMessage::ReplyMessage
        && waitForQueuedEvents(timeoutMilliseconds);
}
