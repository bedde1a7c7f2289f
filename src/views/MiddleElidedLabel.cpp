/*
 * Keeps the full text aside and shows a copy cut to the current width, made again on each resize
 * and font change.
 */
#include "MiddleElidedLabel.h"

#include <QEvent>

MiddleElidedLabel::MiddleElidedLabel(const QString &fullText, QWidget *parent)
    : QLabel(parent)
    , m_fullText(fullText)
{
    setToolTip(fullText);
    setAccessibleName(fullText);
    setTextFormat(Qt::PlainText);
    // Ignored leaves the width to the layout alone; otherwise the shown text's own size hint would
    // influence the width it is cut to.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    elide();
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void MiddleElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void MiddleElidedLabel::elide()
{
    // At least 1, since the width can be 0.
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, std::max(width(), 1));
    if (text() != shown)
        setText(shown);
}
