/*
 * Talks to the notification server over D-Bus in coroutines that suspend until the reply arrives,
 * and reports clicks as a Qt signal. `notify` records the id the server returns in `m_postedIDs`;
 * the click slot passes on only ids found there, and the close slot drops them. An error reply
 * comes back as the call's failure.
 */
#include "platform/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

#include <qcoro/qcorodbuspendingreply.h>

const QString DesktopNotifications::serviceName = QStringLiteral("org.freedesktop.Notifications");

namespace {
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString defaultActionKey = QStringLiteral("default");

Error busError(const QDBusError &error)
{
    // An error may arrive without text; its D-Bus name then serves as the message.
    return Error::failure(error.message().isEmpty() ? error.name() : error.message());
}
} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // Naming the service, not leaving it empty, makes the bus deliver these signals only from the name's
    // current owner.
    m_bus.connect(serviceName, objectPath, serviceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(serviceName, objectPath, serviceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

QCoro::Task<Result<QStringList>> DesktopNotifications::capabilities()
{
    const auto call = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName,
                                                     QStringLiteral("GetCapabilities"));
    // This object may be destroyed while the coroutine is suspended. The guarded pointer is then
    // null, and the call ends as cancelled before any member is touched.
    const QPointer self(this);
    const QDBusPendingReply<QStringList> reply = co_await QDBusPendingReply<QStringList>(m_bus.asyncCall(call));
    if (!self)
        co_return std::unexpected(Error::cancelled());
    if (reply.isError())
        co_return std::unexpected(busError(reply.error()));
    co_return reply.value();
}

QCoro::Task<Result<uint>> DesktopNotifications::notify(Notification notification)
{
    QVariantMap hints;
    if (!notification.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), notification.desktopEntry);
    if (!notification.soundName.isEmpty())
        hints.insert(QStringLiteral("sound-name"), notification.soundName);

    auto call = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, QStringLiteral("Notify"));
    // The streamed C++ types make up the call's D-Bus signature, susssasa{sv}i, so `replacesID`
    // must stay unsigned and -1 an int. Actions go as pairs of key and label; -1 leaves the expiry
    // to the server.
    call << QCoreApplication::applicationName() << notification.replacesID << QString() << notification.summary << notification.body
         << QStringList{defaultActionKey, QString()} << hints << -1;
    const QPointer self(this);
    const QDBusPendingReply<uint> reply = co_await QDBusPendingReply<uint>(m_bus.asyncCall(call));
    if (!self)
        co_return std::unexpected(Error::cancelled());
    if (reply.isError())
        co_return std::unexpected(busError(reply.error()));
    m_postedIDs.insert(reply.value());
    co_return reply.value();
}

void DesktopNotifications::onActionInvoked(uint notificationID, const QString &actionKey)
{
    // The server's signals can also concern other applications' notifications, hence the test of
    // the id.
    if (actionKey == defaultActionKey && m_postedIDs.contains(notificationID))
        emit activated(notificationID);
}

void DesktopNotifications::onNotificationClosed(uint notificationID, uint)
{
    // A click signal that arrives after this with the same id is ignored.
    m_postedIDs.remove(notificationID);
}
