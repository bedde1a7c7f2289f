#pragma once

#include "models/BlockList.h"
#include "models/Person.h"

#include <QList>
#include <QUuid>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>

// People of a listing, all of them or some, by their places in it and in its order. The listing is shared, never
// copied: the people a find field finds or a menu ranks among a hundred thousand then cost a list of places, where
// copies of their records would hold the window.
class ListedPeople {
public:
    class const_iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::forward_iterator_tag;
        using value_type = Person;
        using difference_type = std::ptrdiff_t;
        using pointer = const Person *;
        using reference = const Person &;

        const_iterator() = default;
        const_iterator(const ListedPeople *people, qsizetype index)
            : m_people(people)
            , m_index(index)
        {
        }

        const Person &operator*() const { return m_people->at(m_index); }
        const Person *operator->() const { return &m_people->at(m_index); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        const ListedPeople *m_people = nullptr;
        qsizetype m_index = 0;
    };

    ListedPeople() = default;
    // Every person of the listing, as a list of people holds them.
    ListedPeople(BlockList<Person> listing);
    ListedPeople(const QList<Person> &listing);
    ListedPeople(std::initializer_list<Person> people);
    // The people at the places given, each within the listing.
    ListedPeople(BlockList<Person> listing, QList<qsizetype> places);

    qsizetype size() const { return m_places ? m_places->size() : m_listing.size(); }
    bool isEmpty() const { return size() == 0; }
    const Person &at(qsizetype index) const { return m_listing.at(placeOf(index)); }
    // Where the person at the index is in the listing.
    qsizetype placeOf(qsizetype index) const { return m_places ? m_places->at(index) : index; }
    const BlockList<Person> &listing() const { return m_listing; }
    // The index of the first person of the id; -1 when none has it.
    qsizetype indexOf(const QUuid &id) const;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // The same people in the same order, wherever each is listed.
    friend bool operator==(const ListedPeople &first, const ListedPeople &second);

private:
    BlockList<Person> m_listing;
    // None when the people are the whole listing.
    std::optional<QList<qsizetype>> m_places;
};
