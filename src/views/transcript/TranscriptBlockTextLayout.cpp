/*
 * Breaks the text into lines once, on construction, and keeps the finished layouts, so that
 * measuring reads a stored sum and drawing wraps nothing again.
 */
#include "views/transcript/TranscriptBlockTextLayout.h"

#include <QPainter>

TranscriptBlockTextLayout::TranscriptBlockTextLayout(const QString &text, const QFont &font, int width)
    : m_width(width)
{
    QTextOption option;
    option.setWrapMode(wrapMode);
    // Empty parts are kept: "a\n\nb" gives three paragraphs, the middle one still a line tall.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        auto &layout = m_paragraphs.emplace_back(std::make_unique<QTextLayout>(paragraph, font));
        layout->setTextOption(option);
        // Kept after the layout, so that drawing does not shape the text again.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, m_height));
            m_height += line.height();
        }
        layout->endLayout();
    }
}

void TranscriptBlockTextLayout::draw(QPainter &painter, const QPointF &origin) const
{
    // One origin serves every paragraph, as the line positions already include the height of those
    // above.
    for (const auto &layout : m_paragraphs)
        layout->draw(&painter, origin);
}
