/*
 * Lays a symbol beside a text and keeps the two alike in size and colour. The text is left to an
 * ElidedLabel, while the symbol is a pixmap with its colour and size fixed when it is made, so
 * drawSymbol has to run again after a change of symbol, tone, palette or font. The setters and
 * changeEvent all lead there.
 */
#include "views/widgets/SymbolLabel.h"

#include "views/widgets/BareLayouts.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// How the text takes the row's width: ignoring it (shortened to what it gets), asking for a reading width
// (wrapped) or for all of it (kept whole). Its height always follows from the width.
void takeWidth(ElidedLabel *text, QSizePolicy::Policy horizontal)
{
    QSizePolicy policy(horizontal, QSizePolicy::Fixed);
    // A fresh policy does not have this flag, so it is set each time; without it a layout would
    // not ask how tall the text gets at the width it was given.
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
}

} // namespace

SymbolLabel::SymbolLabel(Style::TextStyle style, Tone tone, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new ElidedLabel(ElidedLabel::everyLine, Qt::ElideMiddle, this))
{
    auto *layout = bareRow(this, Style::Spacing::snug);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    takeWidth(m_text, QSizePolicy::Preferred);
    // The text takes the widget's font, so a caller may make it bolder.
    setFont(Style::font(style));
    setTone(tone);
    drawSymbol();
}

SymbolLabel::SymbolLabel(const QString &symbolName, const QString &text, Style::TextStyle style, Tone tone,
                         QWidget *parent)
    : SymbolLabel(style, tone, parent)
{
    // The other constructor has finished by now, so the parts exist and the symbol is drawn in the
    // tone's colour.
    setSymbol(symbolName);
    setText(text);
}

void SymbolLabel::setSymbol(const QString &symbolName)
{
    if (symbolName == m_symbol)
        return;
    m_symbol = symbolName;
    drawSymbol();
}

void SymbolLabel::setText(const QString &text)
{
    m_text->setText(text);
}

QString SymbolLabel::text() const
{
    return m_text->text();
}

void SymbolLabel::setTone(Tone tone)
{
    m_tone = tone;
    switch (tone) {
    case Tone::plain: Style::makePlain(this); break;
    case Tone::secondary: Style::makeSecondary(this); break;
    case Tone::warning: Style::makeWarning(this); break;
    }
    drawSymbol();
}

void SymbolLabel::setContent(const QString &symbolName, const QString &text, Tone tone)
{
    setText(text);
    // setTone restyles without comparing, so an unchanged tone is skipped here.
    if (tone != m_tone)
        setTone(tone);
    setSymbol(symbolName);
}

void SymbolLabel::setElided(Qt::TextElideMode mode)
{
    m_text->setMaximumLines(1);
    m_text->setElideMode(mode);
    takeWidth(m_text, QSizePolicy::Ignored);
}

void SymbolLabel::setKeptWhole()
{
    m_text->setMaximumLines(1);
    takeWidth(m_text, QSizePolicy::Minimum);
    // The label takes the same policy as its text, so a layout around it also treats the wanted
    // width as the least.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

void SymbolLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        drawSymbol();
}

void SymbolLabel::drawSymbol()
{
    // A layout gives a hidden widget no room, so without a symbol the text starts at the left
    // edge.
    m_icon->setVisible(!m_symbol.isEmpty());
    if (m_symbol.isEmpty())
        return;
    // The font's height is the side of the square: 16 at a ratio of 2 gives a pixmap of 32 by 32
    // pixels shown at 16 by 16.
    const int side = QFontMetrics(font()).height();
    m_icon->setPixmap(SymbolIcons::icon(m_symbol, palette().color(QPalette::WindowText))
                          .pixmap(QSize(side, side), devicePixelRatioF()));
    m_icon->setFixedSize(side, side);
}
