#pragma once

#include <QStyledItemDelegate>

// Draws one archive search hit as a card: the title, the source line in the accent colour and at most two
// lines of the snippet around the match; the highlighted hit tinted and outlined in the accent colour. Every
// card has room for two snippet lines, so the list lays out without measuring each hit.
class ArchiveSearchResultDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
