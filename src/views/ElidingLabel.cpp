/*
 * Keeps the whole text apart from the label's own text, which holds only what fits. A new text or
 * a resize shortens it afresh from the whole, so a label that widens gets its words back.
 */
#include "ElidingLabel.h"

#include "OutsideText.h"
#include "QuietUpdates.h"

#include <QFontMetrics>

#include <cmath>

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget *parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    // The layout may ignore the width hint; together with the zero minimum width this lets the
    // label shrink below its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidingLabel::setFullText(const QString &text)
{
    if (text == m_fullText)
        return;
    m_fullText = text;
    elide();
    updateGeometry();
}

QSize ElidingLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidingLabel::sizeHint() const
{
    // Rounded up: a width rounded down would be a fraction of a pixel short, and the whole text would be shortened.
    const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_fullText)));
    const QMargins margins = contentsMargins();
    // The width comes from the whole text, since the base class would measure the shortened one.
    return {textWidth + 2 * margin() + margins.left() + margins.right(), QLabel::sizeHint().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidingLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_fullText, m_mode, contentsRect().width());
    showText(this, shown);
    setToolTip(shown == m_fullText ? QString() : plainToolTip(m_fullText));
}
