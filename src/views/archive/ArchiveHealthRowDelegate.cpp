/*
 * Measures and paints the cards of the record list. `sizeHint` asks `rowHeight`, which adds up a
 * card's height without placing its parts, while `paint` asks `layoutCard` for the rectangles;
 * both go through `measureHeading` and `explanationHeight`, and their sums must stay equal or
 * cards would be cut off or leave gaps. The const methods fill caches of text widths, wrapped
 * heights, badge sizes and row heights. `restyle` empties them when fonts or style change, and
 * `forgetHeights` drops row heights when records change.
 */
#include "views/archive/ArchiveHealthRowDelegate.h"

#include "views/archive/ArchiveHealthListModel.h"
#include "views/archive/ArchiveHealthRecordList.h"
#include "views/widgets/ElidedText.h"
#include "views/widgets/ItemRoleValue.h"
#include "views/widgets/RoundedPanel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QPainter>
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
// Two widths are remembered at once, so a layout that swings between two of them does not measure
// the cards again at each turn.
constexpr qsizetype measuredWidthsKept = 2;

QFont buttonFont()
{
    return Style::font(Style::TextStyle::subheadline);
}

// `restyle` walks this list to fill the button sizes. An action added to the enum must be added
// here too, and the size array must grow with it, since the action's value is the index into that
// array.
constexpr ArchiveHealthRow::Action everyAction[] = {ArchiveHealthRow::Action::revealRecord, ArchiveHealthRow::Action::open,
                                                    ArchiveHealthRow::Action::revealMedia,
                                                    ArchiveHealthRow::Action::locateMedia};

} // namespace

// The hidden button is a child of the list and serves as the pattern for size and look. `restyle`
// has to run here, because until then the shared sizes are zero and the letter table is empty.
ArchiveHealthRowDelegate::ArchiveHealthRowDelegate(ArchiveHealthRecordList *list)
    : QStyledItemDelegate(list)
    , m_list(list)
    , m_buttonModel(new QPushButton(list))
{
    m_buttonModel->hide();
    restyle();
}

void ArchiveHealthRowDelegate::restyle()
{
    // The font is set before the size hints are taken below, as they depend on it.
    m_buttonModel->setFont(buttonFont());
    CardStyle style;
    style.headline = Style::font(Style::TextStyle::headline);
    style.caption = Style::font(Style::TextStyle::caption);
    style.caption2 = Style::font(Style::TextStyle::caption2);
    style.badge = HealthBadge::font();
    style.iconSide = QFontMetrics(Style::font(Style::TextStyle::title3)).height();
    style.headlineHeight = QFontMetrics(style.headline).lineSpacing();
    const QFontMetrics headlineMetrics(style.headline);
    for (std::size_t letter = 0; letter < style.headlineLetterAdvances.size(); ++letter) {
        // Control characters get 0, which `unshapedTitleWidth` takes as "cannot be judged". A
        // title holding a line feed (0x0a) thus goes to the slower measurement instead of being
        // counted as one line.
        const bool control = letter < 0x20 || (letter >= 0x7f && letter < 0xa0);
        style.headlineLetterAdvances.at(letter) =
            control ? 0 : headlineMetrics.horizontalAdvance(QChar(char16_t(letter)));
    }
    style.headlineKerningRoom = std::ranges::max(style.headlineLetterAdvances);
    // As tall as a label of the same text: a line and its leading.
    style.captionHeight = QFontMetrics(style.caption2).lineSpacing();
    // Every badge is one line of the same font.
    style.badgeHeight = HealthBadge().size(style.badge).height();
    // A size hint depends on the text, so the one button is given each label in turn. The text it
    // is left with does not matter: painting passes its own.
    for (ArchiveHealthRow::Action action : everyAction) {
        m_buttonModel->setText(ArchiveHealthRow::actionText(action));
        style.buttonSizes.at(std::size_t(action)) = m_buttonModel->sizeHint();
    }
    m_style = std::move(style);
    // These sizes were measured in the fonts just replaced. Left in place, they would be found
    // again under the same texts and give cards of the old height.
    m_titleAdvances.clear();
    m_wrappedHeights.clear();
    m_badgeSizes.clear();
    m_lastExplanation = {};
    forgetHeights();
}

