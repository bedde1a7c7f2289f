/*
 * Stacks a title, a figure and a detail line in a rounded panel, in one of two sizes chosen at
 * construction. The three labels hold the strings themselves: the setters write to them, the
 * getters read them back, and no other copy is kept. The accessible name is built from the same
 * labels, so each setter rebuilds it after changing its label.
 */
#include "views/archive/ArchiveMetricTile.h"

#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// The labels start without a parent and are owned by the tile once the layouts below take them in.
ArchiveMetricTile::ArchiveMetricTile(Kind kind, const QString &title, const QString &systemImage, QWidget *parent)
    : RoundedPanel(&Style::controlBackground, Style::Radius::tile, parent)
    , m_title(new QLabel(title))
    , m_value(new QLabel)
    , m_detail(new QLabel)
{
    const bool summary = kind == Kind::summary;
    setMinimumHeight(summary ? 88 : 76);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Style::margins(Style::Spacing::inset));
    column->setSpacing(summary ? Style::Spacing::regular : Style::Spacing::snug);

    QFont titleFont = Style::font(Style::TextStyle::caption);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    Style::makeSecondary(m_title);
    if (summary) {
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(Style::Spacing::tight);
        auto *icon = new QLabel;
        // The symbol is as high as a line of the title font, so the two match.
        const int size = QFontMetrics(titleFont).height();
        icon->setPixmap(SymbolIcons::icon(systemImage, Style::secondaryText(palette())).pixmap(size, size));
        titleRow->addWidget(icon);
        titleRow->addWidget(m_title, 1);
        column->addLayout(titleRow);
    } else {
        column->addWidget(m_title);
    }

    QFont valueFont = Style::font(summary ? Style::TextStyle::title2 : Style::TextStyle::title3);
    valueFont.setWeight(QFont::DemiBold);
    m_value->setFont(valueFont);
    // Plain text keeps a value that looks like markup from being read as rich text.
    m_value->setTextFormat(Qt::PlainText);
    m_detail->setTextFormat(Qt::PlainText);
    column->addWidget(m_value);

    Style::apply(m_detail, Style::TextStyle::caption2, true);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    // Spare height goes below the detail line, so the lines stay together at the top.
    column->addStretch(1);
    updateAccessibleName();
}

void ArchiveMetricTile::setValue(const QString &value)
{
    setTextIfChanged(m_value, value);
    updateAccessibleName();
}

void ArchiveMetricTile::setDetail(const QString &detail)
{
    setTextIfChanged(m_detail, detail);
    updateAccessibleName();
}

QString ArchiveMetricTile::title() const { return m_title->text(); }
QString ArchiveMetricTile::value() const { return m_value->text(); }
QString ArchiveMetricTile::detail() const { return m_detail->text(); }

// Screen readers meet the tile as one element that reads its three lines.
void ArchiveMetricTile::updateAccessibleName()
{
    // A title "Records", a value "12" and a detail "Checked" give "Records, 12, Checked".
    setAccessibleName(QStringList{m_title->text(), m_value->text(), m_detail->text()}.join(QStringLiteral(", ")));
}
