#pragma once

#include "views/archive/ArchiveHealthRow.h"
#include "views/widgets/StyleScales.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>

#include <array>
#include <optional>
#include <utility>

class ArchiveHealthRecordList;
class QPushButton;

// Paints a card of the archive health screen from the record its model's record role gives, so that a proxy model
// may stand between the list and its model: the icon, the title, the record's file and date, the repair buttons,
// the three badges and the explanation. The buttons are painted as the style paints a push button, in the state
// the record list gives them (hovered, pressed, focused); the list turns clicks and keys on them into the repairs.
class ArchiveHealthRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ArchiveHealthRowDelegate(ArchiveHealthRecordList *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where each part of a card goes within the card's rectangle.
    struct CardLayout {
        QRect icon;
        QRect title;
        QRect fileName;
        QRect updated;
        QList<QRect> buttons;
        QList<QRect> badges;
        QRect explanation;
        int height = 0;
    };
    CardLayout layoutCard(const ArchiveHealthRow &row, const QRect &card) const;
    // The room a row takes in a list of the given width: its card and the gap below it, but for the last.
    int rowHeight(int row, int width) const;
    // Forgets every measured height: the records changed.
    void forgetHeights();
    // Forgets the heights of the rows from `first` to `last`: their records changed in place.
    void forgetHeights(int first, int last);
    // Measures the fonts and the buttons again, and with them every card: the list's font or style changed.
    void restyle();

    static constexpr int cardSpacing = Style::Spacing::relaxed;

private:
    // What every card shares, measured once per font and style.
    struct CardStyle {
        QFont headline;
        QFont caption;
        QFont caption2;
        QFont badge;
        int iconSide = 0;
        // A line of the title and of the file name: a line and its leading, as a label of the same text.
        int headlineHeight = 0;
        // Each Latin-1 letter's own advance in the title's font, unshaped; 0 for the control characters.
        std::array<int, 256> headlineLetterAdvances{};
        // What shaping may add to a line of those advances: the widest of them.
        int headlineKerningRoom = 0;
        int captionHeight = 0;
        int badgeHeight = 0;
        // By action, in the order of its cases.
        std::array<QSize, 4> buttonSizes;
    };
    // The heading's parts across a card's content: the texts beside the icon and the buttons at the end.
    struct Heading {
        ArchiveHealthRow::Actions actions;
        int actionsWidth = 0;
        int textWidth = 0;
        int titleHeight = 0;
        int height = 0;
    };
    Heading measureHeading(const ArchiveHealthRow &row, int contentWidth) const;
    // The explanation's height at the content's width; 0 when the card has none.
    int explanationHeight(const std::optional<QString> &explanation, int contentWidth) const;
    int titleHeight(const QString &title, int width) const;
    // The title's width as its letters' own advances, with room for shaping; none when it holds a letter
    // outside the table.
    std::optional<int> unshapedTitleWidth(const QString &title) const;
    int wrappedHeight(const QString &text, const QFont &font, int width) const;
    QSize badgeSize(const HealthBadge &badge) const;
    void paintButton(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect, const QString &text,
                     int row, int action) const;

    ArchiveHealthRecordList *m_list;
    // Measures and stands for the painted buttons, so that they are as large as, and look like, real ones.
    QPointer<QPushButton> m_buttonModel;
    CardStyle m_style;
    // Titles are nearly all different and a refresh brings the same ones again: each is shaped once per font.
    mutable QHash<QString, int> m_titleAdvances;
    // The few texts that wrap (explanations, long titles), by width.
    mutable QHash<std::pair<QString, int>, int> m_wrappedHeights;
    mutable QHash<QString, QSize> m_badgeSizes;
    // Most cards say the same thing (every text-only transcript does): the explanation measured last is compared
    // before the texts are hashed to look one up.
    struct MeasuredText {
        QString text;
        int width = -1;
        int height = 0;
    };
    mutable MeasuredText m_lastExplanation;
    // The card heights at the widths last asked for: the page's layout asks at a width or two while it settles.
    struct MeasuredWidth {
        int width = 0;
        QList<int> heights;
    };
    mutable QList<MeasuredWidth> m_measured;
};
