#include "app/UpdateController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

const QUrl UpdateController::defaultFeedURL(QStringLiteral("https://updates.quorvane.app/linux/latest.json"));

namespace {
// A feed is a few hundred bytes; anything much larger is not our feed.
constexpr qint64 largestFeed = 64 * 1024;

UpdateController::Outcome failure(QString reason)
{
    return {.kind = UpdateController::Outcome::Kind::failed, .version = {}, .page = {}, .failure = std::move(reason)};
}

const QString unreadableFeed = QStringLiteral("The update information could not be read.");
} // namespace

UpdateController::UpdateController(QVersionNumber runningVersion, QUrl feedURL,
                                   std::chrono::milliseconds checkDeadline, QObject *parent)
    : QObject(parent)
    , m_runningVersion(std::move(runningVersion))
    , m_feedURL(std::move(feedURL))
    , m_checkDeadline(checkDeadline)
{
}

void UpdateController::start()
{
    m_canCheckForUpdates.set(true);
}

void UpdateController::checkForUpdates()
{
    if (!m_canCheckForUpdates.get())
        return;
    m_canCheckForUpdates.set(false);
    m_abandonReason.clear();
    QNetworkRequest request(m_feedURL);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    // The network is read no further ahead than a feed can be long, so a server that sends without end
    // costs no memory while the size is checked below.
    reply->setReadBufferSize(2 * largestFeed);
    // A deadline for the whole check, not only for a silent server: one that sends a byte now and then
    // would otherwise keep the check, and the menu item with it, for ever.
    QTimer::singleShot(m_checkDeadline, reply, [this, reply] {
        abandonCheck(reply, QStringLiteral("The update server did not answer in time."));
    });
    const auto refuseOversizedFeed = [this, reply] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > largestFeed || (announced.isValid() && announced.toLongLong() > largestFeed))
            abandonCheck(reply, unreadableFeed);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, refuseOversizedFeed);
    connect(reply, &QNetworkReply::readyRead, this, refuseOversizedFeed);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Outcome result;
        if (!m_abandonReason.isEmpty())
            result = failure(m_abandonReason);
        else if (reply->error() != QNetworkReply::NoError && status == 0)
            result = failure(reply->errorString());
        else if (status < 200 || status > 299)
            result = failure(QStringLiteral("The update server answered with status %1.").arg(status));
        else
            result = outcome(reply->read(largestFeed + 1), m_runningVersion);
        m_canCheckForUpdates.set(true);
        emit checkFinished(result);
    });
}

void UpdateController::abandonCheck(QNetworkReply *reply, const QString &reason)
{
    if (reply->isFinished())
        return;
    m_abandonReason = reason;
    reply->abort();
}

UpdateController::Outcome UpdateController::outcome(const QByteArray &feed, const QVersionNumber &runningVersion)
{
    const QJsonDocument document = QJsonDocument::fromJson(feed);
    const QString versionText = document.object().value(QStringLiteral("version")).toString();
    const QUrl page(document.object().value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    const QVersionNumber version = QVersionNumber::fromString(versionText);
    // Only a web page of our own is offered to open: a feed cannot send the user to a file or a program.
    if (feed.size() > largestFeed || version.isNull() || !page.isValid() || page.scheme() != QLatin1String("https"))
        return failure(unreadableFeed);
    if (version <= runningVersion)
        return {.kind = Outcome::Kind::upToDate, .version = {}, .page = {}, .failure = {}};
    return {.kind = Outcome::Kind::newerVersion, .version = version.toString(), .page = page, .failure = {}};
}