// Height of a text broken at word boundaries to the given width, remembered by text and width. The
// rectangle's height of 1 << 20 is merely room enough not to limit the lines, and a width of zero
// or less is raised to 1. The leading added at the end gives the last line the same spacing as the
// one-line case, which uses `lineSpacing`.
int ArchiveHealthRowDelegate::wrappedHeight(const QString &text, const QFont &font, int width) const
{
    const std::pair key(text, width);
    const auto known = m_wrappedHeights.constFind(key);
    if (known != m_wrappedHeights.constEnd())
        return *known;
    const QFontMetrics metrics(font);
    // Measured alone, a text that fits one line needs no line breaking.
    const int height = metrics.horizontalAdvance(text) <= width
        ? metrics.lineSpacing()
        : metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text).height()
            + metrics.leading();
    m_wrappedHeights.insert(key, height);
    return height;
}

// An estimate on the wide side: the room for kerning plus each letter's own advance. With a widest
// letter of 14 and letters of 10, 8 and 12 it gives 14 + 30 = 44. The first letter with no usable
// advance ends the sum with none, and an empty title gives the room alone.
std::optional<int> ArchiveHealthRowDelegate::unshapedTitleWidth(const QString &title) const
{
    int width = m_style.headlineKerningRoom;
    for (const QChar character : title) {
        const std::size_t letter = character.unicode();
        const int advance = letter < m_style.headlineLetterAdvances.size() ? m_style.headlineLetterAdvances.at(letter) : 0;
        if (advance == 0)
            return std::nullopt;
        width += advance;
    }
    return width;
}

// Three attempts, from cheap to dear: the sum of the letters, the shaped width of the whole title,
// then line breaking. For a width of 300, a title estimated at 305 but shaped to 290 fails the
// first, passes the second and still takes one line.
int ArchiveHealthRowDelegate::titleHeight(const QString &title, int width) const
{
    // Every card is measured whenever the records change, and shaping ten thousand titles held the window for
    // tens of milliseconds: a title whose letters' own advances fit needs neither shaping nor a lookup. Only
    // Latin-1 text is sure to be drawn in the font itself; a glyph of another script may come from a wider font.
    if (const std::optional<int> unshaped = unshapedTitleWidth(title); unshaped && *unshaped <= width)
        return m_style.headlineHeight;
    // Remembered by title without the width, as one shaped advance can be compared with whatever
    // width is asked for.
    auto advance = m_titleAdvances.constFind(title);
    if (advance == m_titleAdvances.constEnd())
        advance = m_titleAdvances.insert(title, QFontMetrics(m_style.headline).horizontalAdvance(title));
    // Most titles fit one line, whatever the width.
    if (*advance <= width)
        return m_style.headlineHeight;
    return wrappedHeight(title, m_style.headline, width);
}

int ArchiveHealthRowDelegate::explanationHeight(const std::optional<QString> &explanation, int contentWidth) const
{
    if (!explanation)
        return 0;
    // Both text and width must match the last ones. The starting width of -1 keeps a fresh entry
    // from matching an ordinary content width.
    if (m_lastExplanation.width != contentWidth || m_lastExplanation.text != *explanation)
        m_lastExplanation = {*explanation, contentWidth, wrappedHeight(*explanation, m_style.caption, contentWidth)};
    return m_lastExplanation.height;
}

