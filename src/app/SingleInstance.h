#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

// One running application per user, so two processes never poll the same folders or write the same files. The
// first launch holds a lock file in the user's private runtime folder and listens on a local socket beside it;
// a later launch finds the lock held, asks the running one to come to the front, and ends.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // The user's runtime folder, which only the user can enter.
    static QString defaultFolder();

    explicit SingleInstance(const QString &folder = defaultFolder(), QObject *parent = nullptr);

    // Makes this process the running one; false when another running process already is. A lock that cannot
    // be made at all (a folder that cannot be written) guards nothing: the launch goes on, so the application
    // can still be used.
    bool claim();

    // Asks the running process to come to the front, trying for a while in case it is still starting up;
    // whether it was reached.
    bool activateRunningInstance(int timeoutMilliseconds = 5000);

signals:
    // A later launch asked this one to come to the front.
    void activationRequested();

private:
    void serve(QLocalSocket *connection);

    QLockFile m_lock;
    QString m_socketPath;
    QLocalServer m_server;
};
