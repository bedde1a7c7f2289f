/*
 * Holds the records as a flat list and chooses how to announce new ones. When the ids match in
 * order, one dataChanged covers the rows that differ; otherwise the model resets, which makes
 * views drop their current index.
 */
#include "views/archive/ArchiveHealthListModel.h"

#include <algorithm>
#include <optional>

void ArchiveHealthListModel::setItems(const QList<ArchiveHealthItem> &items)
{
    // Read through a const view: a non-const begin() would copy the list it shares with the snapshot.
    const QList<ArchiveHealthItem> &shown = m_items;
    const bool sameRecords = std::ranges::equal(
        shown, items, [](const ArchiveHealthItem &was, const ArchiveHealthItem &item) { return was.id == item.id; });
    if (!sameRecords) {
        beginResetModel();
        m_items = items;
        endResetModel();
        return;
    }
    std::optional<int> first;
    int last = 0;
    for (int index = 0; index < rowCount(); ++index) {
        if (m_items.at(index) == items.at(index))
            continue;
        // Keeps the first differing row while last moves on: changes in rows 2 and 5 report 2 to
        // 5, the equal rows between included.
        first = first.value_or(index);
        last = index;
    }
    // Stored before the signal, since views read the new values while handling it.
    m_items = items;
    if (first)
        emit dataChanged(index(*first), index(last));
}

int ArchiveHealthListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ArchiveHealthListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ArchiveHealthRow row{m_items.at(index.row())};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return row.item.title;
    case Qt::AccessibleDescriptionRole: return row.accessibleDescription();
    case recordRole: return QVariant::fromValue(row.item);
    default: return {};
    }
}
