#pragma once

#include "models/TranscriptSearchResult.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

// The hits of the archive search, one row each in the view model's order, with the highlighted one marked.
class ArchiveSearchResultsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The texts of the source line: where the hit lies, then the entry's time and author when known.
        sourceTextsRole = Qt::UserRole + 1,
        snippetRole,
        isHighlightedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Resets the rows only when the hits differ from the ones shown.
    void setResults(const QList<TranscriptSearchResult> &results);
    // A position past the end highlights no row.
    void setHighlightedRow(std::optional<qsizetype> row);

    const TranscriptSearchResult &result(int row) const { return m_results.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    static QStringList sourceTexts(const TranscriptSearchResult &result);

private:
    void updateRow(std::optional<qsizetype> row);

    QList<TranscriptSearchResult> m_results;
    std::optional<qsizetype> m_highlightedRow;
};
