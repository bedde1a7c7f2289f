/*
 * Pairs an optional symbol with a text that wraps, stays on one line or is cut in its middle.
 * m_fullText keeps the text as given, and updateShownText() derives from it what the inner label
 * shows, so changing the mode or the width loses nothing. updateIcon() redraws the symbol for the
 * current font and palette.
 */
#include "SymbolTextLabel.h"

#include "BareLayouts.h"
#include "OutsideText.h"
#include "SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

SymbolTextLabel::SymbolTextLabel(Style::TextStyle style, bool secondary, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_secondary(secondary)
{
    auto *layout = bareRow(this, 6);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    // The text takes the widget's font, so a caller may make it bolder.
    setFont(Style::font(style));
    if (secondary)
        Style::makeSecondary(m_text);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    // No symbol is set yet, so this hides the icon label.
    updateIcon();
}

void SymbolTextLabel::setSymbol(const QString &symbolName)
{
    if (symbolName == m_symbol)
        return;
    m_symbol = symbolName;
    updateIcon();
}

void SymbolTextLabel::setText(const QString &text)
{
    if (text == m_fullText)
        return;
    m_fullText = text;
    // The whole text, even while a shortened one is shown.
    setAccessibleName(text);
    updateShownText();
}

void SymbolTextLabel::setElideMiddle(bool elide)
{
    m_elideMiddle = elide;
    // A text that is to be cut must stay on one line, so wrapping is the opposite of eliding.
    m_text->setWordWrap(!elide);
    // An unwrapped label asks for its full text width as its minimum; the explicit 40 replaces
    // that, so the layout can make it narrower and the text gets cut.
    if (elide)
        m_text->setMinimumWidth(40);
    updateShownText();
}

void SymbolTextLabel::setOneLine()
{
    m_elideMiddle = false;
    m_text->setWordWrap(false);
    // Minimum makes the size hint the lower bound, so the layout doesn't squeeze the line below
    // its full width.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    updateShownText();
}

void SymbolTextLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the elided text depends on the width; wrapping is left to the inner label.
    if (m_elideMiddle)
        updateShownText();
}

void SymbolTextLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The symbol's colour comes from the palette and its size from the font, so either change
    // needs a new pixmap.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        updateIcon();
}

void SymbolTextLabel::updateShownText()
{
    const QString shown = m_elideMiddle
        ? m_text->fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, std::max(0, m_text->width()))
        : m_fullText;
    // Setting an equal text is skipped, which spares needless layout work during resizing.
    if (m_text->text() != shown)
        m_text->setText(shown);
    m_text->setToolTip(shown == m_fullText ? QString() : plainToolTip(m_fullText));
}

void SymbolTextLabel::updateIcon()
{
    // A hidden icon takes no room in the row, so a text without a symbol starts at the left edge.
    m_icon->setVisible(!m_symbol.isEmpty());
    if (m_symbol.isEmpty())
        return;
    const int side = m_text->fontMetrics().height();
    const QColor ink = m_secondary ? Style::secondaryText(palette()) : palette().color(QPalette::WindowText);
    m_icon->setPixmap(SymbolIcons::icon(m_symbol, ink).pixmap(QSize(side, side), devicePixelRatioF()));
    // The fixed size follows the line height, so the icon's column grows and shrinks with the
    // font.
    m_icon->setFixedSize(side, side);
}