// Remembered by title alone, so badges with the same title share a size whatever their symbol or
// tone.
QSize ArchiveHealthRowDelegate::badgeSize(const HealthBadge &badge) const
{
    auto size = m_badgeSizes.constFind(badge.title);
    if (size == m_badgeSizes.constEnd())
        size = m_badgeSizes.insert(badge.title, badge.size(m_style.badge));
    return *size;
}

// Shared by the height sum and the layout, so that both see the same wrapping. The buttons are
// measured first because the texts get only the width left beside them: a card with three buttons
// has a narrower title, which may take more lines than it would beside one.
ArchiveHealthRowDelegate::Heading ArchiveHealthRowDelegate::measureHeading(const ArchiveHealthRow &row,
                                                                           int contentWidth) const
{
    Heading heading;
    heading.actions = row.actions();
    int actionsHeight = 0;
    for (ArchiveHealthRow::Action action : std::as_const(heading.actions)) {
        const QSize size = m_style.buttonSizes.at(std::size_t(action));
        // The gap is added before each button but the first: three buttons of 60, 90 and 100 take
        // 250 and two gaps.
        heading.actionsWidth += size.width() + (heading.actionsWidth > 0 ? buttonSpacing : 0);
        actionsHeight = std::max(actionsHeight, size.height());
    }
    // The icon, the texts taking what is left, the buttons at the end.
    heading.textWidth = std::max(0, contentWidth - heading.actionsWidth - headingSpacing - iconColumnWidth - headingSpacing);
    heading.titleHeight = titleHeight(row.item.title, heading.textWidth);
    int texts = heading.titleHeight + textSpacing + m_style.captionHeight;
    // The date line counts only when the record has a date, under the same condition by which
    // `layoutCard` places it.
    if (row.item.updatedAt)
        texts += textSpacing + m_style.captionHeight;
    // The tallest of icon, texts and buttons sets the height. The buttons can decide it when the
    // title is short and the date is absent.
    heading.height = std::max({m_style.iconSide, texts, actionsHeight});
    return heading;
}

// Only the card's position and width are used; its height plays no part, and the height needed is
// returned in the layout. The vertical steps here must match the sum in `rowHeight` term by term.
ArchiveHealthRowDelegate::CardLayout ArchiveHealthRowDelegate::layoutCard(const ArchiveHealthRow &row,
                                                                          const QRect &card) const
{
    CardLayout layout;
    const QRect content = card.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    const Heading heading = measureHeading(row, content.width());

    const int textLeft = content.left() + iconColumnWidth + headingSpacing;
    int y = content.top();
    layout.title = QRect(textLeft, y, heading.textWidth, heading.titleHeight);
    y += heading.titleHeight + textSpacing;
    layout.fileName = QRect(textLeft, y, heading.textWidth, m_style.captionHeight);
    if (row.item.updatedAt)
        layout.updated = QRect(textLeft, y + m_style.captionHeight + textSpacing, heading.textWidth, m_style.captionHeight);
    const int iconSide = m_style.iconSide;
    // Centred across the icon column: a side of 20 in the column of 24 starts 2 in from the left.
    layout.icon = QRect(content.left() + (iconColumnWidth - iconSide) / 2, content.top(), iconSide, iconSide);
    // `QRect::right` is the last pixel inside, so 1 is added to get the edge itself. Content from
    // 0 with a width of 400 has its right at 399; buttons taking 190 then start at 400 - 190 = 210
    // and end flush with the content.
    int x = content.right() + 1 - heading.actionsWidth;
    for (ArchiveHealthRow::Action action : heading.actions) {
        const QSize size = m_style.buttonSizes.at(std::size_t(action));
        // Each button is centred on the heading's height: one 30 tall in a heading of 60 starts 15
        // down.
        layout.buttons.append(QRect(QPoint(x, content.top() + (heading.height - size.height()) / 2), size));
        x += size.width() + buttonSpacing;
    }
    // The badges start below the whole heading, whichever of its parts was the tallest.
    y = content.top() + heading.height + cardColumnSpacing;

    x = content.left();
    for (const HealthBadge &badge : row.badges()) {
        const QSize size = badgeSize(badge);
        layout.badges.append(QRect(QPoint(x, y), size));
        x += size.width() + badgeSpacing;
    }
    y += m_style.badgeHeight;

    const std::optional<QString> explanation = ArchiveHealthRow::explanation(row.item);
    // Without an explanation its gap is left out as well, so the card ends right after the badges
    // and the padding.
    if (explanation) {
        y += cardColumnSpacing;
        layout.explanation = QRect(content.left(), y, content.width(), explanationHeight(explanation, content.width()));
        y += layout.explanation.height();
    }
    layout.height = y + cardPadding - card.top();
    return layout;
}

