#include "workspace/SerialFileWriter.h"

#include <QMutexLocker>

#include <utility>

SerialFileWriter::SerialFileWriter(std::chrono::milliseconds coalescing, QObject *parent)
    : QObject(parent)
{
    m_thread.setMaxThreadCount(1);
    // A writer that waits for the next keystroke keeps its thread rather than starting one per write.
    m_thread.setExpiryTimeout(-1);
    m_coalescing.setSingleShot(true);
    m_coalescing.setInterval(coalescing);
    connect(&m_coalescing, &QTimer::timeout, this, &SerialFileWriter::flush);
}

SerialFileWriter::~SerialFileWriter()
{
    // After the running one, on the same thread and in their order.
    if (!m_waiting.empty()) {
        m_thread.start([waiting = std::exchange(m_waiting, {})] {
            for (const Waiting &write : waiting)
                (void)write.write();
        });
    }
    m_thread.waitForDone();
    // A worker waiting for these writes goes on: they are over.
    for (QPromise<void> &promise : m_whenWritten)
        promise.finish();
}

void SerialFileWriter::schedule(const QString &file, SerialFileWrite write)
{
    if (!m_waiting.empty() && !m_waiting.back().replaceableFile.isEmpty() && m_waiting.back().replaceableFile == file)
        m_waiting.back().write = std::move(write);
    else
        m_waiting.push_back({.write = std::move(write), .replaceableFile = file});
    if (!m_waiting.back().due && !m_coalescing.isActive())
        m_coalescing.start();
}

void SerialFileWriter::scheduleKept(SerialFileWrite write)
{
    m_waiting.push_back({.write = std::move(write), .replaceableFile = QString()});
    flush();
}

void SerialFileWriter::flush()
{
    m_coalescing.stop();
    for (Waiting &waiting : m_waiting)
        waiting.due = true;
    startNext();
}

void SerialFileWriter::startNext()
{
    // Writes never overlap, so they reach the disk in the order they were asked for.
    if (m_waiting.empty() || !m_waiting.front().due || m_runningNumber != m_finishedNumber)
        return;
    ++m_runningNumber;
    m_thread.start([this, write = std::move(m_waiting.front().write)] {
        Finish finish = write();
        {
            const QMutexLocker locker(&m_outcomeMutex);
            m_outcome = std::move(finish);
        }
        QMetaObject::invokeMethod(this, &SerialFileWriter::finishRunning, Qt::QueuedConnection);
    });
    m_waiting.pop_front();
}

void SerialFileWriter::finishRunning()
{
    std::optional<Finish> finish;
    {
        const QMutexLocker locker(&m_outcomeMutex);
        finish.swap(m_outcome);
    }
    if (!finish)
        return;
    m_finishedNumber = m_runningNumber;
    if (*finish)
        (*finish)();
    startNext();
    finishWhenWrittenIfIdle();
}

QFuture<void> SerialFileWriter::whenWritten()
{
    flush();
    QPromise<void> &promise = m_whenWritten.emplace_back();
    promise.start();
    QFuture<void> future = promise.future();
    finishWhenWrittenIfIdle();
    return future;
}

void SerialFileWriter::finishWhenWrittenIfIdle()
{
    if (!m_waiting.empty() || m_runningNumber != m_finishedNumber)
        return;
    for (QPromise<void> &promise : m_whenWritten)
        promise.finish();
    m_whenWritten.clear();
}

void SerialFileWriter::finishAll()
{
    flush();
    while (m_runningNumber != m_finishedNumber) {
        // The pool runs one write at a time and this thread starts the next, so this waits for the running one.
        m_thread.waitForDone();
        finishRunning();
        // What an outcome asked to write is written too.
        flush();
    }
    finishWhenWrittenIfIdle();
}
