#include "views/archive/ArchiveHealthRowDelegate.h"

#include "views/archive/ArchiveHealthListModel.h"
#include "views/archive/ArchiveHealthRecordList.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

constexpr int cardPadding = Style::Spacing::wide;
constexpr int cardColumnSpacing = Style::Spacing::inset;
constexpr int headingSpacing = Style::Spacing::inset;
constexpr int iconColumnWidth = 24;
constexpr int textSpacing = Style::Spacing::tight;
constexpr int buttonSpacing = Style::Spacing::snug;
constexpr int badgeSpacing = Style::Spacing::regular;
constexpr int cornerRadius = Style::Radius::panel;
constexpr qsizetype measuredWidthsKept = 2;

QFont buttonFont()
{
    return Style::font(Style::TextStyle::subheadline);
}

} // namespace

ArchiveHealthRowDelegate::ArchiveHealthRowDelegate(ArchiveHealthRecordList *list)
    : QStyledItemDelegate(list)
    , m_list(list)
    , m_buttonModel(new QPushButton(list))
{
    m_buttonModel->hide();
    m_buttonModel->setFont(buttonFont());
}

QSize ArchiveHealthRowDelegate::buttonSize(const QString &text) const
{
    const auto known = m_buttonSizes.constFind(text);
    if (known != m_buttonSizes.constEnd())
        return *known;
    m_buttonModel->setText(text);
    const QSize size = m_buttonModel->sizeHint();
    m_buttonSizes.insert(text, size);
    return size;
}

int ArchiveHealthRowDelegate::wrappedHeight(const QString &text, const QFont &font, int width) const
{
    const QFontMetrics metrics(font);
    // Most titles fit one line: measured alone they need no line breaking.
    if (metrics.horizontalAdvance(text) <= width)
        return metrics.lineSpacing();
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text).height()
        + metrics.leading();
}

ArchiveHealthRowDelegate::CardLayout ArchiveHealthRowDelegate::layoutCard(const ArchiveHealthRow &row,
                                                                          const QRect &card) const
{
    CardLayout layout;
    const QRect content = card.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    const QList<ArchiveHealthRow::Action> actions = row.actions();

    int actionsWidth = 0;
    int actionsHeight = 0;
    QList<QSize> buttonSizes;
    for (ArchiveHealthRow::Action action : actions) {
        const QSize size = buttonSize(ArchiveHealthRow::actionText(action));
        buttonSizes.append(size);
        actionsWidth += size.width() + (buttonSizes.size() > 1 ? buttonSpacing : 0);
        actionsHeight = std::max(actionsHeight, size.height());
    }

    // The heading: the icon, the texts taking what is left, the buttons at the end.
    const int iconSide = QFontMetrics(Style::font(Style::TextStyle::title3)).height();
    const int textLeft = content.left() + iconColumnWidth + headingSpacing;
    const int textWidth = std::max(0, content.right() + 1 - actionsWidth - headingSpacing - textLeft);
    const int titleHeight = wrappedHeight(row.item.title, Style::font(Style::TextStyle::headline), textWidth);
    // As tall as a label of the same text: a line and its leading.
    const int captionHeight = QFontMetrics(Style::font(Style::TextStyle::caption2)).lineSpacing();
    int y = content.top();
    layout.title = QRect(textLeft, y, textWidth, titleHeight);
    y += titleHeight + textSpacing;
    layout.fileName = QRect(textLeft, y, textWidth, captionHeight);
    y += captionHeight;
    if (row.item.updatedAt) {
        y += textSpacing;
        layout.updated = QRect(textLeft, y, textWidth, captionHeight);
        y += captionHeight;
    }
    const int headingHeight = std::max({iconSide, y - content.top(), actionsHeight});
    layout.icon = QRect(content.left() + (iconColumnWidth - iconSide) / 2, content.top(), iconSide, iconSide);
    int x = content.right() + 1 - actionsWidth;
    for (const QSize &size : std::as_const(buttonSizes)) {
        layout.buttons.append(QRect(QPoint(x, content.top() + (headingHeight - size.height()) / 2), size));
        x += size.width() + buttonSpacing;
    }
    y = content.top() + headingHeight + cardColumnSpacing;

    x = content.left();
    int badgeHeight = 0;
    for (const HealthBadge &badge : row.badges()) {
        const QSize size = badge.size();
        layout.badges.append(QRect(QPoint(x, y), size));
        x += size.width() + badgeSpacing;
        badgeHeight = std::max(badgeHeight, size.height());
    }
    y += badgeHeight;

    if (const std::optional<QString> explanation = ArchiveHealthRow::explanation(row.item)) {
        y += cardColumnSpacing;
        const int height = wrappedHeight(*explanation, Style::font(Style::TextStyle::caption), content.width());
        layout.explanation = QRect(content.left(), y, content.width(), height);
        y += height;
    }
    layout.height = y + cardPadding - card.top();
    return layout;
}