// Height of one row, measured when first asked for and then remembered per list width. A 0 in the
// list means "not measured yet", so heights can be dropped one at a time. The row must lie within
// the model's rows, as it is used as an index without a check.
int ArchiveHealthRowDelegate::rowHeight(int row, int width) const
{
    auto measured = std::ranges::find(m_measured, width, &MeasuredWidth::width);
    if (measured == m_measured.end()) {
        // Widths are appended at the end, so the first entry is the one added longest ago. The
        // iterator is taken anew after the append, which may have moved the entries.
        if (m_measured.size() == measuredWidthsKept)
            m_measured.removeFirst();
        m_measured.append(MeasuredWidth{width, {}});
        measured = m_measured.end() - 1;
    }
    const QAbstractItemModel *model = m_list->model();
    // A changed row count drops the heights at this width. Records replaced by as many others do
    // not show here, and that is what `forgetHeights` is for.
    if (measured->heights.size() != model->rowCount())
        measured->heights = QList<int>(model->rowCount(), 0);
    int &height = measured->heights[row];
    if (height == 0) {
        // The variant is kept in a local for as long as the item is read, since the item may lie
        // inside it.
        const QVariant recordValue = model->index(row, 0).data(ArchiveHealthListModel::recordRole);
        const ArchiveHealthItem *item = itemRoleValue<ArchiveHealthItem>(recordValue);
        // No record, no height: the entry stays 0, so the next request tries again.
        if (!item)
            return 0;
        // The same sum as the card's layout, without placing its parts: every card is measured.
        const ArchiveHealthRow record{*item};
        const int contentWidth = width - 2 * cardPadding;
        const int explanation = explanationHeight(ArchiveHealthRow::explanation(record.item), contentWidth);
        height = 2 * cardPadding + measureHeading(record, contentWidth).height + cardColumnSpacing + m_style.badgeHeight
            + (explanation > 0 ? cardColumnSpacing + explanation : 0);
        // The last row has no gap below it. If a row is added after it, the changed row count has
        // its height measured again, this time with the gap.
        if (row + 1 < model->rowCount())
            height += cardSpacing;
    }
    return height;
}

void ArchiveHealthRowDelegate::forgetHeights()
{
    m_measured.clear();
}

// Setting 0 marks the rows as unmeasured, and their next request fills them in. Rows past the end
// of a list are skipped, because a list kept for another width may be shorter.
void ArchiveHealthRowDelegate::forgetHeights(int first, int last)
{
    for (MeasuredWidth &measured : m_measured) {
        for (int row = first; row <= last && row < measured.heights.size(); ++row)
            measured.heights[row] = 0;
    }
}

// The width is the viewport's, not the option's, so a change of the list's width leads to another
// set of heights.
QSize ArchiveHealthRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = m_list->viewport()->width();
    return {width, rowHeight(index.row(), width)};
}

