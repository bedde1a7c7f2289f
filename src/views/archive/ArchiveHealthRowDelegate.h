#pragma once

#include "views/archive/ArchiveHealthRow.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>

class ArchiveHealthRecordList;
class QPushButton;

// Paints a card of the archive health screen from the record its model holds: the icon, the title, the record's
// file and date, the repair buttons, the three badges and the explanation. The buttons are painted as the
// style paints a push button, in the state the record list gives them (hovered, pressed, focused); the list
// turns clicks and keys on them into the repairs.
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
    // Forgets every measured height: the records or the fonts changed.
    void forgetHeights();

    static constexpr int cardSpacing = 10;

private:
    QSize buttonSize(const QString &text) const;
    int wrappedHeight(const QString &text, const QFont &font, int width) const;
    void paintButton(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect, const QString &text,
                     int row, int action) const;

    ArchiveHealthRecordList *m_list;
    // Measures and stands for the painted buttons, so that they are as large as, and look like, real ones.
    QPointer<QPushButton> m_buttonModel;
    mutable QHash<QString, QSize> m_buttonSizes;
    // The card heights at the widths last asked for: the page's layout asks at a width or two while it settles.
    struct MeasuredWidth {
        int width = 0;
        QList<int> heights;
    };
    mutable QList<MeasuredWidth> m_measured;
};
