/*
 * Pairs a wrapping text label with a symbol rendered to a pixmap. A pixmap cannot follow the
 * palette or font by itself, so changes of symbol, tone, palette or font all end in drawSymbol(),
 * which renders it again.
 */
#include "InspectorSymbolLabel.h"

#include "BareLayouts.h"
#include "SymbolIcons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

InspectorSymbolLabel::InspectorSymbolLabel(const QString &symbolName, const QString &text, Style::TextStyle style, Tone tone,
                         QWidget *parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
    , m_text(new QLabel(text, this))
    , m_symbolName(symbolName)
{
    auto *layout = bareRow(this, 5);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    m_text->setFont(Style::font(style));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    setTone(tone);
    drawSymbol();
}

QString InspectorSymbolLabel::text() const
{
    return m_text->text();
}

void InspectorSymbolLabel::setText(const QString &text)
{
    if (m_text->text() != text)
        m_text->setText(text);
}

void InspectorSymbolLabel::setSymbol(const QString &symbolName)
{
    if (m_symbolName == symbolName)
        return;
    m_symbolName = symbolName;
    drawSymbol();
}

void InspectorSymbolLabel::setTone(Tone tone)
{
    m_tone = tone;
    switch (tone) {
    // An empty palette drops the widget's own colours, so it inherits its parent's again.
    case Tone::plain: setPalette(QPalette()); break;
    case Tone::secondary: Style::makeSecondary(this); break;
    case Tone::warning: Style::makeWarning(this); break;
    }
    drawSymbol();
}

void InspectorSymbolLabel::setTextSelectable(bool selectable)
{
    m_text->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

void InspectorSymbolLabel::changeEvent(QEvent *event)
{
    // Redrawing touches only the child label, so it does not set off another change event here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        drawSymbol();
    QWidget::changeEvent(event);
}

void InspectorSymbolLabel::drawSymbol()
{
    // The symbol is as tall as a line of text. With a height of 16 on a screen of ratio 2, the
    // pixmap is asked for at 32 device pixels and still takes 16 in the layout.
    const int side = QFontMetrics(m_text->font()).height();
    m_symbol->setPixmap(SymbolIcons::icon(m_symbolName, palette().color(QPalette::WindowText))
                            .pixmap(QSize(side, side), devicePixelRatioF()));
    m_symbol->setFixedSize(side, side);
}
