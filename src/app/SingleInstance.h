#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <optional>

// One running application per user and archive, so two processes never poll the same folders or write the same
// files, whichever session started them: a second login, su or a remote session each have a runtime folder of
// their own, or none. The first launch holds a lock file in the archive folder and listens on a socket named
// after that folder; a later launch finds the lock held, asks the running one to come to the front, and ends once
// it answers that it has.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // The user's archive folder, which only the user can enter; made when missing.
    static QString defaultFolder();

    explicit SingleInstance(const QString &folder = defaultFolder(), QObject *parent = nullptr);

    // Makes this process the running one; false when another running process already is. A lock that cannot
    // be made at all (a folder that cannot be written) guards nothing: the launch goes on, so the application
    // can still be used.
    bool claim();

    // Asks the running process to come to the front, waiting for a while in case it is still starting up;
    // whether it answered that it has. A process that has stopped serving its window (stuck as it ended, or
    // stopped) still takes the connection, but never answers.
    bool activateRunningInstance(int timeoutMilliseconds = 10000);

    // The process that holds the lock, as its lock file names it; none when it cannot be told.
    std::optional<qint64> runningProcessID() const;

    // Where later launches reach the running one.
    const QString &socketName() const { return m_socketName; }

signals:
    // A later launch asked this one to come to the front.
    void activationRequested();

private:
    void serve(QLocalSocket *connection);

    QLockFile m_lock;
    // In the abstract namespace, which every session of the machine shares and which holds no file that a
    // crash could leave behind; it has no access rights of its own, so each end checks who the other is.
    QString m_socketName;
    QLocalServer m_server;
};
