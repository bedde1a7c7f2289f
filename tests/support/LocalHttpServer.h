#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <map>
#include <mutex>
#include <optional>
#include <thread>

class QEventLoop;

// What the server answers to one request target.
struct HttpResponse {
    static HttpResponse withStatus(int status, QByteArray body = {});
    static HttpResponse ok(QByteArray body) { return withStatus(200, std::move(body)); }
    HttpResponse redirectingTo(const QByteArray &location) const;
    HttpResponse announcing(qint64 length) const;
    HttpResponse stalling() const;
    // The body followed by `length` more bytes made while they are sent, so that a test can send more than it
    // could hold; with no length the body never ends and no Content-Length is sent.
    HttpResponse continuingFor(std::optional<qint64> length) const;
    // The body sent one byte at a time, a byte every `intervalMs`, as a server that answers slowly.
    HttpResponse trickling(int intervalMs) const;

    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The Content-Length sent; the body's own size when none is given. More than the body is a body that
    // breaks off: the connection is closed after the bytes there are.
    std::optional<qint64> announcedLength;
    // Keep the connection open after the body instead of closing it, as a slow server does mid-transfer.
    bool stall = false;
    // Bytes sent after the body, made on the way; none means without end.
    std::optional<qint64> continuation = 0;
    // Milliseconds between bytes of the body; 0 sends it as fast as the client takes it.
    int trickleIntervalMs = 0;
};

// A small HTTP/1.1 server on 127.0.0.1 with a thread and an event loop of its own, for download tests.
// Every target it was not told about gets a 404.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    // The address of the path (and query) on this server.
    QUrl url(const QByteArray &target = "/") const;

    // `target` is the path with its query, as the request line names it.
    void respond(const QByteArray &target, HttpResponse response);

    // The request targets received so far, in order.
    QList<QByteArray> requestedTargets() const;

    // Waits up to `timeoutMs` until this many responses have been written out in full (a stalling one once
    // its bytes are sent); true when they have.
    bool waitForResponsesWritten(int count, int timeoutMs = 10000) const;

private:
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::map<QByteArray, HttpResponse> m_responses;
    QList<QByteArray> m_requests;
    int m_responsesWritten = 0;
    QEventLoop *m_loop = nullptr;
    quint16 m_port = 0;
};
