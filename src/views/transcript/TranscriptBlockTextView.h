#pragma once

#include "models/TextRange.h"

#include <QPlainTextEdit>

#include <functional>
#include <optional>

// The editable text of one transcript turn. Every change the user makes is reported at once, with the whole
// text; the selection is reported while the user edits, and is absent otherwise. It grows with its text
// between a line-and-a-bit and a screenful, and scrolls beyond that. Ctrl+Alt+Return splits the turn; Tab and
// Shift+Tab move on to the window's other controls.
class TranscriptBlockTextView final : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int minimumHeight = 38;
    static constexpr int maximumHeight = 520;
    static constexpr int verticalInset = 5;

    explicit TranscriptBlockTextView(QWidget *parent = nullptr);

    // The height of a view whose laid-out text is this tall: the text, the insets and a pixel below the last
    // line, between the minimum and the maximum.
    static int heightForTextHeight(qreal textHeight);
    // A text this tall is taller than the view may grow: the view scrolls.
    static bool scrollsTextOfHeight(qreal textHeight) { return heightShowingWhole(textHeight) > maximumHeight; }
    // "Transcript text" for the placeholder "Transcript", "Spoken text" for any other.
    static QString accessibleNameFor(const QString &placeholder);

    // The text as the user sees it, with line breaks as "\n" and every other character as typed.
    QString text() const;
    // Takes the bound text when it differs from the shown one, keeping the selection where it was as far as
    // the new text reaches; the same text leaves the text and the cursor alone.
    void setText(const QString &text);
    // Shows what the turn holds of the text: a turn keeps no white space at its ends, so a blank, tab or line
    // break typed or pasted there goes again, the caret staying by the characters it stood by. White space
    // typed at the end stays while the caret is after it and the user goes on editing: it is what comes before
    // the next word. A text that differs otherwise is taken as `setText` takes it.
    void showHeldText(const QString &held);

    // "Transcript" gives the accessible name "Transcript text", any other placeholder "Spoken text".
    void setPlaceholder(const QString &placeholder);
    // Run by Ctrl+Alt+Return; without one the key does nothing.
    void setSplitAction(std::function<void()> action) { m_splitAction = std::move(action); }

    // The selection while the user edits in this view; absent otherwise.
    std::optional<TextRange> selectedRange() const { return m_selectedRange; }

    // The height the text needs at the width, plus the insets, between the minimum and the maximum.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user changed the text: a keystroke, a paste, a cut or a drop.
    void textEdited(const QString &text);
    void selectedRangeChanged(const std::optional<TextRange> &range);
    // The keyboard came to the text: typing may follow.
    void editingBegan();
    // The keyboard left the text, even for a moment.
    void editingEnded();

protected:
    bool event(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The height that shows a text this tall whole, however tall that is.
    static int heightShowingWhole(qreal textHeight);

    struct MeasuredHeight {
        int width = 0;
        qreal height = 0;
    };

    // The height of the laid-out text alone at the width, without the insets.
    qreal textHeight(int width) const;
    // Whether the text area's own layout is at the width, so that its height is the text's.
    bool isLaidOutAtWidth(int width) const;
    qreal laidOutTextHeight() const;
    TextRange cursorRange() const;
    // Puts the text in, with the selection from the anchor to the position, telling no one of the change.
    void replaceText(const QString &text, qsizetype anchor, qsizetype position);
    void setSelectedRange(const std::optional<TextRange> &range);
    void followSelection();
    // The vertical scroll bar only when the text is taller than the view may grow.
    void updateScrollBarPolicy();

    std::function<void()> m_splitAction;
    std::optional<TextRange> m_selectedRange;
    // The text's height at the width it was last measured at, until the text or the font changes.
    mutable std::optional<MeasuredHeight> m_measuredHeight;
};
