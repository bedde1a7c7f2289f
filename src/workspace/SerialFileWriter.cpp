#include "SerialFileWriter.h"

#include <QtConcurrent/QtConcurrentRun>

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
    if (!m_due || !m_waiting || m_running)
        return;
    m_due = false;
    const quint64 number = ++m_runningNumber;
    m_running = QtConcurrent::run(&m_thread, std::move(*m_waiting));
    m_waiting.reset();
    m_running->then(this, [this, number](const Finish &) { finishRunning(number); });
}

void SerialFileWriter::finishRunning(quint64 number)
{
    if (number != m_runningNumber || !m_running)
        return;
    const Finish finish = m_running->result();
    m_running.reset();
    if (finish)
        finish();
    // A write asked for while this one ran waits its own coalescing time, unless it is due already.
    if (m_waiting && !m_due && !m_coalescing.isActive())
        m_coalescing.start();
    startWaiting();
}

void SerialFileWriter::finishAll()
{
    flush();
    while (m_running) {
        m_running->waitForFinished();
        finishRunning(m_runningNumber);
        m_due = m_waiting.has_value();
        startWaiting();
    }
}
