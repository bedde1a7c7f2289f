#pragma once

#include "workspace/Observed.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <chrono>

class QNetworkReply;

// Asks our release feed whether a newer version than the running one is out. Nothing is checked, downloaded
// or installed on its own: a check runs when the user asks for one, and its outcome is only reported.
//
// The feed is a small JSON document: {"version": "1.2.0", "url": "https://…"}, the newest release and the
// page to get it from.
class UpdateController : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        enum class Kind { upToDate, newerVersion, failed };

        Kind kind = Kind::failed;
        // The newer version and its page; the failure's reason.
        QString version;
        QUrl page;
        QString failure;
    };

    static const QUrl defaultFeedURL;
    // How long a whole check may take, from its start to the feed's last byte.
    static constexpr std::chrono::milliseconds defaultCheckDeadline{30000};

    explicit UpdateController(QVersionNumber runningVersion, QUrl feedURL = defaultFeedURL,
                              std::chrono::milliseconds checkDeadline = defaultCheckDeadline, QObject *parent = nullptr);

    // Makes checks possible; the application calls it once at launch.
    void start();
    // False before the start and while a check runs.
    bool canCheckForUpdates() const { return m_canCheckForUpdates.get(); }
    void checkForUpdates();

    // What a feed document says against the running version.
    static Outcome outcome(const QByteArray &feed, const QVersionNumber &runningVersion);

signals:
    void canCheckForUpdatesChanged();
    void checkFinished(const UpdateController::Outcome &outcome);

private:
    void abandonCheck(QNetworkReply *reply, const QString &reason);

    QVersionNumber m_runningVersion;
    QUrl m_feedURL;
    std::chrono::milliseconds m_checkDeadline;
    // Why the running check was ended before its reply did; empty while it runs its course.
    QString m_abandonReason;
    QNetworkAccessManager m_network;
    Observed<UpdateController, bool> m_canCheckForUpdates{this, &UpdateController::canCheckForUpdatesChanged};
};
