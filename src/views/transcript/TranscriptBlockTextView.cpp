#include "views/transcript/TranscriptBlockTextView.h"

#include "views/transcript/TranscriptBlockTextLayout.h"
#include "views/widgets/Style.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

TranscriptBlockTextView::TranscriptBlockTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // The row's background shows through: selected rows are tinted. Only behind the text: the style draws the
    // turn's own scroll bar over the view's base colour, and over a transparent one it all but vanishes in a
    // dark palette.
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    QPalette transparent = viewport()->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    viewport()->setPalette(transparent);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(TranscriptBlockTextLayout::wrapMode);
    // Typing is undone through the window's undo stack, in one history with the speaker edits.
    setUndoRedoEnabled(false);
    // Tab moves on to the next control, as everywhere else in the window: a turn never keeps the keyboard, and
    // the tab it would type is white space the turn's ends cannot keep anyway.
    setTabChangesFocus(true);
    setFont(Style::font(Style::TextStyle::body));
    // Typed text starts flush with the header above it, a few points below the row's top line.
    document()->setDocumentMargin(0);
    setViewportMargins(0, verticalInset, 0, verticalInset);

    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setPlaceholder(QString());

    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_measuredHeight.reset(); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        emit textEdited(text());
        if (heightForWidth(width()) != height())
            updateGeometry();
        updateScrollBarPolicy();
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TranscriptBlockTextView::followSelection);
    connect(this, &QPlainTextEdit::selectionChanged, this, &TranscriptBlockTextView::followSelection);
}

QString TranscriptBlockTextView::text() const
{
    // The raw text keeps no-break spaces that the plain-text form would turn into blanks; only the document's
    // own paragraph and line separators become line breaks.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void TranscriptBlockTextView::setText(const QString &text)
{
    if (text == this->text())
        return;
    const TextRange remembered = cursorRange();
    const qsizetype length = text.size();
    const qsizetype location = remembered.location < 0 || remembered.location > length ? length : remembered.location;
    replaceText(text, location, location + std::min(remembered.length, length - location));
}

void TranscriptBlockTextView::showHeldText(const QString &held)
{
    const QString shown = text();
    if (shown == held)
        return;
    const QStringView view(shown);
    qsizetype start = 0;
    while (start < view.size() && view.at(start).isSpace())
        ++start;
    qsizetype end = view.size();
    while (end > start && view.at(end - 1).isSpace())
        --end;
    if (view.sliced(start, end - start) != held) {
        setText(held);
        return;
    }
    // Only white space at the ends differs: what was typed at the end, with the caret after it and the user
    // still editing, is the blank or line break before the next word.
    const QTextCursor cursor = textCursor();
    const bool typingAtEnd = m_selectedRange && !held.isEmpty() && !cursor.hasSelection() && cursor.position() == shown.size();
    const QString kept = typingAtEnd ? held + view.sliced(end).toString() : held;
    if (kept == shown)
        return;
    // The caret stays by the characters it stood by.
    const auto moved = [&](qsizetype position) { return std::clamp<qsizetype>(position - start, 0, kept.size()); };
    replaceText(kept, moved(cursor.anchor()), moved(cursor.position()));
}

void TranscriptBlockTextView::replaceText(const QString &text, qsizetype anchor, qsizetype position)
{
    {
        const QSignalBlocker blocker(this);
        setPlainText(text);
        // A new text puts the cursor at its start; putting it there again would lay the text out once more,
        // at whatever width the view has, to bring the cursor into view.
        QTextCursor cursor = textCursor();
        if (cursor.anchor() != anchor || cursor.position() != position) {
            cursor.setPosition(static_cast<int>(anchor));
            cursor.setPosition(static_cast<int>(position), QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
    }
    followSelection();
    updateGeometry();
    updateScrollBarPolicy();
}

QString TranscriptBlockTextView::accessibleNameFor(const QString &placeholder)
{
    return placeholder == QStringLiteral("Transcript") ? QStringLiteral("Transcript text") : QStringLiteral("Spoken text");
}

void TranscriptBlockTextView::setPlaceholder(const QString &placeholder)
{
    setPlaceholderText(placeholder);
    setAccessibleName(accessibleNameFor(placeholder));
}

qreal TranscriptBlockTextView::textHeight(int width) const
{
    // Asked several times for each change of the text or the width: by the row's layout, the list's
    // measuring and the scroll bar's policy.
    if (m_measuredHeight && m_measuredHeight->width == width)
        return m_measuredHeight->height;
    const qreal height = isLaidOutAtWidth(width) ? laidOutTextHeight()
                                                 : TranscriptBlockTextLayout(text(), font(), width).height();
    m_measuredHeight = MeasuredHeight{width, height};
    return height;
}

bool TranscriptBlockTextView::isLaidOutAtWidth(int width) const
{
    // The text area lays its text out at its viewport's width, which is the view's own while no scroll bar
    // takes a part of it; a layout not yet made or made at another width is measured instead.
    if (width != this->width() || viewport()->width() != width)
        return false;
    const QTextLayout *first = document()->begin().layout();
    return first && first->lineCount() > 0 && first->lineAt(0).width() == width;
}

qreal TranscriptBlockTextView::laidOutTextHeight() const
{
    // Each keystroke lays out its paragraph anew already: measuring the text again would shape it twice.
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    qreal height = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        height += layout->blockBoundingRect(block).height();
    return height;
}

int TranscriptBlockTextView::heightShowingWhole(qreal textHeight)
{
    // The text area counts its last line as shown only with a row of pixels left below it: at the text's own
    // height it would scroll a turn that grows by a line, and keep it scrolled at the height it grew to.
    return static_cast<int>(std::ceil(textHeight + 2 * verticalInset)) + 1;
}

int TranscriptBlockTextView::heightForTextHeight(qreal textHeight)
{
    return std::clamp(heightShowingWhole(textHeight), minimumHeight, maximumHeight);
}

int TranscriptBlockTextView::heightForWidth(int width) const
{
    return heightForTextHeight(textHeight(std::max(width, 1)));
}

QSize TranscriptBlockTextView::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), minimumHeight};
}

