/*
 * Shows a symbol and a wrapping text in one row, coloured by a tone. setContent() updates the text
 * each time but restyles and redraws only when the symbol or the tone differs from the stored
 * ones. A palette change redraws the pixmap through drawSymbol(), because its colours are fixed
 * once it is drawn.
 */
#include "SymbolLabel.h"

#include "BareLayouts.h"
#include "QuietUpdates.h"
#include "SymbolIcons.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

SymbolLabel::SymbolLabel(Style::TextStyle textStyle, QWidget *parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
    , m_text(new QLabel(this))
{
    auto *layout = bareRow(this, 4);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1, Qt::AlignVCenter);
    Style::apply(m_text, textStyle);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
}

void SymbolLabel::setContent(const QString &symbolName, const QString &text, Tone tone)
{
    // Done before the early return, so a new text under the same symbol and tone still appears.
    showText(m_text, text);
    if (symbolName == m_symbolName && tone == m_tone)
        return;
    // Both stored values must be up to date before drawSymbol(), which reads them instead of
    // taking arguments.
    m_symbolName = symbolName;
    if (tone != m_tone) {
        m_tone = tone;
        if (tone == Tone::warning)
            Style::makeWarning(m_text);
        else if (tone == Tone::secondary)
            Style::makeSecondary(m_text);
    }
    drawSymbol();
}

QString SymbolLabel::text() const
{
    return m_text->text();
}

void SymbolLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Until setContent() has named a symbol there is nothing to redraw.
    if (event->type() == QEvent::PaletteChange && !m_symbolName.isEmpty())
        drawSymbol();
}

void SymbolLabel::drawSymbol()
{
    // The symbol is a square as high as a line of the text, so it scales with the font.
    const int side = QFontMetrics(m_text->font()).height();
    const QPalette &palette = QApplication::palette();
    const QIcon icon = m_tone == Tone::warning     ? SymbolIcons::icon(m_symbolName, Style::warning(palette))
                       : m_tone == Tone::secondary ? SymbolIcons::icon(m_symbolName, Style::secondaryText(palette))
                                                   : SymbolIcons::icon(m_symbolName);
    // The device pixel ratio keeps the symbol sharp: a side of 16 at ratio 2 asks for 32 by 32
    // pixels, shown at 16.
    m_symbol->setPixmap(icon.pixmap(QSize(side, side), devicePixelRatioF()));
}
