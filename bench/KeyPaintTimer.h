#pragma once

// Key to paint as a person sees it: each key's time runs from its posting to the first painting of the turn's
// text after it was handled, so that whatever holds the window between the two (a save's outcome, a relayout)
// counts against the key.

#include "TimingSamples.h"
#include "views/transcript/TranscriptBlockTextView.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTimer>

#include <vector>

// Runs the window's events for a while, asleep whenever there are none, as the window runs between a person's
// keys: a loop that polls would count its own spinning as the window's work.
inline void idleFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes when each key is handled and when the turn is next painted after it.
class KeyPaintTimer final : public QObject {
public:
    explicit KeyPaintTimer(TranscriptBlockTextView *text)
        : m_text(text)
    {
        m_clock.start();
        text->installEventFilter(this);
        text->viewport()->installEventFilter(this);
    }

    // Runs the window's events until every key posted so far is painted, or for five seconds at most.
    void waitUntilAllPainted()
    {
        if (allPainted())
            return;
        QEventLoop loop;
        m_waiting = &loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        m_waiting = nullptr;
    }

    // Any thread may post keys.
    void posted(int count)
    {
        const QMutexLocker locker(&m_postedMutex);
        for (int key = 0; key < count; ++key)
            m_postedAt.push_back(m_clock.nsecsElapsed());
    }
    qsizetype postedCount() const
    {
        const QMutexLocker locker(&m_postedMutex);
        return qsizetype(m_postedAt.size());
    }
    bool allPainted() const { return qsizetype(m_painted) == postedCount(); }
    Samples latencies;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_text && event->type() == QEvent::KeyPress)
            ++m_handled;
        if (watched == m_text->viewport() && event->type() == QEvent::Paint) {
            const qint64 now = m_clock.nsecsElapsed();
            const QMutexLocker locker(&m_postedMutex);
            for (; m_painted < m_handled; ++m_painted)
                latencies.milliseconds.push_back(static_cast<double>(now - m_postedAt.at(m_painted)) / 1e6);
            if (m_waiting && m_painted == m_postedAt.size())
                m_waiting->quit();
        }
        return false;
    }

private:
    TranscriptBlockTextView *m_text;
    QElapsedTimer m_clock;
    mutable QMutex m_postedMutex;
    std::vector<qint64> m_postedAt;
    size_t m_handled = 0;
    size_t m_painted = 0;
    QEventLoop *m_waiting = nullptr;
};
