#pragma once

#include "models/Person.h"

#include <QList>
#include <QMultiHash>
#include <QString>

#include <optional>

// Where the active records of each identity are in a catalog's list of people, for a catalog held long enough to
// keep it. The duplicate rule then compares only the few records whose name and organization fold to the same
// text as the ones tried, where a scan compares each of a hundred thousand names in the reader's order of letters.
class PersonIdentityIndex {
public:
    PersonIdentityIndex() = default;
    explicit PersonIdentityIndex(const QList<Person> &people);

    // The form two texts share when the identity rule may take them for equal: any two it takes for equal fold
    // alike.
    static QString folded(const QString &text);

    // The positions of the active records that may have this identity: every one that has it is among them.
    QList<qsizetype> candidates(const QString &name, const std::optional<QString> &organization) const;
    // Follows the record at the position from what it was (none for one appended) to what it is.
    void replace(qsizetype position, const Person *before, const Person &after);

private:
    static size_t keyOf(const QString &name, const std::optional<QString> &organization);
    void add(const Person &record, qsizetype position);

    QMultiHash<size_t, qsizetype> m_positions;
};
