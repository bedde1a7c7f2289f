/*
 * Guesses row heights from character counts and font metrics, without laying any text out. The
 * constructor measures the font once, atColumnWidth() carries those measurements to another width,
 * and guessed() runs the call operator over the rows and returns the heights beside them, index
 * for index.
 */
#include "views/transcript/TranscriptRowHeightGuess.h"

#include "views/transcript/TranscriptBlockTextView.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// The row's insets and the gap between its top line and its text.
constexpr int rowVerticalInsets = 14 + 14;
constexpr int rowHorizontalInsets = 16 + 16;
constexpr int rowSpacing = 8;

} // namespace

TranscriptRowHeightGuess::TranscriptRowHeightGuess(const QFont &textFont)
{
    const QFontMetricsF metrics(textFont);
    m_averageCharacterWidth = metrics.averageCharWidth();
    m_lineSpacing = static_cast<int>(std::ceil(metrics.lineSpacing()));
    // A font 14.2 high gives 15 + 10 = 25, so 26 stands; one 18 high gives 28.
    m_topLineHeight = std::max(26, static_cast<int>(std::ceil(metrics.height())) + 10);
}

TranscriptRowHeightGuess TranscriptRowHeightGuess::atColumnWidth(int columnWidth) const
{
    TranscriptRowHeightGuess guess = *this;
    guess.m_columnWidth = columnWidth;
    return guess;
}

int TranscriptRowHeightGuess::operator()(const TranscriptBlockRowContent &row) const
{
    // At least 1, as the column may be narrower than the insets or still -1, and this width
    // divides below.
    const double textWidth = std::max(1, m_columnWidth - rowHorizontalInsets);
    const QStringView text = row.block.text.view();
    const qsizetype paragraphs = text.count(QLatin1Char('\n')) + 1;
    const double wrapped = std::ceil(static_cast<double>(text.size()) * m_averageCharacterWidth / textWidth);
    // With 250 characters of width 8 in a text width of 400, wrapping gives 5 lines; 7 paragraphs
    // would make it 7.
    const int lines = static_cast<int>(std::max<double>(static_cast<double>(paragraphs), wrapped));
    return rowVerticalInsets + m_topLineHeight + rowSpacing
        + TranscriptBlockTextView::heightForTextHeight(lines * m_lineSpacing);
}

GuessedTranscriptRows TranscriptRowHeightGuess::guessed(QList<TranscriptBlockRowContent> rows) const
{
    QList<int> heights;
    heights.reserve(rows.size());
    for (const TranscriptBlockRowContent &row : std::as_const(rows))
        heights.append((*this)(row));
    return {.rows = std::move(rows), .heights = std::move(heights), .columnWidth = m_columnWidth};
}
