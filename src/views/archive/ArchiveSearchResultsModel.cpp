/*
 * Holds the hits of one search as flat rows and serves each row's texts and highlight to the view
 * by role. Changed hits replace all rows in a model reset, while a moved highlight is reported for
 * just the row it leaves and the row it reaches.
 */
#include "views/archive/ArchiveSearchResultsModel.h"

void ArchiveSearchResultsModel::setResults(const QList<TranscriptSearchResult> &results)
{
    if (results == m_results)
        return;
    beginResetModel();
    m_results = results;
    endResetModel();
}

void ArchiveSearchResultsModel::setHighlightedRow(std::optional<qsizetype> row)
{
    if (row == m_highlightedRow)
        return;
    // The new position is stored before either row is reported, because a view answering
    // dataChanged reads isHighlightedRole back through data(). Going from row 2 to row 3 reports
    // 2, now false, then 3, now true.
    const std::optional<qsizetype> previous = std::exchange(m_highlightedRow, row);
    updateRow(previous);
    updateRow(row);
}

void ArchiveSearchResultsModel::updateRow(std::optional<qsizetype> row)
{
    // The highlight may outlive the hits it was set for: position 4 kept over a list of three rows
    // is passed over here.
    if (row && *row >= 0 && *row < m_results.size()) {
        const QModelIndex changed = index(int(*row));
        emit dataChanged(changed, changed, {isHighlightedRole});
    }
}

int ArchiveSearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant ArchiveSearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TranscriptSearchResult &result = m_results.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return result.title;
    case Qt::AccessibleTextRole:
        return QStringList{result.title, sourceTexts(result).join(QLatin1Char(' ')), result.snippet}.join(QStringLiteral(", "));
    case sourceTextsRole: return sourceTexts(result);
    case snippetRole: return result.snippet;
    case isHighlightedRole: return m_highlightedRow == index.row();
    default: return {};
    }
}

QStringList ArchiveSearchResultsModel::sourceTexts(const TranscriptSearchResult &result)
{
    QStringList texts{result.sourceLabel.value_or(QStringLiteral("Quorvane transcript"))};
    if (result.sourceTimestamp)
        texts.append(*result.sourceTimestamp);
    if (result.sourceAuthor)
        texts.append(*result.sourceAuthor);
    return texts;
}