int ArchiveHealthRowDelegate::rowHeight(int row, int width) const
{
    auto measured = std::ranges::find(m_measured, width, &MeasuredWidth::width);
    if (measured == m_measured.end()) {
        if (m_measured.size() == measuredWidthsKept)
            m_measured.removeFirst();
        m_measured.append(MeasuredWidth{width, {}});
        measured = m_measured.end() - 1;
    }
    const auto *model = static_cast<const ArchiveHealthListModel *>(m_list->model());
    if (measured->heights.size() != model->rowCount())
        measured->heights = QList<int>(model->rowCount(), 0);
    int &height = measured->heights[row];
    if (height == 0) {
        height = layoutCard(model->row(row), QRect(0, 0, width, 0)).height;
        if (row + 1 < model->rowCount())
            height += cardSpacing;
    }
    return height;
}

void ArchiveHealthRowDelegate::forgetHeights()
{
    m_measured.clear();
    m_buttonSizes.clear();
    m_buttonModel->setFont(buttonFont());
}

QSize ArchiveHealthRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = m_list->viewport()->width();
    return {width, rowHeight(index.row(), width)};
}

void ArchiveHealthRowDelegate::paintButton(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect,
                                           const QString &text, int row, int action) const
{
    QStyleOptionButton button;
    button.initFrom(m_buttonModel);
    button.palette = option.palette;
    button.rect = rect;
    button.text = text;
    button.fontMetrics = QFontMetrics(m_buttonModel->font());
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    if (option.state & QStyle::State_Active)
        button.state |= QStyle::State_Active;
    const ArchiveHealthRecordList::ActionPlace place{row, action};
    if (m_list->hoveredAction() == place)
        button.state |= QStyle::State_MouseOver;
    if (m_list->pressedAction() == place) {
        button.state |= QStyle::State_Sunken;
        button.state &= ~QStyle::State_Raised;
    }
    if (m_list->hasFocus() && m_list->focusedAction() == place)
        button.state |= QStyle::State_HasFocus;
    painter->setFont(m_buttonModel->font());
    m_list->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_buttonModel);
}

void ArchiveHealthRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ArchiveHealthListModel *>(index.model());
    if (!model)
        return;
    const ArchiveHealthRow &row = model->row(index.row());
    QRect card = option.rect;
    if (index.row() + 1 < model->rowCount())
        card.setBottom(card.bottom() - cardSpacing);
    const CardLayout layout = layoutCard(row, card);
    const QPalette &palette = option.palette;
    const QColor secondary = Style::secondaryText(palette);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter->fillPath(shape, Style::controlBackground(palette));
    QColor edge = row.isInvalid() ? Style::warning(palette) : palette.color(QPalette::WindowText);
    edge.setAlphaF(row.isInvalid() ? Style::Alpha::edge : Style::Alpha::faint);
    painter->setPen(QPen(edge, 1));
    painter->drawPath(shape);

    const QColor iconColour = row.isInvalid() ? Style::warning(palette) : Style::accent(palette);
    SymbolIcons::icon(row.iconSymbol(), iconColour).paint(painter, layout.icon);

    painter->setPen(palette.color(QPalette::WindowText));
    painter->setFont(Style::font(Style::TextStyle::headline));
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.item.title);

    const QFont caption2 = Style::font(Style::TextStyle::caption2);
    painter->setFont(caption2);
    painter->setPen(secondary);
    // The start and the end of a long file name both stay readable.
    painter->drawText(layout.fileName, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(caption2).elidedText(row.recordFileName(), Qt::ElideMiddle, layout.fileName.width()));
    if (const std::optional<QString> updated = row.updatedLine())
        painter->drawText(layout.updated, Qt::AlignLeft | Qt::AlignVCenter, *updated);

    const QList<ArchiveHealthRow::Action> actions = row.actions();
    for (qsizetype action = 0; action < actions.size(); ++action)
        paintButton(painter, option, layout.buttons.at(action), ArchiveHealthRow::actionText(actions.at(action)),
                    index.row(), int(action));

    const QList<HealthBadge> badges = row.badges();
    for (qsizetype badge = 0; badge < badges.size(); ++badge)
        badges.at(badge).paint(painter, layout.badges.at(badge), palette);

    if (const std::optional<QString> explanation = ArchiveHealthRow::explanation(row.item)) {
        painter->setFont(Style::font(Style::TextStyle::caption));
        painter->setPen(secondary);
        painter->drawText(layout.explanation, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *explanation);
    }
    painter->restore();
}
