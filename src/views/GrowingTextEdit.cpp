/*
 * Grows a plain text editor with its wrapped lines up to a maximum, beyond which it scrolls. The
 * document layout's size signal drives the height, while text changes are passed on separately.
 */
#include "GrowingTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QSignalBlocker>
#include <QTextBlock>

#include <cmath>

GrowingTextEdit::GrowingTextEdit(int maximumLines, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_maximumLines(maximumLines)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { emit textEdited(toPlainText()); });
    // The plain text layout measures its document in lines.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &GrowingTextEdit::fitHeight);
    fitHeight();
}

void GrowingTextEdit::showText(const QString &text)
{
    if (toPlainText() == text)
        return;
    // Silences textEdited for text set by code. The height still follows, because the layout, a
    // different object, sends the size signal.
    const QSignalBlocker blocker(this);
    setPlainText(text);
}

void GrowingTextEdit::fitHeight()
{
    // The maximum must be at least 1. With a maximum of 4, an empty document gets 1 line and one
    // of 7 lines gets 4.
    const int lines = std::clamp(int(std::ceil(document()->documentLayout()->documentSize().height())), 1, m_maximumLines);
    const QMargins margins = contentsMargins();
    const int height = lines * fontMetrics().lineSpacing() + 2 * int(std::ceil(document()->documentMargin()))
        + margins.top() + margins.bottom();
    setFixedHeight(height);
}
