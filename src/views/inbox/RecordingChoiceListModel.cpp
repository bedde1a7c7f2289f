#include "views/inbox/RecordingChoiceListModel.h"

#include <algorithm>
#include <optional>

namespace {

bool sameRecording(const RecordingChoiceRow &first, const RecordingChoiceRow &second)
{
    return first.recording.folderPath == second.recording.folderPath;
}

} // namespace

void RecordingChoiceListModel::setRows(QList<RecordingChoiceRow> rows)
{
    // A first list of thousands is taken whole, without first making and copying a card for every row.
    if (m_rows.isEmpty() && !rows.isEmpty()) {
        beginInsertRows({}, 0, int(rows.size() - 1));
        m_rows = std::move(rows);
        endInsertRows();
        return;
    }
    // A watch pass refreshes a list of thousands every few seconds, and it mostly finds a card or two new or
    // changed: the view is told of those rows alone, so it lays out and repaints only them and keeps its place.
    const QList<RecordingChoiceRow> &shown = m_rows;
    const qsizetype common = std::min(shown.size(), rows.size());
    qsizetype leading = 0;
    while (leading < common && sameRecording(shown.at(leading), rows.at(leading)))
        ++leading;
    qsizetype trailing = 0;
    while (trailing < common - leading
           && sameRecording(shown.at(shown.size() - 1 - trailing), rows.at(rows.size() - 1 - trailing)))
        ++trailing;

    const auto changedRows = [&](qsizetype first, qsizetype last) {
        std::optional<qsizetype> firstChanged;
        qsizetype lastChanged = 0;
        for (qsizetype row = first; row < last; ++row) {
            if (m_rows.at(row) == rows.at(row))
                continue;
            firstChanged = firstChanged.value_or(row);
            lastChanged = row;
        }
        return firstChanged ? std::optional(std::pair(*firstChanged, lastChanged)) : std::nullopt;
    };
    // Told after the rows are in place; the leading rows keep their numbers whatever happens after them.
    const std::optional<std::pair<qsizetype, qsizetype>> changedLeading = changedRows(0, leading);

    const qsizetype removedEnd = shown.size() - trailing;
    if (removedEnd > leading) {
        beginRemoveRows({}, int(leading), int(removedEnd - 1));
        m_rows.remove(leading, removedEnd - leading);
        endRemoveRows();
    }
    const qsizetype insertedEnd = rows.size() - trailing;
    if (insertedEnd > leading) {
        beginInsertRows({}, int(leading), int(insertedEnd - 1));
        m_rows.insert(leading, insertedEnd - leading, RecordingChoiceRow());
        std::copy(rows.cbegin() + leading, rows.cbegin() + insertedEnd, m_rows.begin() + leading);
        endInsertRows();
    }
    const std::optional<std::pair<qsizetype, qsizetype>> changedTrailing = changedRows(insertedEnd, rows.size());
    m_rows = std::move(rows);
    for (const auto &changed : {changedLeading, changedTrailing}) {
        if (changed)
            emit dataChanged(index(int(changed->first)), index(int(changed->second)));
    }
}

int RecordingChoiceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordingChoiceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RecordingChoiceRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.recording.folderName;
    case Qt::AccessibleTextRole: return row.accessibleText();
    case cardRole: return QVariant::fromValue(row);
    default: return {};
    }
}
