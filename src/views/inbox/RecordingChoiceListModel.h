#pragma once

#include "views/inbox/RecordingChoiceRow.h"

#include <QAbstractListModel>
#include <QList>

// The cards of the recording inbox, in display order. The list view refreshes it from the view model; the
// row delegate paints what it holds.
class RecordingChoiceListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The whole card, a RecordingChoiceRow, which the row delegate paints.
        cardRole = Qt::UserRole + 1,
    };

    using QAbstractListModel::QAbstractListModel;

    // Cards of recordings listed before and after are updated in place, and those of the recordings that came
    // or went between them are inserted or removed, so the list keeps its scroll position and current card.
    void setRows(QList<RecordingChoiceRow> rows);
    const RecordingChoiceRow &row(int index) const { return m_rows.at(index); }
    const QList<RecordingChoiceRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<RecordingChoiceRow> m_rows;
};
