/*
 * Presents a shared people listing as a flat list whose row 0 means none, so the person at
 * position p sits at row p + 1. setPeople compares the old and new listings from both ends and
 * announces only the stretch that differs. The choice is kept as an id rather than a row, so it
 * survives a new listing and data finds it again by comparing ids.
 */
#include "views/widgets/PersonChoiceModel.h"

#include "views/widgets/PersonLabel.h"
#include "workspace/BackgroundWork.h"

#include <algorithm>

namespace {

// What a row shows and carries. The rows of a listing that stayed are its very records.
bool showsAlike(const Person &first, const Person &second)
{
    return &first == &second
        || (first.id == second.id && first.name == second.name && first.organization == second.organization);
}

} // namespace

PersonChoiceModel::PersonChoiceModel(QString noneTitle, QObject *parent)
    : QAbstractListModel(parent)
    , m_noneTitle(std::move(noneTitle))
{
}

void PersonChoiceModel::setPeople(ListedPeople people)
{
    // The last share of a listing the catalog replaced is a hundred thousand people to free.
    ListedPeople replaced = m_people;
    const qsizetype before = m_people.size();
    const qsizetype after = people.size();
    const qsizetype shorter = std::min(before, after);
    qsizetype head = 0;
    while (head < shorter && showsAlike(m_people.at(head), people.at(head)))
        ++head;
    // Stopping at shorter - head keeps a record from counting at both ends: from A, A to A, head
    // is 1 and tail stays 0, so one row goes.
    qsizetype tail = 0;
    while (tail < shorter - head && showsAlike(m_people.at(before - 1 - tail), people.at(after - 1 - tail)))
        ++tail;
    // Between the two ends, the rows present in both change in place and the rest come or go after them.
    const qsizetype removed = before - head - tail;
    // From A, B, C, D to A, X, D, head and tail are 1, removed is 2 and inserted is 1: row 3 is
    // removed and row 2 is reported as changed.
    const qsizetype inserted = after - head - tail;
    const auto row = [](qsizetype position) { return static_cast<int>(position) + 1; };
    if (removed > inserted) {
        beginRemoveRows({}, row(head + inserted), row(head + removed - 1));
        // The listing is swapped between the begin and end calls, so rowCount changes exactly when
        // views expect it to.
        m_people = std::move(people);
        endRemoveRows();
    } else if (inserted > removed) {
        beginInsertRows({}, row(head + removed), row(head + inserted - 1));
        m_people = std::move(people);
        endInsertRows();
    } else {
        m_people = std::move(people);
    }
    if (const qsizetype changed = std::min(removed, inserted); changed > 0)
        emit dataChanged(index(row(head)), index(row(head + changed - 1)));
    releaseInBackground(std::move(replaced));
}

void PersonChoiceModel::setChosen(const std::optional<QUuid> &personID, const QIcon &mark)
{
    // Found before m_chosen is overwritten. This row is refreshed even when the choice stays the
    // same, because the mark itself may be new.
    const int previous = rowOf(m_chosen);
    m_chosen = personID;
    m_mark = mark;
    updateMark(previous);
    if (const int chosen = rowOf(personID); chosen != previous)
        updateMark(chosen);
}

int PersonChoiceModel::rowOf(const std::optional<QUuid> &personID) const
{
    if (!personID)
        return 0;
    const qsizetype listed = m_people.indexOf(*personID);
    return listed < 0 ? -1 : static_cast<int>(listed) + 1;
}

void PersonChoiceModel::updateMark(int row)
{
    // Drops the -1 that rowOf gives for a chosen person who is not listed.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}

int PersonChoiceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_people.size()) + 1;
}

QVariant PersonChoiceModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Person *person = index.row() == 0 ? nullptr : &m_people.at(index.row() - 1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return person ? personLabel(*person) : m_noneTitle;
    case personIDRole:
        return person ? QVariant(person->id) : QVariant();
    case Qt::DecorationRole: {
        // A chosen person who is not listed leaves every row unmarked, the first one included.
        const bool chosen = person ? m_chosen == person->id : !m_chosen;
        return chosen && !m_mark.isNull() ? QVariant(m_mark) : QVariant();
    }
    default:
        return {};
    }
}
