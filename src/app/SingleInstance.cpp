#include "app/SingleInstance.h"

#include "platform/ApplicationSupport.h"
#include "platform/NativePath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <climits>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray activateRequest = QByteArrayLiteral("activate\n");
// Sent back once the window was asked to come to the front, by a process whose loop still runs.
const QByteArray activatedAnswer = QByteArrayLiteral("activated\n");
// Nothing we send is longer; a peer that sends more without a line break is not one of us.
constexpr qint64 longestRequest = 64;

bool isSameUser(const QLocalSocket &connection)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    const int descriptor = static_cast<int>(connection.socketDescriptor());
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// The same for every path that leads to the folder, and short whatever the folder's path.
QString socketNameFor(const QString &folder)
{
    const QByteArray given = nativePath(QFileInfo(folder).absoluteFilePath());
    char resolved[PATH_MAX];
    const QByteArray path = ::realpath(given.constData(), resolved) != nullptr ? QByteArray(resolved) : given;
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("quorvane-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest.left(32)));
}

} // namespace

QString SingleInstance::defaultFolder()
{
    return archiveFolder(std::nullopt).value_or(applicationSupportFolder());
}

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_lock(QDir(qtReachableFolder(folder)).filePath(QStringLiteral(".quorvane.lock")))
    , m_socketName(socketNameFor(folder))
{
    // The application runs for hours: only a lock whose process has ended is stale, never an old one.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *connection = m_server.nextPendingConnection())
            serve(connection);
    });
}

bool SingleInstance::claim()
{
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError)
            return false;
        qWarning("Quorvane cannot tell whether it already runs: the lock file %s cannot be made.",
                 qPrintable(QDir::toNativeSeparators(m_lock.fileName())));
        return true;
    }
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!m_server.listen(m_socketName))
        qWarning("Quorvane cannot listen for later launches: %s", qPrintable(m_server.errorString()));
    return true;
}

bool SingleInstance::activateRunningInstance(int timeoutMilliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QLocalSocket connection;
    connection.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    for (;;) {
        connection.connectToServer(m_socketName);
        if (connection.waitForConnected(qMax(0, timeoutMilliseconds - int(elapsed.elapsed()))))
            break;
        if (elapsed.hasExpired(timeoutMilliseconds))
            return false;
        // The running process holds the lock a moment before it listens.
        QThread::msleep(100);
    }
    // Another user's process that took the name first is not the running one.
    if (!isSameUser(connection))
        return false;
    connection.write(activateRequest);
    if (!connection.waitForBytesWritten(qMax(0, timeoutMilliseconds - int(elapsed.elapsed()))))
        return false;
    while (!connection.canReadLine()) {
        if (elapsed.hasExpired(timeoutMilliseconds)
            || !connection.waitForReadyRead(qMax(1, timeoutMilliseconds - int(elapsed.elapsed()))))
            return false;
    }
    return connection.readLine(longestRequest + 1) == activatedAnswer;
}

std::optional<qint64> SingleInstance::runningProcessID() const
{
    qint64 processID = 0;
    if (!m_lock.getLockInfo(&processID, nullptr, nullptr) || processID <= 0)
        return std::nullopt;
    return processID;
}

void SingleInstance::serve(QLocalSocket *connection)
{
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    if (!isSameUser(*connection)) {
        connection->abort();
        connection->deleteLater();
        return;
    }
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
        if (!connection->canReadLine()) {
            if (connection->bytesAvailable() > longestRequest) {
                connection->abort();
                connection->deleteLater();
            }
            return;
        }
        const QByteArray request = connection->readLine(longestRequest + 1);
        if (request == activateRequest) {
            emit activationRequested();
            connection->write(activatedAnswer);
        }
        connection->disconnectFromServer();
    });
}
