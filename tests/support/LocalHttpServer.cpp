#include "LocalHttpServer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <QElapsedTimer>
#include <QThread>

#include <future>
#include <memory>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

HttpResponse HttpResponse::withStatus(int status, QByteArray body)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

HttpResponse HttpResponse::redirectingTo(const QByteArray &location) const
{
    HttpResponse response = *this;
    response.headers.append({"Location", location});
    return response;
}

HttpResponse HttpResponse::announcing(qint64 length) const
{
    HttpResponse response = *this;
    response.announcedLength = length;
    return response;
}

HttpResponse HttpResponse::stalling() const
{
    HttpResponse response = *this;
    response.stall = true;
    return response;
}

LocalHttpServer::LocalHttpServer()
{
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    m_thread = std::thread([this, &ready] {
        QEventLoop loop;
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &loop, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto received = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    received->append(socket->readAll());
                    if (!received->contains("\r\n\r\n"))
                        return;
                    const QByteArray target = received->left(received->indexOf("\r\n")).split(' ').value(1);
                    received->clear();
                    HttpResponse response = HttpResponse::withStatus(404, "Not found");
                    {
                        const std::lock_guard lock(m_lock);
                        m_requests.append(target);
                        if (const auto found = m_responses.find(target); found != m_responses.end())
                            response = found->second;
                    }
                    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                                      reasonPhrase(response.status) + "\r\n";
                    head += "Content-Length: " +
                            QByteArray::number(response.announcedLength.value_or(response.body.size())) + "\r\n";
                    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
                    for (const auto &[name, value] : response.headers)
                        head += name + ": " + value + "\r\n";
                    socket->write(head + "\r\n" + response.body);
                    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
                    }
                    {
                        const std::lock_guard lock(m_lock);
                        ++m_responsesWritten;
                    }
                    if (!response.stall)
                        socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        {
            const std::lock_guard lock(m_lock);
            m_port = server.serverPort();
            m_loop = &loop;
        }
        ready.set_value();
        loop.exec();
    });
    started.wait();
}

LocalHttpServer::~LocalHttpServer()
{
    {
        const std::lock_guard lock(m_lock);
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    m_thread.join();
}

QUrl LocalHttpServer::url(const QByteArray &target) const
{
    const std::lock_guard lock(m_lock);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port) + QString::fromLatin1(target));
}

void LocalHttpServer::respond(const QByteArray &target, HttpResponse response)
{
    const std::lock_guard lock(m_lock);
    m_responses[target] = std::move(response);
}

QList<QByteArray> LocalHttpServer::requestedTargets() const
{
    const std::lock_guard lock(m_lock);
    return m_requests;
}

bool LocalHttpServer::waitForResponsesWritten(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        {
            const std::lock_guard lock(m_lock);
            if (m_responsesWritten >= count)
                return true;
        }
        QThread::msleep(5);
    }
    return false;
}
