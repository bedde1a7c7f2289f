/*
 * Presents people of one shared listing, whole or narrowed to given places, and searches and
 * compares such lists through `size()` and `at()`, which turn an index into a place in the
 * listing.
 */
#include "models/ListedPeople.h"

#include <algorithm>

ListedPeople::ListedPeople(BlockList<Person> listing)
    : m_listing(std::move(listing))
{
}

ListedPeople::ListedPeople(const QList<Person> &listing)
    : m_listing(listing)
{
}

ListedPeople::ListedPeople(std::initializer_list<Person> people)
    : m_listing(QList<Person>(people))
{
}

ListedPeople::ListedPeople(BlockList<Person> listing, QList<qsizetype> places)
    : m_listing(std::move(listing))
    , m_places(std::move(places))
{
}

qsizetype ListedPeople::indexOf(const QUuid &id) const
{
    for (qsizetype index = 0; index < size(); ++index) {
        if (at(index).id == id)
            return index;
    }
    return -1;
}

bool operator==(const ListedPeople &first, const ListedPeople &second)
{
    // With places on one side only, the lists can still be equal: a whole listing of three people
    // matches places 0, 1, 2 over it, so those go person by person.
    if (!first.m_places && !second.m_places)
        return first.m_listing == second.m_listing;
    // A record compared with itself, as two lists over one listing often are, needs no reading.
    return std::ranges::equal(first, second, [](const Person &one, const Person &other) { return &one == &other || one == other; });
}
