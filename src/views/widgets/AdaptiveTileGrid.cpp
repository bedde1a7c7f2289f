/*
 * Reflows an ordered list of tiles over a grid layout. The list is the source of the order;
 * placeTiles rebuilds the grid from it when a tile is added or a resize changes the column count.
 * The size hint is worked out from the same list and count, so a new count must be followed by
 * updateGeometry.
 */
#include "views/widgets/AdaptiveTileGrid.h"

#include <QGridLayout>
#include <QResizeEvent>

AdaptiveTileGrid::AdaptiveTileGrid(int minimumColumnWidth, QWidget *parent)
    : QWidget(parent)
    , m_minimumColumnWidth(minimumColumnWidth)
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    setMinimumWidth(minimumColumnWidth);
}

void AdaptiveTileGrid::addTile(QWidget *tile)
{
    m_tiles.append(tile);
    tile->setParent(this);
    // Before the first resize the count is still 0, which would divide by zero in placeTiles.
    placeTiles(std::max(m_columns, 1));
}

int AdaptiveTileGrid::columnsFor(int width) const
{
    // A row of n columns has n - 1 gaps, so one gap is added to the width before dividing. With
    // columns of 200 and gaps of 16, a width of 632 gives 648 / 216 = 3, and 631 gives 2. A width
    // below one column still gives 1.
    return std::max(1, (width + spacing) / (m_minimumColumnWidth + spacing));
}

// The rows the present column count makes; a resize that changes the count asks the layout again.
QSize AdaptiveTileGrid::sizeHint() const
{
    const int columns = std::max(m_columns, 1);
    int height = 0;
    for (qsizetype first = 0; first < m_tiles.size(); first += columns) {
        int rowHeight = 0;
        for (qsizetype index = first; index < std::min(first + columns, m_tiles.size()); ++index)
            rowHeight = std::max({rowHeight, m_tiles.at(index)->sizeHint().height(), m_tiles.at(index)->minimumHeight()});
        height += rowHeight + (first > 0 ? spacing : 0);
    }
    return {m_minimumColumnWidth, height};
}

void AdaptiveTileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    if (columns != m_columns) {
        placeTiles(columns);
        updateGeometry();
    }
}

void AdaptiveTileGrid::placeTiles(int columns)
{
    for (QWidget *tile : m_tiles)
        m_layout->removeWidget(tile);
    // A grid layout keeps its column count when items leave, so columns no longer used would go on
    // claiming a share of the width.
    for (int column = 0; column < m_layout->columnCount(); ++column)
        m_layout->setColumnStretch(column, 0);
    // With 3 columns, the tile at index 4 goes to row 1, column 1.
    for (qsizetype index = 0; index < m_tiles.size(); ++index)
        m_layout->addWidget(m_tiles.at(index), int(index / columns), int(index % columns));
    for (int column = 0; column < columns; ++column)
        m_layout->setColumnStretch(column, 1);
    m_columns = columns;
}
