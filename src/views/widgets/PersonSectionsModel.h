#pragma once

#include "models/PersonCatalog.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QUuid>

#include <optional>

// The ranked people of a person menu as rows: each section's heading ("People" when it has no title), then its
// people titled with their labels and carrying their ids. A heading can be neither chosen nor selected. The people
// are held as the sections hold them, so a hundred thousand of them cost the model nothing until a view shows a row.
class PersonSectionsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    // The person's id; none on a heading.
    static constexpr int personIDRole = Qt::UserRole;

    PersonSectionsModel(QList<PersonRankingSection> sections, std::optional<QUuid> checkedPersonID, QIcon checkMark,
                        QObject *parent = nullptr);

    // The person of a row; none for a heading or a row out of range.
    const Person *person(int row) const;
    // The checked person's row, or else the first person's; -1 when no person is listed.
    int startRow() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Place {
        qsizetype section;
        // -1 for the section's heading.
        qsizetype position;
    };
    std::optional<Place> placeOf(int row) const;

    const QList<PersonRankingSection> m_sections;
    const std::optional<QUuid> m_checkedPersonID;
    const QIcon m_checkMark;
};
