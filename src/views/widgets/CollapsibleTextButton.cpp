/*
 * Switches a push button between its usual look and its icon alone. The flag never touches the
 * button's text: shownOption clears the text in a copy of the style option, and both the size hint
 * and the painting use that copy, so they agree.
 */
#include "views/widgets/CollapsibleTextButton.h"

#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

CollapsibleTextButton::CollapsibleTextButton(const QIcon &icon, const QString &text, QWidget *parent)
    : QPushButton(icon, text, parent)
{
}

void CollapsibleTextButton::setTextCollapsed(bool collapsed)
{
    if (m_textCollapsed == collapsed)
        return;
    m_textCollapsed = collapsed;
    // The layout must ask for the size again, and the button must repaint even if its size stays
    // the same.
    updateGeometry();
    update();
}

QStyleOptionButton CollapsibleTextButton::shownOption() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    if (m_textCollapsed)
        option.text.clear();
    return option;
}

QSize CollapsibleTextButton::sizeHint() const
{
    if (!m_textCollapsed)
        return QPushButton::sizeHint();
    const QStyleOptionButton option = shownOption();
    const QSize contents = option.iconSize;
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

// Equal to the hint, so a layout does not squeeze the button below what it draws.
QSize CollapsibleTextButton::minimumSizeHint() const
{
    return sizeHint();
}

void CollapsibleTextButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, shownOption());
}

bool CollapsibleTextButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_textCollapsed) {
        // A button "Share" with the tooltip "Send a copy" shows "Share (Send a copy)"; without a
        // tooltip it shows "Share".
        const QString tip = toolTip().isEmpty() ? text() : text() + QStringLiteral(" (") + toolTip() + QLatin1Char(')');
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
        return true;
    }
    return QPushButton::event(event);
}
