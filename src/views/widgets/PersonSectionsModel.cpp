/*
 * Flattens ranked sections into one list of rows, a heading and then the people for each section.
 * placeOf() turns a row back into a section and a position, and person(), data() and flags() rest
 * on it. rowCount() and startRow() count the same layout on their own, so a change to it must be
 * made in all three. The sections are const, so the rows stay the same for the model's lifetime.
 */
#include "views/widgets/PersonSectionsModel.h"

#include "views/widgets/PersonLabel.h"

#include <QFont>

PersonSectionsModel::PersonSectionsModel(QList<PersonRankingSection> sections, std::optional<QUuid> checkedPersonID,
                                         QIcon checkMark, QObject *parent)
    : QAbstractListModel(parent)
    , m_sections(std::move(sections))
    , m_checkedPersonID(std::move(checkedPersonID))
    , m_checkMark(std::move(checkMark))
{
}

// Walks the sections, not the people. With sections of 2 and 3 people, row 3 is the second heading
// (position -1), row 5 is position 5 - 3 - 1 = 1 in that section, and row 7 is past the end.
std::optional<PersonSectionsModel::Place> PersonSectionsModel::placeOf(int row) const
{
    qsizetype first = 0;
    for (qsizetype section = 0; section < m_sections.size(); ++section) {
        const qsizetype rows = m_sections.at(section).people.size() + 1;
        if (row >= first && row < first + rows)
            return Place{section, row - first - 1};
        first += rows;
    }
    return std::nullopt;
}

// The pointer leads into the model's own sections and must not be used after the model is gone.
const Person *PersonSectionsModel::person(int row) const
{
    const std::optional<Place> place = placeOf(row);
    if (!place || place->position < 0)
        return nullptr;
    return &m_sections.at(place->section).people.at(place->position);
}

int PersonSectionsModel::startRow() const
{
    int first = 0;
    int firstPerson = -1;
    for (const PersonRankingSection &section : m_sections) {
        // Remembered in case the checked person is not found. After an empty section in row 0, the
        // next section's first person is in row 2.
        if (firstPerson < 0 && !section.people.isEmpty())
            firstPerson = first + 1;
        if (m_checkedPersonID) {
            if (const qsizetype checked = section.people.indexOf(*m_checkedPersonID); checked >= 0)
                return first + 1 + static_cast<int>(checked);
        }
        first += static_cast<int>(section.people.size()) + 1;
    }
    return firstPerson;
}

int PersonSectionsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    qsizetype rows = 0;
    for (const PersonRankingSection &section : m_sections)
        rows += section.people.size() + 1;
    return static_cast<int>(rows);
}

QVariant PersonSectionsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const std::optional<Place> place = placeOf(index.row());
    if (!place)
        return {};
    const PersonRankingSection &section = m_sections.at(place->section);
    if (place->position < 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return section.title.value_or(QStringLiteral("People"));
        case Qt::FontRole: {
            QFont heading;
            heading.setWeight(QFont::DemiBold);
            return heading;
        }
        default:
            return {};
        }
    }
    const Person &person = section.people.at(place->position);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return personLabel(person);
    case personIDRole:
        return person.id;
    case Qt::DecorationRole:
        // With nobody checked the empty optional equals no id, so no row gets the mark.
        return m_checkedPersonID == person.id ? QVariant(m_checkMark) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags PersonSectionsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !person(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