QSize TranscriptBlockTextView::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), minimumHeight};
}

void TranscriptBlockTextView::updateScrollBarPolicy()
{
    // A view not yet shown has no width of its own to measure at; it decides when it is shown.
    if (!isVisible())
        return;
    const bool taller = scrollsTextOfHeight(textHeight(std::max(width(), 1)));
    setVerticalScrollBarPolicy(taller ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The text area lays its lines out again when the view's own width changes, not when a scroll bar takes a
    // part of it: wrapped at the width it had, the last letters of its lines would stand under the scroll bar.
    const QTextLayout *first = document()->begin().layout();
    if (first && first->lineCount() > 0 && first->lineAt(0).width() != viewport()->width()) {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }
}

bool TranscriptBlockTextView::event(QEvent *event)
{
    // The text area would take Ctrl+Z and Ctrl+Shift+Z for an undo history of its own: they go to the window.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();
            return false;
        }
    }
    return QPlainTextEdit::event(event);
}

void TranscriptBlockTextView::scrollContentsBy(int dx, int dy)
{
    // The text is drawn over the row's background: pixels moved by a scroll leave parts of the old glyphs
    // behind, so the whole text is drawn again instead (a turn that grows scrolls by a line until it is laid
    // out at its new height).
    QPlainTextEdit::scrollContentsBy(dx, dy);
    viewport()->update();
}

void TranscriptBlockTextView::keyPressEvent(QKeyEvent *event)
{
    // Exactly Ctrl and Alt: with Shift, with the keypad's Enter, or with one of the two alone, Return is an
    // ordinary key of the text.
    if (event->key() == Qt::Key_Return && event->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
        event->accept();
        if (m_splitAction)
            m_splitAction();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

TextRange TranscriptBlockTextView::cursorRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void TranscriptBlockTextView::setSelectedRange(const std::optional<TextRange> &range)
{
    if (range == m_selectedRange)
        return;
    m_selectedRange = range;
    emit selectedRangeChanged(range);
}

void TranscriptBlockTextView::followSelection()
{
    if (hasFocus())
        setSelectedRange(cursorRange());
}

void TranscriptBlockTextView::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    setSelectedRange(cursorRange());
    emit editingBegan();
}

void TranscriptBlockTextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit editingEnded();
    // Another window or a menu taking the keyboard for a moment does not end the edit.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        setSelectedRange(std::nullopt);
}

void TranscriptBlockTextView::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    updateScrollBarPolicy();
}

void TranscriptBlockTextView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_measuredHeight.reset();
    QPlainTextEdit::changeEvent(event);
}

void TranscriptBlockTextView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    updateScrollBarPolicy();
}
