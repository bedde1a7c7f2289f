#pragma once

#include <QList>
#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>

class QListView;
struct RecordingChoiceRow;

// Paints a card of the recording inbox from the card its model's card role gives, so that a proxy model may stand
// between the list and its model: the icon, the name with its badges, the location, the detail lines and a
// chevron. The included sample's card keeps room in its title row for the "Remove Sample" button, which the list
// places there as the row's own widget.
class RecordingChoiceRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The view gives the width every card takes.
    explicit RecordingChoiceRowDelegate(QListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Puts the remove-sample button over the room kept for it.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Where each part of a card goes within the card's rectangle.
    struct CardLayout {
        QRect icon;
        QStringList titleLines;
        QRect title;
        QList<QRect> badges;
        QRect removeButton;
        QRect location;
        QList<QRect> details;
        QRect chevron;
        int height = 0;
    };
    static CardLayout layoutCard(const RecordingChoiceRow &row, qsizetype detailCount, const QRect &card);
    // The title of the button the list places in the included sample's card, whose room the card keeps.
    static QString removeSampleTitle();

private:
    QListView *m_view;
};
