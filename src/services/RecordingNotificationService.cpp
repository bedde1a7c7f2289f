#include "RecordingNotificationService.h"

#include <QPointer>

const QString RecordingNotificationService::title = QStringLiteral("New recording ready");
const QString RecordingNotificationService::body = QStringLiteral("A stable recording was added to your Quorvane inbox.");
const QString RecordingNotificationService::desktopEntry = QStringLiteral("quorvane");
// The sound theme's name for a new message, the closest to the desktop's default notification sound.
const QString RecordingNotificationService::defaultSoundName = QStringLiteral("message-new-instant");

RecordingNotificationService::RecordingNotificationService(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_notifications(std::move(bus))
{
    connect(&m_notifications, &DesktopNotifications::activated, this, [this](uint notificationID) {
        if (const auto posted = m_posted.constFind(notificationID); posted != m_posted.constEnd())
            emit openWatchedRecording(posted->recordingID);
    });
}

QString RecordingNotificationService::requestIdentifier(const QString &recordingID)
{
    return QStringLiteral("watched-recording-") + recordingID;
}

QCoro::Task<Result<bool>> RecordingNotificationService::requestAuthorization()
{
    const auto capabilities = co_await m_notifications.capabilities();
    if (!capabilities)
        co_return std::unexpected(capabilities.error());
    co_return true;
}

QCoro::Task<VoidResult> RecordingNotificationService::notifyNewRecording(MeetingRecording recording,
                                                                         QString sourceRootPath)
{
    const QPointer self(this);
    const auto capabilities = co_await m_notifications.capabilities();
    if (!self)
        co_return std::unexpected(Error::cancelled());
    if (!capabilities)
        co_return std::unexpected(capabilities.error());

    const QString identifier = requestIdentifier(recording.recordingID());
    DesktopNotifications::Notification notification{
        .summary = title,
        .body = body,
        .desktopEntry = desktopEntry,
        .soundName = capabilities->contains(QStringLiteral("sound")) ? defaultSoundName : QString(),
        .replacesID = m_serverIDs.value(identifier),
    };
    const auto posted = co_await m_notifications.notify(std::move(notification));
    if (!self)
        co_return std::unexpected(Error::cancelled());
    if (!posted)
        co_return std::unexpected(posted.error());
    m_serverIDs.insert(identifier, *posted);
    m_posted.insert(*posted, {recording.recordingID(), std::move(sourceRootPath)});
    co_return VoidResult{};
}
