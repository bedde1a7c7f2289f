/*
 * Lays out a symbol beside a title with its value below, and fills in symbol and value through
 * setValue. The texts live in the labels alone, where title and value read them back, while the
 * symbol's name and warning state are kept to tell whether it must be drawn again.
 */
#include "views/widgets/SidebarMetric.h"

#include "views/widgets/BareLayouts.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/SidebarParts.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

SidebarMetric::SidebarMetric(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *row = bareRow(this, Style::Spacing::relaxed);
    m_symbol = new QLabel(this);
    // The 14 wide symbol is centred in 18, which leaves 2 on each side and starts the texts at the
    // same place whatever the symbol's shape.
    m_symbol->setFixedWidth(18);
    m_symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(m_symbol, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(Style::Spacing::hairline);
    m_title = SidebarParts::sectionLabel(title, this);
    texts->addWidget(m_title);
    m_value = new ElidedLabel(ElidedLabel::everyLine, Qt::ElideMiddle, this);
    Style::apply(m_value, Style::TextStyle::callout);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
}

void SidebarMetric::setValue(const QString &value, const QString &symbolName, bool warns)
{
    // Static, so the pattern is built once for all metrics. The option makes wider Unicode spaces
    // count as well as the ASCII ones.
    static const QRegularExpression space(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption);
    // A value of one long word (a file name) cannot wrap: it is shortened in the middle to the width instead.
    m_value->setMaximumLines(value.contains(space) ? ElidedLabel::everyLine : 1);
    m_value->setText(value);
    // A call that changes only the text keeps the pixmap already drawn.
    if (symbolName != m_symbolName || warns != m_warns) {
        m_symbolName = symbolName;
        m_warns = warns;
        // Drawn in the subdued colour, as the titles are, unless it warns.
        const QColor colour = warns ? Style::warning(palette()) : Style::secondaryText(palette());
        m_symbol->setPixmap(SymbolIcons::icon(symbolName, colour).pixmap(14, 14));
    }
    setAccessibleName(title() + QStringLiteral(": ") + value);
}

QString SidebarMetric::title() const
{
    return m_title->text();
}

QString SidebarMetric::value() const
{
    return m_value->text();
}
