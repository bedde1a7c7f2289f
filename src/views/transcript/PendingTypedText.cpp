#include "views/transcript/PendingTypedText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

PendingTypedText::PendingTypedText(QWidget *typingTarget, HandOn handOn)
    : m_typingTarget(typingTarget)
    , m_handOn(std::move(handOn))
{
}

PendingTypedText::~PendingTypedText()
{
    handOn();
}

void PendingTypedText::hold(const QString &text)
{
    if (!m_text) {
        // Watching every event only while something is held: the first that is not a key of this typing hands
        // the text on. The queued call is such an event, behind every key already waiting.
        QCoreApplication::instance()->installEventFilter(this);
        QMetaObject::invokeMethod(this, &PendingTypedText::handOn, Qt::QueuedConnection);
    }
    m_text = text;
}

void PendingTypedText::handOn()
{
    if (!m_text)
        return;
    const QString text = *std::exchange(m_text, std::nullopt);
    QCoreApplication::instance()->removeEventFilter(this);
    m_handOn(text);
}

bool PendingTypedText::isTypingEvent(const QObject *receiver, const QEvent *event) const
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
        break;
    default:
        return false;
    }
    if (!m_typingTarget)
        return false;
    // The window system hands a key to the window first, which passes it on to the widget with the keyboard;
    // a key that widget leaves (a key's release) passes on up through its parents.
    if (receiver == m_typingTarget->window()->windowHandle())
        return true;
    const auto *widget = qobject_cast<const QWidget *>(receiver);
    return widget && (widget == m_typingTarget || widget->isAncestorOf(m_typingTarget));
}

bool PendingTypedText::eventFilter(QObject *watched, QEvent *event)
{
    if (m_text && !isTypingEvent(watched, event))
        handOn();
    return QObject::eventFilter(watched, event);
}
