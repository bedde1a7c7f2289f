#pragma once

#include "views/transcript/TranscriptBlockRow.h"
#include "views/transcript/TranscriptRowHeightGuess.h"
#include "views/widgets/ReadingOrderFocus.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QVariantAnimation>

#include <optional>

class DeferredRefresh;
class QUndoStack;
class ShownTranscriptController;
class TranscriptSessionController;

// The scrolling column of the transcript editor: one row per block, with a thin line between rows, at most
// 820 points wide. A two-hour meeting has some 1,500 turns, so rows are built only as they come into view and
// dropped once they leave it (never the row being edited); a row not yet built counts with a height worked out
// from its text until it is. Wherever typing or the keys move the caret, the column scrolls it into view.
//
// Tab and Shift+Tab go through the turns in their order, each turn's controls from its top line to its text,
// building and scrolling to the next turn as they reach it; past the last turn, or before the first, they go on
// to the window's controls. Coming in from the window, they start at the first turn in view, or the last.
class TranscriptBlockList final : public QAbstractScrollArea, public TabEntryScope {
    Q_OBJECT

public:
    static constexpr int columnMaximumWidth = 820;
    // Empty space above the first row and below the last.
    static constexpr int verticalPadding = 4;
    static constexpr int dividerHeight = 1;

    TranscriptBlockList(ShownTranscriptController &shownTranscript, TranscriptSessionController &transcriptSession,
                        QUndoStack &undoStack, QWidget *parent = nullptr);

    // Rows keep their widgets by position, each updated in place with its new content; a new row counts with
    // its guessed height until it is built.
    void setRows(GuessedTranscriptRows rows);
    // Only the rows at the positions given change, to their new contents: what typing does, where setting every
    // row of a meeting of many hours again would compare them all at each key.
    void replaceRows(const QList<PlacedTranscriptRow> &changed);
    // The rows' turns take their texts, the same characters, from another reading of the body: the reading they
    // came from is let go. Nothing on screen changes.
    void takeTextsFrom(const QList<TranscriptBlock> &blocks);
    // Only the rows at the positions given show their speakers otherwise: a rename changes a speaker's rows of the
    // many a long meeting has, where making each of them again would hold the window.
    void showSpeakers(const QList<PlacedRowSpeaker> &changed);
    const QList<TranscriptBlockRowContent> &rows() const { return m_rows; }

    // The built row at the position, when it is on screen or being edited.
    TranscriptBlockRow *builtRow(qsizetype index) const { return m_builtRows.value(index); }
    QList<TranscriptBlockRow *> builtRows() const { return m_builtRows.values(); }
    int columnWidth() const;
    // How the heights of rows not built yet are guessed at the column's width now.
    TranscriptRowHeightGuess heightGuess() const;
    // Scrolls so that the row's top is at the top of the view, over a quarter of a second.
    void scrollToRow(qsizetype index);

    QWidget *tabEntry(bool forward) override;

signals:
    void timestampActivated(double seconds);
    void bookmarkActivated(const ReviewBookmark &bookmark);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Anchor {
        qsizetype index = 0;
        int offset = 0;
    };

    int rowTop(qsizetype index);
    int contentHeight();
    void recomputeTops();
    qsizetype rowAt(int y);
    std::optional<Anchor> topAnchor();
    // Builds and measures the rows in view, drops those that left it and places the rest; with an anchor the
    // anchored row stays where it was on screen while heights above it change.
    void layoutRows(const std::optional<Anchor> &anchor);
    void scheduleLayout();
    // Scrolls the caret of the text being edited into view.
    void revealCaret();
    TranscriptBlockRow *buildRow(qsizetype index);
    void dropRow(qsizetype index);
    // The row holding the widget, when it is built.
    std::optional<qsizetype> rowHolding(const QWidget *widget) const;
    // The first (forward) or last control of the turn, built and scrolled into view.
    QWidget *enterRow(qsizetype index, bool forward);
    // Scrolls the built row's control into view, the top of one taller than the view.
    void revealControl(QWidget *control);

    ShownTranscriptController &m_shownTranscript;
    TranscriptSessionController &m_transcriptSession;
    QUndoStack &m_undoStack;
    QList<TranscriptBlockRowContent> m_rows;
    QList<int> m_heights;
    QList<bool> m_measured;
    // Each row's top in the content, worked out again after any height changed.
    QList<int> m_tops;
    bool m_topsDirty = true;
    // The tops were worked out again since the dividers were last drawn.
    bool m_topsMoved = true;
    QHash<qsizetype, TranscriptBlockRow *> m_builtRows;
    bool m_layingOut = false;
    bool m_layoutScheduled = false;
    DeferredRefresh *m_caretReveal;
    int m_measuredWidth = -1;
    // Where the dividers were last drawn.
    int m_paintedScrollValue = -1;
    int m_paintedLeft = -1;
    TranscriptRowHeightGuess m_heightGuess;

    QVariantAnimation m_scrollAnimation;
    qsizetype m_scrollTarget = -1;
    int m_scrollStart = 0;
};
