#pragma once

#include "models/ReviewBookmark.h"
#include "models/TextRange.h"
#include "models/TranscriptBlock.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class DeferredRefresh;
class PaintedTranscriptBlockText;
class PendingTypedText;
class QHBoxLayout;
class ElidedLabel;
class QLabel;
class QToolButton;
class QUndoStack;
class QVBoxLayout;
class ShownTranscriptController;
class TranscriptSessionController;
class SpeakerColorMarker;
class TranscriptBlockTextView;

// What one row of the transcript editor shows, worked out by the editor from the view model's values.
struct TranscriptBlockRowContent {
    TranscriptBlock block;
    // The bookmarks whose nearest timed turn this is, in bookmark order.
    QList<ReviewBookmark> bookmarks;
    bool isSelected = false;
    // Present when the block has a speaker.
    std::optional<int> speakerPaletteSlot;

    bool operator==(const TranscriptBlockRowContent &) const = default;
};

// A row's content with its position among the rows.
struct PlacedTranscriptRow {
    qsizetype index = 0;
    TranscriptBlockRowContent content;

    bool operator==(const PlacedTranscriptRow &) const = default;
};

// How the speaker of the row at a position shows: its name (none for a turn without speaker) and its colour.
struct PlacedRowSpeaker {
    qsizetype index = 0;
    std::optional<QString> speaker;
    std::optional<int> paletteSlot;
};

// One turn of the transcript editor: a top line with the selection toggle, the turn's time, its speaker and
// the bookmarks on it, and the split button; below it the turn's text, edited in place. The text is drawn until
// the turn is about to be edited (a click, the keyboard, a text too tall to show without scrolling): then its
// editor takes over in the same place and stays for as long as the row does. Every edit, split and selection
// goes straight to the view model; a time or a bookmark goes to the editor's host. The top line's buttons take
// the keyboard by Tab alone, never by a click, which would take it from the text being edited; the Split button
// splits where the caret was when Shift+Tab brings the keyboard to it from the text.
class TranscriptBlockRow final : public QWidget {
    Q_OBJECT

public:
    TranscriptBlockRow(ShownTranscriptController &shownTranscript, TranscriptSessionController &transcriptSession,
                       QUndoStack &undoStack, const TranscriptBlockRowContent &content, QWidget *parent = nullptr);
    ~TranscriptBlockRow() override;

    const TranscriptBlockRowContent &content() const { return m_content; }
    // Updates the row in place: the text only when it differs from the shown one beyond what saving trims
    // off, so typing goes on undisturbed; the split button asks the view model again when the turn changed.
    void setContent(const TranscriptBlockRowContent &content);

    // The selection in the text while it is being edited.
    std::optional<TextRange> selectedTextRange() const { return m_selectedTextRange; }
    // The turn's editor once made; absent while the text is drawn.
    TranscriptBlockTextView *textView() const { return m_textView; }
    // The drawn text until the editor takes over.
    PaintedTranscriptBlockText *paintedText() const { return m_paintedText; }
    // Makes the editor in place of the drawn text, unless made already; with a reason it takes the keyboard.
    TranscriptBlockTextView *makeTextView(std::optional<Qt::FocusReason> focusReason = std::nullopt);

    // A bookmark's help: its label and note, trimmed, joined by " — "; "Bookmark at 1:05" when both are empty.
    static QString bookmarkHelp(const ReviewBookmark &bookmark);
    // "Bookmark at 1:05", followed by ": " and the help when the help says more.
    static QString bookmarkAccessibilityLabel(const ReviewBookmark &bookmark);

signals:
    void timestampActivated(double seconds);
    void bookmarkActivated(const ReviewBookmark &bookmark);
    // The caret moved in the turn's text while the user edits it.
    void caretMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Asks the view model whether the turn can be split where the cursor is.
    void refreshSplitAvailability();
    void buildTopLine(QHBoxLayout *topLine);
    QWidget *untimedSplitMark();
    QWidget *bookmarkMarkers();
    void showHeader();
    void showBookmarks();
    void showText();
    // White space typed or pasted at the turn's ends, which the turn does not keep, leaves the editor once the
    // keys are handed on, unless it is being typed at the end.
    void dropWhiteSpaceNotHeld();
    // Only the editor can scroll a text taller than it may grow.
    void makeTextViewWhenTooTall();
    void seekToTimestamp();
    void splitTurn();

    ShownTranscriptController &m_shownTranscript;
    TranscriptSessionController &m_transcriptSession;
    QUndoStack &m_undoStack;
    TranscriptBlockRowContent m_content;
    std::optional<TextRange> m_selectedTextRange;

    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_topLine = nullptr;
    QToolButton *m_selectionToggle = nullptr;
    QToolButton *m_timestamp = nullptr;
    QWidget *m_untimedSplit = nullptr;
    SpeakerColorMarker *m_speakerMarker = nullptr;
    ElidedLabel *m_speakerName = nullptr;
    QWidget *m_bookmarkMarkers = nullptr;
    QToolButton *m_splitButton = nullptr;
    PaintedTranscriptBlockText *m_paintedText = nullptr;
    TranscriptBlockTextView *m_textView = nullptr;
    DeferredRefresh *m_heldTextCheck = nullptr;
    // Made with the editor; last, so that what it still holds is handed on while the rest of the row is there.
    std::unique_ptr<PendingTypedText> m_typedText;
};
