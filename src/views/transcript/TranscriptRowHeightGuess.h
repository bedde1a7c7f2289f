#pragma once

#include "views/transcript/TranscriptBlockRow.h"

#include <QList>

class QFont;

// The transcript editor's rows with a height guessed for each from its text alone, at one column width, for
// the rows not built yet. Worked out wherever suits, and taken by the list in one step.
struct GuessedTranscriptRows {
    QList<TranscriptBlockRowContent> rows;
    QList<int> heights;
    int columnWidth = -1;
};

// How tall a row not built yet is guessed to be at one column width, from the number of characters and lines of
// its text. A plain value, so that a worker can guess for every turn of a long meeting.
class TranscriptRowHeightGuess {
public:
    TranscriptRowHeightGuess() = default;
    // Reads the metrics of the font the turns' text is shown in.
    explicit TranscriptRowHeightGuess(const QFont &textFont);

    // The same guess at another column width.
    TranscriptRowHeightGuess atColumnWidth(int columnWidth) const;
    int columnWidth() const { return m_columnWidth; }

    int operator()(const TranscriptBlockRowContent &row) const;
    GuessedTranscriptRows guessed(QList<TranscriptBlockRowContent> rows) const;

    bool operator==(const TranscriptRowHeightGuess &) const = default;

private:
    qreal m_averageCharacterWidth = 0;
    int m_lineSpacing = 0;
    int m_topLineHeight = 0;
    int m_columnWidth = -1;
};
