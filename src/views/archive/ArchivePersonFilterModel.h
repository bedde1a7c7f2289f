#pragma once

#include "models/Person.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QUuid>

#include <optional>

// The person filter's rows: "All People" first, then one row per person, titled with the person's label and
// carrying its id. A catalog of a hundred thousand people changes a row or two at a time, so the rows change in
// place and the view lays out and draws only those it shows.
class ArchivePersonFilterModel final : public QAbstractListModel {
    Q_OBJECT

public:
    // The person's id; none on the first row.
    static constexpr int personIDRole = Qt::UserRole;

    explicit ArchivePersonFilterModel(QObject *parent = nullptr);

    // Inserts, removes and changes only the rows between the people that stayed at either end.
    void setPeople(QList<Person> people);
    // Marks the chosen row (the first for none) with the symbol given.
    void setChosen(const std::optional<QUuid> &personID, const QIcon &mark);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    // The row of the person, the first row for none; -1 for a person not listed.
    int rowOf(const std::optional<QUuid> &personID) const;
    void updateMark(int row);

    QList<Person> m_people;
    std::optional<QUuid> m_chosen;
    QIcon m_mark;
};
