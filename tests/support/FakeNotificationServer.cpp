/*
 * Answers notification calls on a D-Bus connection and sends the signal of a click. Both slots ask
 * refuse() first, so while failWith is set a call gets an error reply and is not recorded.
 */
#include "FakeNotificationServer.h"

#include <QDBusMessage>

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

FakeNotificationServer::FakeNotificationServer(QDBusConnection connection)
    : m_connection(std::move(connection))
{
    // The object comes before the name, so a client that sees the name owned can already reach the
    // object. If the object cannot be registered, the name is not asked for.
    m_registered = m_connection.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)
        && m_connection.registerService(serviceName);
}

void FakeNotificationServer::emitActionInvoked(uint notificationID, const QString &actionKey) const
{
    emitActionInvokedFrom(m_connection, notificationID, actionKey);
}

void FakeNotificationServer::emitActionInvokedFrom(const QDBusConnection &sender, uint notificationID,
                                                   const QString &actionKey)
{
    auto signal = QDBusMessage::createSignal(objectPath, serviceName, QStringLiteral("ActionInvoked"));
    signal << notificationID << actionKey;
    sender.send(signal);
}

bool FakeNotificationServer::refuse()
{
    if (failWith.isEmpty())
        return false;
    // Once an error reply is sent, Qt ignores what the slot returns, so the callers' empty list
    // and 0 do not reach the client.
    sendErrorReply(failWith, QStringLiteral("The notification server refused the call."));
    return true;
}

QStringList FakeNotificationServer::GetCapabilities()
{
    if (refuse())
        return {};
    return capabilityList;
}

uint FakeNotificationServer::Notify(const QString &appName, uint replacesID, const QString &appIcon,
                                    const QString &summary, const QString &body, const QStringList &actions,
                                    const QVariantMap &hints, int expireTimeout)
{
    if (refuse())
        return 0;
    calls.append({appName, replacesID, appIcon, summary, body, actions, hints, expireTimeout});
    // New notifications count up from 1, and a replacement keeps the ID it names: two new calls
    // give 1 and 2, then replacing 1 gives 1 again.
    return replacesID != 0 ? replacesID : ++m_lastID;
}