// `action` is the button's place in the row, not the enum's value. On a card that offers only open
// and locate, locate is place 1 although its case is the fourth.
void ArchiveHealthRowDelegate::paintButton(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect,
                                           const QString &text, int row, int action) const
{
    QStyleOptionButton button;
    // `initFrom` fills in palette, rectangle, font metrics and state from the hidden button, so it
    // must come first; the lines below replace what belongs to the painted one.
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
    // A pressed button is drawn sunken in place of raised, since the two states exclude each
    // other.
    if (m_list->pressedAction() == place) {
        button.state |= QStyle::State_Sunken;
        button.state &= ~QStyle::State_Raised;
    }
    // The list remembers its focused button even without the focus itself, so both are asked
    // before the focus mark is drawn.
    if (m_list->hasFocus() && m_list->focusedAction() == place)
        button.state |= QStyle::State_HasFocus;
    painter->setFont(m_buttonModel->font());
    m_list->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_buttonModel);
}

void ArchiveHealthRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // Held until the end of the painting: the row refers to the item, which may live inside this
    // variant.
    const QVariant record = index.data(ArchiveHealthListModel::recordRole);
    const ArchiveHealthItem *item = itemRoleValue<ArchiveHealthItem>(record);
    if (!item)
        return;
    const ArchiveHealthRow row{*item};
    QRect card = option.rect;
    // Takes off the gap that `rowHeight` added, under the same condition, so that the background
    // does not run into the space between two cards.
    if (index.row() + 1 < index.model()->rowCount())
        card.setBottom(card.bottom() - cardSpacing);
    const CardLayout layout = layoutCard(row, card);
    const QPalette &palette = option.palette;
    const QColor secondary = Style::secondaryText(palette);

    // Pen, font and render hint are changed below; saving and restoring keeps them from reaching
    // the next row painted.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A damaged record's card must be told apart at a glance; an ordinary one's edge only shapes the list.
    const QColor edge = row.isInvalid() ? Style::warningEdge(palette)
                                        : Style::withAlpha(palette.color(QPalette::WindowText), Style::Alpha::faint);
    RoundedPanel::paint(*painter, card, Style::controlBackground(palette), cornerRadius, edge);

    const QColor iconColour = row.isInvalid() ? Style::warning(palette) : Style::accent(palette);
    SymbolIcons::icon(row.iconSymbol(), iconColour).paint(painter, layout.icon);

    painter->setPen(palette.color(QPalette::WindowText));
    painter->setFont(m_style.headline);
    // Wrapped and aligned to the top, as the rectangle was measured: a long title fills its lines
    // downward.
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.item.title);

    const QFont &caption2 = m_style.caption2;
    painter->setFont(caption2);
    painter->setPen(secondary);
    // The start and the end of a long file name both stay readable.
    painter->drawText(layout.fileName, Qt::AlignLeft | Qt::AlignVCenter,
                      ElidedText::fitted(row.recordFileName(), caption2, layout.fileName.width(), Qt::ElideMiddle));
    if (const std::optional<QString> updated = row.updatedLine())
        painter->drawText(layout.updated, Qt::AlignLeft | Qt::AlignVCenter, *updated);

    const ArchiveHealthRow::Actions actions = row.actions();
    // The layout took its buttons from the same `actions()` of the same row, so the places match
    // one to one. The place passed on is the one the list compares with its hovered, pressed and
    // focused button.
    for (qsizetype action = 0; action < actions.size(); ++action)
        paintButton(painter, option, layout.buttons.at(action), ArchiveHealthRow::actionText(actions.at(action)),
                    index.row(), int(action));

    const QList<HealthBadge> badges = row.badges();
    for (qsizetype badge = 0; badge < badges.size(); ++badge)
        badges.at(badge).paint(painter, layout.badges.at(badge), palette, m_style.badge);

    if (const std::optional<QString> explanation = ArchiveHealthRow::explanation(row.item)) {
        painter->setFont(m_style.caption);
        painter->setPen(secondary);
        // The explanation is asked of the same item as in the layout, so a text here has a
        // rectangle waiting for it.
        painter->drawText(layout.explanation, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *explanation);
    }
    painter->restore();
}
