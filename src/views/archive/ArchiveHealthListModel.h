#pragma once

#include "views/archive/ArchiveHealthRow.h"

#include <QAbstractListModel>
#include <QList>

// The record cards of the archive health screen, in the snapshot's order. The record list fills it from the
// view model's last inspection; the row delegate paints what it holds.
class ArchiveHealthListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The record, an ArchiveHealthItem, which the row delegate measures and paints.
        recordRole = Qt::UserRole + 1,
    };

    using QAbstractListModel::QAbstractListModel;

    // The same records in the same order are updated in place, so the list keeps its current card; any other
    // change replaces the cards.
    void setItems(const QList<ArchiveHealthItem> &items);
    ArchiveHealthRow row(int index) const { return {m_items.at(index)}; }
    const QList<ArchiveHealthItem> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    // Shared with the snapshot it came from: ten thousand records are not copied one by one.
    QList<ArchiveHealthItem> m_items;
};
