/*
 * Draws a search result as a card: a title, a line of source texts and a snippet of up to two
 * lines. Painting runs from top to bottom, with y moved down by each line's height and the gap
 * after it. The size hint adds up the same fonts and gaps separately, so a change to the layout in
 * one has to be made in the other as well.
 */
#include "views/archive/ArchiveSearchResultDelegate.h"

#include "views/archive/ArchiveSearchResultsModel.h"
#include "views/widgets/ElidedText.h"
#include "views/widgets/RoundedPanel.h"
#include "views/widgets/Style.h"

#include <QPainter>
#include <QTextLayout>

namespace {

// The most a card takes: a row 800 wide gets a card of 520 with the rest left blank, a row 400
// wide a card of 400.
constexpr int cardWidth = 520;
// Shared by the size hint, which reserves this many lines even for a shorter snippet, and the
// drawing, which stops after them.
constexpr int snippetLines = 2;

QFont mediumFont(Style::TextStyle style)
{
    QFont font = Style::font(style);
    font.setWeight(QFont::Medium);
    return font;
}

QFont titleFont() { return mediumFont(Style::TextStyle::callout); }
QFont sourceFont() { return mediumFont(Style::TextStyle::caption2); }
QFont snippetFont() { return Style::font(Style::TextStyle::caption); }

// The snippet wrapped into the width, the last line shortened with an ellipsis when the text goes on.
void drawSnippet(QPainter *painter, const QString &snippet, const QRect &area)
{
    // The font is the painter's current one, so the caller sets it before calling.
    const QFontMetrics metrics(painter->font());
    QTextLayout layout(snippet, painter->font());
    ElidedText::layOut(layout, area.width());
    int y = area.top();
    for (int line = 0; line < std::min(snippetLines, layout.lineCount()); ++line) {
        const QTextLine textLine = layout.lineAt(line);
        const bool isLast = line == snippetLines - 1;
        const QString rest = snippet.mid(textLine.textStart());
        // The last line is given all the text from its start, not just its own part, so that text
        // which goes on is too wide and gets shortened. If lines start at 0, 40 and 80, the first
        // draws characters 0 to 39 and the second is fitted from 40 to the end. Simplifying turns
        // line breaks in that remainder into single spaces.
        const QString shown = isLast ? ElidedText::fitted(rest.simplified(), painter->font(), area.width())
                                     : snippet.mid(textLine.textStart(), textLine.textLength());
        painter->drawText(QRect(area.left(), y, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          shown.trimmed());
        y += metrics.height();
    }
}

} // namespace

QSize ArchiveSearchResultDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // With font heights of 18, 13 and 15 and gaps of 10 and 4, this is 10 + 18 + 4 + 13 + 4 + 30 +
    // 10 = 89. Neither the option nor the index is used, so a long title or snippet does not make
    // its row taller.
    const int height = Style::Spacing::relaxed + QFontMetrics(titleFont()).height() + Style::Spacing::tight
        + QFontMetrics(sourceFont()).height() + Style::Spacing::tight
        + QFontMetrics(snippetFont()).height() * snippetLines + Style::Spacing::relaxed;
    // No width of its own: the card takes the list's width up to its own, so a narrow window never scrolls it
    // sideways.
    return {0, height};
}

void ArchiveSearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // The view uses one painter for many rows, so the font, pen and render hint set here are
    // undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &palette = option.palette;
    const bool highlighted = index.data(ArchiveSearchResultsModel::isHighlightedRole).toBool();
    const QRect card(option.rect.left(), option.rect.top(), std::min(option.rect.width(), cardWidth), option.rect.height());

    const QColor cardFill = highlighted ? Style::withAlpha(Style::accent(palette), Style::Alpha::selection)
                                        : Style::controlBackground(palette);
    if (highlighted)
        RoundedPanel::paint(*painter, card, cardFill, Style::Radius::card,
                            Style::withAlpha(Style::accent(palette), Style::Alpha::edge));
    else
        RoundedPanel::paint(*painter, card, cardFill, Style::Radius::card);
    // The card's tint is laid over the window: the smaller lines keep 4.5:1 against what it makes.
    const QColor cardColour = Style::composited(cardFill, palette.color(QPalette::Window));

    const QRect content = card.marginsRemoved(Style::margins(Style::Spacing::relaxed));
    int y = content.top();
    painter->setFont(titleFont());
    painter->setPen(palette.color(QPalette::Text));
    // Measured after the font is set, since the metrics follow the painter's font at this moment.
    const QFontMetrics titleMetrics(painter->font());
    painter->drawText(QRect(content.left(), y, content.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      ElidedText::fitted(index.data(Qt::DisplayRole).toString(), painter->font(), content.width()));
    y += titleMetrics.height() + Style::Spacing::tight;

    painter->setFont(sourceFont());
    painter->setPen(Style::readableOn(Style::accent(palette), cardColour));
    const QFontMetrics sourceMetrics(painter->font());
    int x = content.left();
    for (const QString &text : index.data(ArchiveSearchResultsModel::sourceTextsRole).toStringList()) {
        // QRect's right() is the last pixel inside, hence the 1: content from 10 with a width of
        // 500 has right() 509, and the room at x = 10 is 500.
        const int room = content.right() + 1 - x;
        if (room <= 0)
            break;
        const QString shown = ElidedText::fitted(text, painter->font(), room);
        painter->drawText(QRect(x, y, room, sourceMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        // Moves on by the width of the text as drawn, shortened or not. Once the room is used up,
        // the remaining texts are left out.
        x += sourceMetrics.horizontalAdvance(shown) + Style::Spacing::snug;
    }
    y += sourceMetrics.height() + Style::Spacing::tight;

    painter->setFont(snippetFont());
    painter->setPen(Style::readableOn(Style::secondaryText(palette), cardColour));
    // The height is what is left of the content below y, but drawSnippet reads only the left, top
    // and width; its lines fit because the size hint reserved them.
    drawSnippet(painter, index.data(ArchiveSearchResultsModel::snippetRole).toString(),
                QRect(content.left(), y, content.width(), content.bottom() + 1 - y));
    painter->restore();
}
