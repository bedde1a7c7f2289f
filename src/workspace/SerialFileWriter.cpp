#include "workspace/SerialFileWriter.h"

#include <QMutexLocker>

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
    // After the running one, on the same thread.
    if (m_waiting)
        m_thread.start([write = std::move(*m_waiting)] { (void)write(); });
    m_thread.waitForDone();
    // A worker waiting for these writes goes on: they are over.
    for (QPromise<void> &promise : m_whenWritten)
        promise.finish();
}

void SerialFileWriter::schedule(Write write)
{
    m_waiting = std::move(write);
    if (!m_due && !m_coalescing.isActive())
        m_coalescing.start();
}

void SerialFileWriter::flush()
{
    m_coalescing.stop();
    m_due = m_waiting.has_value();
    startWaiting();
}

void SerialFileWriter::startWaiting()
{
    // Writes never overlap, so they reach the disk in the order they were asked for.
    if (!m_due || !m_waiting || m_runningNumber != m_finishedNumber)
        return;
    m_due = false;
    ++m_runningNumber;
    m_thread.start([this, write = std::move(*m_waiting)] {
        Finish finish = write();
        {
            const QMutexLocker locker(&m_outcomeMutex);
            m_outcome = std::move(finish);
        }
        QMetaObject::invokeMethod(this, &SerialFileWriter::finishRunning, Qt::QueuedConnection);
    });
    m_waiting.reset();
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
    // A write asked for while this one ran waits its own coalescing time, unless it is due already.
    if (m_waiting && !m_due && !m_coalescing.isActive())
        m_coalescing.start();
    startWaiting();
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
    if (m_waiting || m_runningNumber != m_finishedNumber)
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
        m_due = m_waiting.has_value();
        startWaiting();
    }
    finishWhenWrittenIfIdle();
}
