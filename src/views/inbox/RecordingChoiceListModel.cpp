#include "views/inbox/RecordingChoiceListModel.h"

#include <algorithm>

namespace {

bool sameRecordings(const QList<RecordingChoiceRow> &left, const QList<RecordingChoiceRow> &right)
{
    return std::ranges::equal(left, right, [](const RecordingChoiceRow &a, const RecordingChoiceRow &b) {
        return a.recording.folderPath == b.recording.folderPath;
    });
}

} // namespace

void RecordingChoiceListModel::setRows(QList<RecordingChoiceRow> rows)
{
    if (rows == m_rows)
        return;
    if (!sameRecordings(rows, m_rows)) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    m_rows = std::move(rows);
    emit dataChanged(index(0), index(rowCount() - 1));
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
    default: return {};
    }
}
