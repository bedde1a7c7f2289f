#pragma once

#include "models/PersonCatalog.h"

#include <QList>

#include <functional>
#include <optional>

class QMenu;

// What every person menu lists, top to bottom: one section per ranked section (headed "People" when it has
// no title) with one row per person, in a scrolling list of its own, a separator, and "New Person…". The menu's
// old items are removed first. Only a menu for a linked speaker passes the linked person: that person's row, found
// by id, carries the check mark and is the one the menu opens at; other menus carry no symbol on any person.
struct PersonMenuContent {
    QList<PersonRankingSection> sections;
    std::optional<Person> checkedPerson;
    std::function<void(const Person &)> select;
    std::function<void()> create;

    void fill(QMenu &menu) const;
};
