/*
 * Measures and paints the cards of the list. layoutCard() alone decides where things go:
 * sizeHint() runs it at the origin to learn a card's height, and paint() and
 * updateEditorGeometry() run it again on the rectangle the view hands them. Nothing is remembered
 * between these calls, so measured room, drawn parts and the button agree only while all three
 * pass the same row, number of details and width. An index that gives no card is left unpainted
 * and falls back to the base class's size.
 */
#include "views/inbox/RecordingChoiceRowDelegate.h"

#include "views/inbox/RecordingChoiceListModel.h"
#include "views/widgets/ElidedText.h"
#include "views/widgets/ItemRoleValue.h"
#include "views/widgets/RoundedPanel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace {

// The icon is centred in a column of this fixed width, so the text beside it starts at the same
// place whatever size the icon has.
constexpr int iconFrameWidth = 26;
constexpr int badgeHorizontalPadding = 7;
constexpr int badgeVerticalPadding = 3;

struct Badge {
    QString text;
    bool isAccent;
};

// layoutCard() makes one rectangle for each entry and paint() pairs them by position, so both have
// to take the badges from here, in this order.
QList<Badge> badgesOf(const RecordingChoiceRow &row)
{
    QList<Badge> badges;
    if (row.isLatest)
        badges.append({QStringLiteral("Latest"), true});
    if (row.isIncludedSample)
        badges.append({QStringLiteral("Included Sample"), false});
    return badges;
}

// Used for measuring the badges and for drawing them; a different font in either place would make
// the text miss its capsule.
QFont badgeFont()
{
    QFont font = Style::font(Style::TextStyle::caption);
    font.setWeight(QFont::DemiBold);
    return font;
}

struct TitleLines {
    QStringList lines;
    // The widest line's width.
    int width = 0;
};

// The name on at most two lines, broken between words where it can be, the second line shortened at its end.
TitleLines titleLines(const QString &title, const QFontMetrics &metrics, const QFont &font, int width)
{
    // Measured once: every card of a long inbox is measured as the list lays it out.
    const int titleWidth = metrics.horizontalAdvance(title);
    // A name that fits comes back whole on one line, and so does any name when there is no width
    // to break it at.
    if (width <= 0 || titleWidth <= width)
        return {{title}, titleWidth};
    QTextLayout layout(title, font);
    ElidedText::layOut(layout, width);
    // The space at a break counts with the first line, hence the trimming. If "Weekly planning
    // meeting" breaks after "planning ", the first length is 16 and the lines are "Weekly
    // planning" and "meeting".
    const int firstLength = layout.lineAt(0).textLength();
    const QStringList lines{title.left(firstLength).trimmed(),
                            ElidedText::fitted(title.mid(firstLength).trimmed(), font, width)};
    // The width reported is that of the text, not the width allowed, so the badges follow closely
    // after a short name instead of standing at the column's far edge.
    return {lines, std::max(metrics.horizontalAdvance(lines.first()), metrics.horizontalAdvance(lines.last()))};
}

// The room of the remove-sample button: what a push button asks for its title in the caption font, as the button
// the list places there is. A fixed size cut the title at a large font.
QSize removeButtonSize()
{
    QStyleOptionButton option;
    option.text = RecordingChoiceRowDelegate::removeSampleTitle();
    option.fontMetrics = QFontMetrics(Style::font(Style::TextStyle::caption));
    const QSize title = option.fontMetrics.size(Qt::TextShowMnemonic, option.text);
    option.rect.setSize(title);
    return QApplication::style()->sizeFromContents(QStyle::CT_PushButton, &option, title);
}

int captionLineHeight()
{
    return QFontMetrics(Style::font(Style::TextStyle::caption)).height();
}

} // namespace

QString RecordingChoiceRowDelegate::removeSampleTitle()
{
    return QStringLiteral("Remove Sample");
}

