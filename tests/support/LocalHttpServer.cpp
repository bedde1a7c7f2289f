/*
 * Serves prepared HTTP responses from a thread that owns the listening socket, its connections and
 * their event loop. A connection gathers bytes until the request head is complete, looks its
 * target up in m_responses and hands the response to a ResponseWriter, which feeds the socket as
 * the client drains it and reports when all is written. The responses, requests, count, port and
 * loop pointer are shared with the callers' threads under m_lock; the sockets are touched only on
 * the server's thread.
 */
#include "LocalHttpServer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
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

// Sends one response on the server's thread as the client takes it in, so that no more than a chunk of it is
// held at a time, however long its body is.
class ResponseWriter : public QObject {
public:
    // The socket is the parent, so the writer and its timer are deleted along with it and need no
    // other owner.
    ResponseWriter(QTcpSocket *socket, HttpResponse response, std::function<void()> onWritten)
        : QObject(socket)
        , m_socket(socket)
        , m_response(std::move(response))
        , m_onWritten(std::move(onWritten))
    {
    }

    void start()
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_response.status) + ' ' + reasonPhrase(m_response.status) + "\r\n";
        // With no length to announce, the header is left out and the body ends where the
        // connection closes.
        if (const std::optional<qint64> length = announcedLength())
            head += "Content-Length: " + QByteArray::number(*length) + "\r\n";
        head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
        for (const auto &[name, value] : m_response.headers)
            head += name + ": " + value + "\r\n";
        m_socket->write(head + "\r\n");
        connect(m_socket, &QTcpSocket::bytesWritten, this, &ResponseWriter::sendMore);
        if (m_response.trickleIntervalMs > 0) {
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, timer] {
                if (allQueued())
                    timer->stop();
                else
                    m_socket->write(nextBytes(1));
            });
            timer->start(m_response.trickleIntervalMs);
        }
        sendMore();
    }

private:
    static constexpr qint64 chunkSize = 256 * 1024;

    // The bytes that will really be sent, or none for a body without end: a body of 10 with a
    // continuation of 5 gives 15.
    std::optional<qint64> totalLength() const
    {
        if (!m_response.continuation)
            return std::nullopt;
        return m_response.body.size() + *m_response.continuation;
    }

    // Affects the header only, as sending stops by totalLength(): a body of 10 announced as 100
    // still ends after 10 bytes.
    std::optional<qint64> announcedLength() const
    {
        return m_response.announcedLength ? m_response.announcedLength : totalLength();
    }

    bool allQueued() const { return totalLength() && m_queued >= *totalLength(); }

    // Takes bytes from the body at m_queued and fills up with spaces once it runs out. With a body
    // of 10, a continuation of 5 and 12 asked for, the first call gives 10 body bytes and 2
    // spaces, the next is cut to the 3 spaces left. The filler is one chunk long, so `most` must
    // not exceed chunkSize.
    QByteArray nextBytes(qint64 most)
    {
        if (const std::optional<qint64> total = totalLength())
            most = std::min(most, *total - m_queued);
        QByteArray bytes = m_response.body.mid(m_queued, most);
        if (bytes.size() < most) {
            static const QByteArray filler(chunkSize, ' ');
            bytes += filler.left(most - bytes.size());
        }
        m_queued += bytes.size();
        return bytes;
    }

    // Runs at the start and after each bytesWritten signal, so the client's pace drives the
    // sending. For a trickled body the timer queues the bytes, and this only notices the end.
    void sendMore()
    {
        if (m_response.trickleIntervalMs == 0) {
            // Topping up only below one chunk keeps the socket's buffer under two. The state check
            // ends the loop when the client has gone, as failed writes would no longer fill the
            // buffer.
            while (!allQueued() && m_socket->bytesToWrite() < chunkSize && m_socket->state() == QAbstractSocket::ConnectedState)
                m_socket->write(nextBytes(chunkSize));
        }
        // Finishes once, when everything is queued and the socket's buffer is empty. A body
        // without end does not get past here, so it is never counted as written.
        if (m_written || !allQueued() || m_socket->bytesToWrite() > 0)
            return;
        m_written = true;
        m_onWritten();
        if (!m_response.stall)
            m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    HttpResponse m_response;
    std::function<void()> m_onWritten;
    qint64 m_queued = 0;
    bool m_written = false;
};

} // namespace

HttpResponse HttpResponse::withStatus(int status, QByteArray body)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// Adds the header only and keeps the status, so a redirect starts from a response such as
// withStatus(302).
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

HttpResponse HttpResponse::continuingFor(std::optional<qint64> length) const
{
    HttpResponse response = *this;
    response.continuation = length;
    return response;
}

HttpResponse HttpResponse::trickling(int intervalMs) const
{
    HttpResponse response = *this;
    response.trickleIntervalMs = intervalMs;
    return response;
}

// Returns only after the thread has stored m_port and m_loop, which url() and the destructor need.
// The wait also keeps `ready`, captured by reference, alive until the thread has set it.
LocalHttpServer::LocalHttpServer()
{
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    m_thread = std::thread([this, &ready] {
        QEventLoop loop;
        QTcpServer server;
        // Port 0 lets the system pick a free port, so servers running side by side do not collide.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &loop, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // The head may arrive in several pieces, so these outlive a single readyRead call;
                // the handler holds them for as long as the connection is there.
                auto received = std::make_shared<QByteArray>();
                auto answered = std::make_shared<bool>(false);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received, answered] {
                    received->append(socket->readAll());
                    // One request per connection: every response closes it.
                    if (*answered || !received->contains("\r\n\r\n"))
                        return;
                    *answered = true;
                    // The second word of the request line: "GET /a?b=1 HTTP/1.1" gives "/a?b=1",
                    // the key that respond() stores under.
                    const QByteArray target = received->left(received->indexOf("\r\n")).split(' ').value(1);
                    HttpResponse response = HttpResponse::withStatus(404, "Not found");
                    {
                        // The response is copied out under the lock, so a later respond() does not
                        // change one being sent.
                        const std::lock_guard lock(m_lock);
                        m_requests.append(target);
                        if (const auto found = m_responses.find(target); found != m_responses.end())
                            response = found->second;
                    }
                    auto *writer = new ResponseWriter(socket, std::move(response), [this] {
                        const std::lock_guard lock(m_lock);
                        ++m_responsesWritten;
                    });
                    writer->start();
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
        // Queued, not called directly: the constructor may return before exec() has begun, and a
        // quit before that would be lost. As an event it waits until the loop runs.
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

// Counts from the server's start, not from this call, so a second wait must ask for the running
// total. A timeout of 0 returns false without looking at the count.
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
