/*
 * Makes a row or column with zero margins and the given spacing. Passing the owner to the
 * constructor installs the layout on it, so the owner must not have one yet.
 */
#include "views/widgets/BareLayouts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QHBoxLayout *bareRow(QWidget *owner, int spacing)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

QVBoxLayout *bareColumn(QWidget *owner, int spacing)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}
