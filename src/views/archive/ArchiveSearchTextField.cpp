#include "views/archive/ArchiveSearchTextField.h"

#include <QKeyEvent>

ArchiveSearchTextField::ArchiveSearchTextField(bool autoFocus, QWidget *parent)
    : QLineEdit(parent)
    , m_autoFocus(autoFocus)
{
    setClearButtonEnabled(false);
}

ArchiveSearchTextField::Request ArchiveSearchTextField::requestFor(const QKeyEvent &event)
{
    // Keys with a modifier other than the keypad's keep their usual meaning (Shift+Up selects, and so on).
    if (event.modifiers() & ~Qt::KeypadModifier)
        return nullptr;
    switch (event.key()) {
    case Qt::Key_Up: return &ArchiveSearchTextField::moveUpRequested;
    case Qt::Key_Down: return &ArchiveSearchTextField::moveDownRequested;
    case Qt::Key_Return:
    case Qt::Key_Enter: return &ArchiveSearchTextField::submitRequested;
    case Qt::Key_Escape: return &ArchiveSearchTextField::clearRequested;
    default: return nullptr;
    }
}

// The four keys are claimed before any shortcut of the window may take them (Escape closing a dialog, a menu
// item on Return), so they always reach the field.
bool ArchiveSearchTextField::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && requestFor(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void ArchiveSearchTextField::keyPressEvent(QKeyEvent *event)
{
    if (const Request request = requestFor(*event)) {
        event->accept();
        emit(this->*request)();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ArchiveSearchTextField::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    takeFocusOnce();
}

// Asked once in the field's life; a window that does not give the focus is asked again the next time the
// field appears.
void ArchiveSearchTextField::takeFocusOnce()
{
    if (!m_autoFocus || m_didAutoFocus || !window()->isVisible())
        return;
    setFocus(Qt::OtherFocusReason);
    m_didAutoFocus = window()->focusWidget() == this;
}
