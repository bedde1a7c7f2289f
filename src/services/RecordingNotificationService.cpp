/*
 * Shows desktop notifications for new recordings and turns a click on one back into the
 * recording's identifier. Both notify methods pick the texts and a request identifier, then hand
 * over to post, which asks the server for its capabilities, sends the notification and files the
 * id it gets back. That id leads two ways: m_posted finds the recording a click opens, and
 * m_serverIDs finds the notification a later post for the same recording replaces.
 */
#include "services/RecordingNotificationService.h"

#include <QPointer>

const QString RecordingNotificationService::title = QStringLiteral("New recording ready");
const QString RecordingNotificationService::body = QStringLiteral("A stable recording was added to your Quorvane inbox.");
const QString RecordingNotificationService::severalBody =
    QStringLiteral("%1 stable recordings were added to your Quorvane inbox.");
const QString RecordingNotificationService::desktopEntry = QStringLiteral("quorvane");
// The sound theme's name for a new message, the closest to the desktop's default notification sound.
const QString RecordingNotificationService::defaultSoundName = QStringLiteral("message-new-instant");

RecordingNotificationService::RecordingNotificationService(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_notifications(std::move(bus))
{
    // An id that post has not filed in m_posted is ignored, so only notifications posted through
    // this object open a recording.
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
    // The answer itself is not looked at: a reply of any content means true, and a failed call
    // comes back as the error, not as false.
    const auto capabilities = co_await m_notifications.capabilities();
    if (!capabilities)
        co_return std::unexpected(capabilities.error());
    co_return true;
}

QCoro::Task<VoidResult> RecordingNotificationService::notifyNewRecording(MeetingRecording recording,
                                                                         QString sourceRootPath)
{
    // This is no coroutine: it returns post's task, and post takes its parameters by value, so
    // they outlive this function.
    const QString recordingID = recording.recordingID();
    return post(title, body, requestIdentifier(recordingID), {recordingID, std::move(sourceRootPath)});
}

QCoro::Task<VoidResult> RecordingNotificationService::notifyNewRecordings(QList<MeetingRecording> recordings,
                                                                          QString sourceRootPath)
{
    if (recordings.size() == 1)
        return notifyNewRecording(recordings.first(), std::move(sourceRootPath));
    const qsizetype count = recordings.size();
    // first() must not be called on an empty list, hence the check.
    const QString firstID = recordings.isEmpty() ? QString() : recordings.first().recordingID();
    return post(QStringLiteral("%1 new recordings").arg(count), severalBody.arg(count), QString(),
                {firstID, std::move(sourceRootPath)});
}

QCoro::Task<VoidResult> RecordingNotificationService::post(QString summary, QString body, QString identifier,
                                                           Posted posted)
{
    // The service can be destroyed while the coroutine is suspended. The QPointer then becomes
    // null, so it is tested after each wait before a member is touched.
    const QPointer self(this);
    const auto capabilities = co_await m_notifications.capabilities();
    if (!self)
        co_return std::unexpected(Error::cancelled());
    if (!capabilities)
        co_return std::unexpected(capabilities.error());

    // An id of 0 asks for a new notification, and value() also gives 0 for an identifier not yet
    // stored. If the first post of a recording returned 7, the second sends 7 and takes its place.
    DesktopNotifications::Notification notification{
        .summary = std::move(summary),
        .body = std::move(body),
        .desktopEntry = desktopEntry,
        .soundName = capabilities->contains(QStringLiteral("sound")) ? defaultSoundName : QString(),
        .replacesID = identifier.isEmpty() ? 0 : m_serverIDs.value(identifier),
    };
    const auto serverID = co_await m_notifications.notify(std::move(notification));
    if (!self)
        co_return std::unexpected(Error::cancelled());
    if (!serverID)
        co_return std::unexpected(serverID.error());
    if (!identifier.isEmpty())
        m_serverIDs.insert(identifier, *serverID);
    m_posted.insert(*serverID, std::move(posted));
    co_return VoidResult{};
}
