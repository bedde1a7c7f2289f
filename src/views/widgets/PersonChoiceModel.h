#pragma once

#include "models/ListedPeople.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QString>
#include <QUuid>

#include <optional>

// People to choose one of: a first row that stands for none, then one row per person, titled with the person's
// label and carrying its id. A catalog of a hundred thousand people changes a row or two at a time, so the rows
// change in place and a view lays out and draws only those it shows, where a list filled item by item would hold
// the window for seconds; the people stay in the catalog's listing, which the model shares.
class PersonChoiceModel final : public QAbstractListModel {
    Q_OBJECT

public:
    // The person's id; none on the first row.
    static constexpr int personIDRole = Qt::UserRole;

    explicit PersonChoiceModel(QString noneTitle, QObject *parent = nullptr);

    // Inserts, removes and changes only the rows between the people that stayed at either end.
    void setPeople(ListedPeople people);
    // Marks the chosen row (the first for none) with the symbol given.
    void setChosen(const std::optional<QUuid> &personID, const QIcon &mark);
    // The row of the person, the first row for none; -1 for a person not listed.
    int rowOf(const std::optional<QUuid> &personID) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void updateMark(int row);

    const QString m_noneTitle;
    ListedPeople m_people;
    std::optional<QUuid> m_chosen;
    QIcon m_mark;
};
