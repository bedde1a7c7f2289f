/*
 * Shows a symbol beside a title and a value, and fits the value to the width it gets. setValue()
 * stores the whole value and fitValue() derives the shown text from it, again on each resize, so a
 * shortened text can grow back when the widget widens.
 */
#include "SidebarMetric.h"

#include "BareLayouts.h"
#include "OutsideText.h"
#include "QuietUpdates.h"
#include "SidebarParts.h"
#include "Style.h"
#include "SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

SidebarMetric::SidebarMetric(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *row = bareRow(this, 10);
    m_symbol = new QLabel(this);
    m_symbol->setFixedWidth(18);
    m_symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(m_symbol, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = SidebarParts::sectionLabel(title, this);
    texts->addWidget(m_title);
    m_value = new QLabel(this);
    Style::apply(m_value, Style::TextStyle::callout);
    m_value->setWordWrap(true);
    m_value->setTextFormat(Qt::PlainText);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
}

void SidebarMetric::setValue(const QString &value, const QString &symbolName)
{
    // Stored before fitValue(), which reads it.
    m_fullValue = value;
    fitValue();
    // The pixmap is drawn again only for another symbol name.
    if (symbolName != m_symbolName) {
        m_symbolName = symbolName;
        // Drawn in the subdued colour, as the titles are.
        m_symbol->setPixmap(SymbolIcons::icon(symbolName, Style::secondaryText(palette())).pixmap(14, 14));
    }
    // Built from the whole value, so assistive technology isn't given the shortened one.
    setAccessibleName(title() + QStringLiteral(": ") + value);
}

QString SidebarMetric::title() const
{
    return m_title->text();
}

void SidebarMetric::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitValue();
}

void SidebarMetric::fitValue()
{
    // With Unicode properties on, \s also matches spaces beyond ASCII. Static, so the pattern is
    // built once for all instances.
    static const QRegularExpression space(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption);
    const int width = m_value->contentsRect().width();
    const bool isOneWord = !m_fullValue.contains(space);
    // "weekly_planning_call.m4a" has no space and is cut in its middle when too wide; "weekly
    // planning call.m4a" is left whole and wraps. A width of 0 or less also leaves the value
    // whole, as there is nothing to fit it to yet.
    const QString shown = isOneWord && width > 0 ? m_value->fontMetrics().elidedText(m_fullValue, Qt::ElideMiddle, width)
                                                 : m_fullValue;
    showText(m_value, shown);
    // The tooltip is there only while something is cut, and is cleared once the value fits again.
    m_value->setToolTip(shown == m_fullValue ? QString() : plainToolTip(m_fullValue));
}
