#pragma once

#include "models/StoredName.h"
#include "models/WhisperModel.h"
#include "views/widgets/QuietUpdates.h"

#include <QComboBox>
#include <QString>

#include <iterator>

// The pickers of the settings window list every case of an enumeration in its declared order, each under its
// title, so a picker's index is the case's position in its stored-name table.

QString title(WatchedRootImportMode mode);

template <typename E>
void fillChoices(QComboBox *picker)
{
    for (const auto &[value, storedName] : StoredNames<E>::table)
        picker->addItem(title(value));
}

template <typename E>
E choiceAt(int index)
{
    return StoredNames<E>::table.at(static_cast<std::size_t>(index)).first;
}

template <typename E>
int choiceIndex(E value)
{
    const auto &table = StoredNames<E>::table;
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        if (entry->first == value)
            return static_cast<int>(std::distance(table.begin(), entry));
    }
    return -1;
}

template <typename E>
void showChoice(QComboBox *picker, E value)
{
    showIndex(picker, choiceIndex(value));
}
