#include "views/archive/ArchiveHealthListModel.h"

#include <algorithm>
#include <optional>

void ArchiveHealthListModel::setItems(const QList<ArchiveHealthItem> &items)
{
    const bool sameRecords = std::ranges::equal(
        m_rows, items, [](const ArchiveHealthRow &row, const ArchiveHealthItem &item) { return row.item.id == item.id; });
    if (!sameRecords) {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(items.size());
        for (const ArchiveHealthItem &item : items)
            m_rows.append({item});
        endResetModel();
        return;
    }
    std::optional<int> first;
    int last = 0;
    for (int index = 0; index < rowCount(); ++index) {
        if (m_rows.at(index).item == items.at(index))
            continue;
        m_rows[index].item = items.at(index);
        first = first.value_or(index);
        last = index;
    }
    if (first)
        emit dataChanged(index(*first), index(last));
}

int ArchiveHealthListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ArchiveHealthListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ArchiveHealthRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return row.item.title;
    case Qt::AccessibleDescriptionRole: return row.accessibleDescription();
    default: return {};
    }
}