// The view is also the parent and so deletes the delegate, which is why the plain pointer kept to
// it is used without a check.
RecordingChoiceRowDelegate::RecordingChoiceRowDelegate(QListView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

// Works from the top down in the coordinates of `card`, without a painter, so that it serves
// measuring as well as drawing. `detailCount` has to be the size of the same row's details(),
// since paint() looks up one rectangle for each detail.
RecordingChoiceRowDelegate::CardLayout RecordingChoiceRowDelegate::layoutCard(const RecordingChoiceRow &row,
                                                                              qsizetype detailCount, const QRect &card)
{
    CardLayout layout;
    const QRect content = card.marginsRemoved(Style::margins(Style::Spacing::wide));
    const int iconSide = QFontMetrics(Style::font(Style::TextStyle::title3)).height();
    const int captionHeight = captionLineHeight();
    // QRect::right() is the last pixel inside, hence the 1. With content from 0 to 99 and a
    // caption height of 14 the chevron starts at 86 and ends at 99, flush with the edge.
    layout.chevron = QRect(content.right() - captionHeight + 1, content.top() + 2, captionHeight, captionHeight);
    const int columnLeft = content.left() + iconFrameWidth + Style::Spacing::wide;
    // In a very narrow card the subtraction can go below zero; the column is then empty rather
    // than of negative width.
    const int columnWidth = std::max(0, layout.chevron.left() - Style::Spacing::wide - columnLeft);

    // The title row: the name, then its badges and the room for the remove button, centred on one another.
    const QFontMetrics badgeMetrics(badgeFont());
    const int badgeHeight = badgeMetrics.height() + 2 * badgeVerticalPadding;
    // The badges come first and the remove button last. The placing loop below knows the button by
    // that last position, so nothing may be appended after it.
    QList<int> trailingWidths;
    for (const Badge &badge : badgesOf(row))
        trailingWidths.append(badgeMetrics.horizontalAdvance(badge.text) + 2 * badgeHorizontalPadding);
    if (row.isIncludedSample)
        trailingWidths.append(removeButtonSize().width());
    // Every piece brings one gap with it, which accounts for the gap between the name and the
    // first piece too.
    int trailingWidth = 0;
    for (int width : trailingWidths)
        trailingWidth += width + Style::Spacing::regular;
    const QFont titleFont = Style::font(Style::TextStyle::headline);
    const QFontMetrics titleMetrics(titleFont);
    // Beside the name where that leaves the name room; in a narrow card or at a large font, on a line of their own
    // below it, rather than pushing the name down to a few letters and running on under the chevron.
    const bool trailingBeside = trailingWidth <= columnWidth / 2
        || titleMetrics.horizontalAdvance(row.recording.folderName) + trailingWidth <= columnWidth;
    // In a column of 400, pieces taking 180 stay beside any name, as they fill less than half;
    // pieces taking 250 stay only if the name needs 150 or less. The floor of 40 keeps the width
    // above zero, at which titleLines() would return a long name unbroken.
    const TitleLines title = titleLines(row.recording.folderName, titleMetrics, titleFont,
                                        trailingBeside ? std::max(40, columnWidth - trailingWidth) : columnWidth);
    layout.titleLines = title.lines;
    const int titleWidth = title.width;
    const int titleHeight = titleMetrics.height() * int(layout.titleLines.size());
    int trailingHeight = trailingWidths.isEmpty() ? 0 : badgeHeight;
    if (row.isIncludedSample)
        trailingHeight = std::max(trailingHeight, removeButtonSize().height());
    // Beside each other, the taller of name and pieces sets the row's height and the other is
    // centred in it; otherwise the name has the row to itself.
    const int rowHeight = trailingBeside ? std::max(titleHeight, trailingHeight) : titleHeight;
    const int rowTop = content.top();
    layout.title = QRect(columnLeft, rowTop + (rowHeight - titleHeight) / 2, titleWidth, titleHeight);
    // Below the name they run on to a further line where the card is narrower still.
    int trailingTop = trailingBeside ? rowTop : rowTop + titleHeight + Style::Spacing::snug;
    const int trailingRowHeight = trailingBeside ? rowHeight : trailingHeight;
    int x = trailingBeside ? columnLeft + titleWidth + Style::Spacing::regular : columnLeft;
    for (qsizetype i = 0; i < trailingWidths.size(); ++i) {
        // The test against `columnLeft` keeps a piece wider than the whole column on the line it
        // is on, instead of leaving an empty line above it. With the column from 50 to 250 and a
        // gap of 8, a piece of 120 moves x to 178; a next one of 100 would reach 278, so it starts
        // a new line at 50.
        if (!trailingBeside && x > columnLeft && x + trailingWidths.at(i) > columnLeft + columnWidth) {
            x = columnLeft;
            trailingTop += trailingRowHeight + Style::Spacing::tight;
        }
        const bool isRemoveButton = row.isIncludedSample && i == trailingWidths.size() - 1;
        const int height = isRemoveButton ? removeButtonSize().height() : badgeHeight;
        // Badges and button differ in height, so each is centred in the line by its own.
        const QRect rect(x, trailingTop + (trailingRowHeight - height) / 2, trailingWidths.at(i), height);
        if (isRemoveButton)
            layout.removeButton = rect;
        else
            layout.badges.append(rect);
        x += trailingWidths.at(i) + Style::Spacing::regular;
    }

    // `trailingTop` has moved along with the wrapping and now stands at the last line of pieces,
    // so the location starts below all of them.
    int y = (trailingBeside || trailingWidths.isEmpty() ? rowTop + rowHeight : trailingTop + trailingRowHeight)
        + Style::Spacing::snug;
    layout.location = QRect(columnLeft, y, columnWidth, captionHeight);
    y += captionHeight + Style::Spacing::snug;
    for (qsizetype i = 0; i < detailCount; ++i) {
        layout.details.append(QRect(columnLeft, y, columnWidth, captionHeight));
        // The gap goes between details only; one after the last would add to the bottom margin.
        y += captionHeight + (i + 1 < detailCount ? Style::Spacing::tight : 0);
    }
    // The icon lines up with the first line of the name, also when the name takes two, and does
    // not rise above the content when it is taller than that line.
    const int iconTop = content.top() + std::max(0, (titleMetrics.height() - iconSide) / 2);
    layout.icon = QRect(content.left() + (iconFrameWidth - iconSide) / 2, iconTop, iconSide, iconSide);
    // Nothing above reads the card's own height or bottom, which is what lets sizeHint() pass a
    // rectangle of height 0 and take the result from here.
    layout.height = y + Style::Spacing::wide - card.top();
    return layout;
}

void RecordingChoiceRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QVariant card = index.data(RecordingChoiceListModel::cardRole);
    const RecordingChoiceRow *shown = itemRoleValue<RecordingChoiceRow>(card);
    if (!shown)
        return;
    const RecordingChoiceRow &row = *shown;
    // Put into words once, so that the layout and the drawing loop work on the same number of
    // lines.
    const QList<RecordingChoiceDetail> details = row.details();
    const CardLayout layout = layoutCard(row, details.size(), option.rect);
    const QPalette &palette = option.palette;
    const QColor secondary = Style::secondaryText(palette);

    // The view uses one painter for many items, so font, pen and render hint have to be put back.
    // The early return above comes before this and needs no restore.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor background = Style::controlBackground(palette);
    // Hovering changes the fill alone, so it combines with any of the outlines below.
    const QColor fill = option.state & QStyle::State_MouseOver
        ? Style::composited(Style::withAlpha(Style::accent(palette), Style::Alpha::faint), background)
        : background;
    // Focus comes before the warning: a focused card with an unreadable transcript has the accent
    // outline, and its warning then shows in its detail lines.
    if (option.state & QStyle::State_HasFocus) {
        RoundedPanel::paint(*painter, option.rect, fill, Style::Radius::card, Style::accent(palette), 1.5);
    } else if (row.isSavedTranscriptUnreadable) {
        // A card that needs a look is outlined in the warning colour, as in the health list.
        RoundedPanel::paint(*painter, option.rect, fill, Style::Radius::card, Style::warningEdge(palette));
    } else {
        RoundedPanel::paint(*painter, option.rect, fill, Style::Radius::card, Qt::transparent);
    }

    SymbolIcons::icon(row.iconSymbol(), secondary).paint(painter, layout.icon);

    painter->setPen(palette.color(QPalette::WindowText));
    painter->setFont(Style::font(Style::TextStyle::headline));
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignTop, layout.titleLines.join(QLatin1Char('\n')));

    const QList<Badge> badges = badgesOf(row);
    painter->setFont(badgeFont());
    for (qsizetype i = 0; i < badges.size(); ++i) {
        const QRectF rect = layout.badges.at(i);
        QPainterPath capsule;
        // A radius of half the height makes the ends round: 10 for a badge 20 high.
        capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        const QColor fill = badges.at(i).isAccent ? Style::accent(palette) : Style::warning(palette);
        painter->fillPath(capsule, Style::fillUnder(Style::textOnFill(), fill));
        painter->setPen(Style::textOnFill());
        painter->drawText(rect, Qt::AlignCenter, badges.at(i).text);
    }

    const QFont caption = Style::font(Style::TextStyle::caption);
    const QFontMetrics captionMetrics(caption);
    painter->setFont(caption);
    painter->setPen(secondary);
    // Shortened in the middle, a long path keeps both its beginning and the recording's own folder
    // at its end.
    painter->drawText(layout.location, Qt::AlignLeft | Qt::AlignVCenter,
                      ElidedText::fitted(row.location(), caption, layout.location.width(), Qt::ElideMiddle));
    const int symbolSide = captionMetrics.height() - 2;
    for (qsizetype i = 0; i < details.size(); ++i) {
        const QRect line = layout.details.at(i);
        const QColor colour = details.at(i).isWarning ? Style::warning(palette) : secondary;
        SymbolIcons::icon(details.at(i).symbol, colour)
            .paint(painter, QRect(line.left(), line.top() + 1, symbolSide, symbolSide));
        const QRect text = line.adjusted(symbolSide + 6, 0, 0, 0);
        painter->setPen(colour);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          ElidedText::fitted(details.at(i).text, caption, text.width()));
    }

    SymbolIcons::icon(QStringLiteral("chevron.right"), secondary)
        .paint(painter, layout.chevron);
    painter->restore();
}

QSize RecordingChoiceRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant card = index.data(RecordingChoiceListModel::cardRole);
    const RecordingChoiceRow *row = itemRoleValue<RecordingChoiceRow>(card);
    if (!row)
        return QStyledItemDelegate::sizeHint(option, index);
    // Every card is as wide as the list leaves room for; its height follows from that width.
    const int width = std::max(320, m_view->viewport()->width() - 2 * m_view->spacing());
    // A viewport 600 wide with a spacing of 10 gives cards of 580; one 300 wide gives 320, the
    // least a card is measured at. The origin will do for the rectangle, as only the height is
    // taken.
    return QSize(width, layoutCard(*row, row->details().size(), QRect(0, 0, width, 0)).height);
}

// The rectangle is worked out afresh from the card's current place and width, so the button
// follows when the list scrolls or the name wraps differently. A card other than the sample's has
// no room for a button, and its rectangle is empty.
void RecordingChoiceRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                      const QModelIndex &index) const
{
    const QVariant card = index.data(RecordingChoiceListModel::cardRole);
    if (const RecordingChoiceRow *row = itemRoleValue<RecordingChoiceRow>(card))
        editor->setGeometry(layoutCard(*row, row->details().size(), option.rect).removeButton);
}
