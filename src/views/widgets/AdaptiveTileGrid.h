#pragma once

#include "views/widgets/StyleScales.h"

#include <QList>
#include <QWidget>

class QGridLayout;

// Tiles in as many equal columns as fit the width, each column at least as wide as given; the tiles flow row
// by row in the order they were added.
class AdaptiveTileGrid final : public QWidget {
    Q_OBJECT

public:
    explicit AdaptiveTileGrid(int minimumColumnWidth, QWidget *parent = nullptr);

    void addTile(QWidget *tile);
    int columnCount() const { return m_columns; }

    // As tall as the tiles need in the present number of columns.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int columnsFor(int width) const;
    void placeTiles(int columns);

    static constexpr int spacing = Style::Spacing::relaxed;
    int m_minimumColumnWidth;
    int m_columns = 0;
    QList<QWidget *> m_tiles;
    QGridLayout *m_layout;
};
