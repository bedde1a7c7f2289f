#include "views/widgets/ElidedLabel.h"

#include "views/widgets/ElidedText.h"
#include "views/widgets/OutsideText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The widest a label of several lines asks to be: a comfortable line of reading.
constexpr int readingWidthInCharacters = 80;

} // namespace

ElidedLabel::ElidedLabel(int maximumLines, Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent)
    , m_maximumLines(std::max(1, maximumLines))
    , m_elideMode(mode)
{
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString &text, qsizetype droppableEndLength)
{
    droppableEndLength = std::clamp<qsizetype>(droppableEndLength, 0, text.size());
    if (m_text == text && m_droppableEndLength == droppableEndLength)
        return;
    m_text = text;
    m_droppableEndLength = droppableEndLength;
    setAccessibleName(text);
    updateToolTip();
    updateGeometry();
    update();
}

void ElidedLabel::setMaximumLines(int maximumLines)
{
    maximumLines = std::max(1, maximumLines);
    if (m_maximumLines == maximumLines)
        return;
    m_maximumLines = maximumLines;
    updateToolTip();
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    if (m_elideMode == mode)
        return;
    m_elideMode = mode;
    updateToolTip();
    update();
}

QString ElidedLabel::shownText() const
{
    return fitted(width(), shownLines());
}

int ElidedLabel::shownLines() const
{
    // A layout that does not ask for the height at the laid-out width (a scroll area's content, a fixed
    // row) may give fewer lines than the text wants: the text is then shortened to the lines that show, never
    // cut off below them. A little slack keeps a last line whose height was rounded down.
    const int fit = int(std::floor((height() + 1) / QFontMetricsF(font()).height()));
    return std::clamp(fit, 1, m_maximumLines);
}

QString ElidedLabel::fitted(int width, int lines) const
{
    return ElidedText::fitted(m_text, font(), width, m_elideMode, lines, m_droppableEndLength);
}

int ElidedLabel::heightForWidth(int width) const
{
    const int lines =
        m_text.isEmpty() ? 1 : std::clamp(ElidedText::lineCount(m_text, font(), width), 1, m_maximumLines);
    return linesHeight(lines);
}

int ElidedLabel::linesHeight(int lines) const
{
    // The lines are drawn one below the other at the font's full height, fractions and all: a height rounded
    // line by line would cut off the bottom of the last line (an underscore, a descender).
    return int(std::ceil(lines * QFontMetricsF(font()).height()));
}

QSize ElidedLabel::sizeHint() const
{
    // Rounded up: a width rounded down would be a fraction of a pixel short, and the whole text would be shortened.
    int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text)));
    if (m_maximumLines > 1)
        width = std::min(width, QFontMetrics(font()).averageCharWidth() * readingWidthInCharacters);
    // Once laid out, the height is the one its own width needs: a layout that does not ask for the height at
    // the laid-out width still gets the lines the text takes there (the resize asks it again).
    const int measuredAt = testAttribute(Qt::WA_Resized) && this->width() > 0 ? this->width() : width;
    return {width, heightForWidth(measuredAt > 0 ? measuredAt : this->width())};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {QFontMetrics(font()).averageCharWidth() * 4, linesHeight(1)};
}

void ElidedLabel::updateToolTip()
{
    const QString shown = shownText();
    setToolTip(shown == m_text ? QString() : plainToolTip(m_text));
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_maximumLines > 1 && event->size().width() != event->oldSize().width()
        && heightForWidth(event->size().width()) != heightForWidth(event->oldSize().width()))
        updateGeometry();
    updateToolTip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateToolTip();
        updateGeometry();
    }
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    QTextLayout layout(shownText(), font());
    ElidedText::layOut(layout, width());
    // One line is centred in a row that gives it more height, as a label's text is; several lines start at the
    // top, where the title above them ends.
    const qreal spare = layout.lineCount() == 1 ? height() - layout.boundingRect().height() : 0;
    layout.draw(&painter, QPointF(0, std::max(0.0, std::floor(spare / 2))));
}
