#pragma once

#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <memory>
#include <vector>

class QFont;
class QPainter;
class QPointF;

// A turn's text laid out at a width the way its editor lays it out: a paragraph for each line break, wrapped at
// word boundaries (or anywhere within a word longer than the line), the lines stacked from the top.
class TranscriptBlockTextLayout {
public:
    static constexpr QTextOption::WrapMode wrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;

    TranscriptBlockTextLayout(const QString &text, const QFont &font, int width);

    int width() const { return m_width; }
    // The height of the laid-out lines.
    qreal height() const { return m_height; }
    // Draws the lines in the painter's pen, the first one's top left at the origin.
    void draw(QPainter &painter, const QPointF &origin) const;

private:
    int m_width;
    qreal m_height = 0;
    std::vector<std::unique_ptr<QTextLayout>> m_paragraphs;
};
