/*
 * Draws the current choice shortened to the room the style leaves for it. Painting, the tooltip
 * and shownText() measure through one function, so the tooltip's test agrees with what is drawn.
 */
#include "views/widgets/ElidedComboBox.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

namespace {

QString fittedText(const QComboBox &box, const QStyleOptionComboBox &option, Qt::TextElideMode mode)
{
    // The style works out the field from the option, so the option must be filled by
    // initStyleOption() first.
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    // The style draws the label a pixel in from each side of the field.
    return box.fontMetrics().elidedText(option.currentText, mode, field.width() - 2);
}

} // namespace

ElidedComboBox::ElidedComboBox(Qt::TextElideMode mode, QWidget *parent)
    : QComboBox(parent)
    , m_mode(mode)
{
}

QString ElidedComboBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return fittedText(*this, option, m_mode);
}

bool ElidedComboBox::event(QEvent *event)
{
    // A tooltip set on the box itself takes precedence and is left to QComboBox.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != currentText()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), currentText(), this);
        return true;
    }
    return QComboBox::event(event);
}

void ElidedComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Only the option's copy is shortened; currentText() keeps the whole choice.
    option.currentText = fittedText(*this, option, m_mode);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
