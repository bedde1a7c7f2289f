#include "models/PersonIdentityIndex.h"

#include <QHashFunctions>

PersonIdentityIndex::PersonIdentityIndex(const QList<Person> &people)
{
    m_positions.reserve(people.size());
    for (qsizetype position = 0; position < people.size(); ++position)
        add(people.at(position), position);
}

QString PersonIdentityIndex::folded(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

size_t PersonIdentityIndex::keyOf(const QString &name, const std::optional<QString> &organization)
{
    // Only a hash of the folded texts is kept: two identities that share it are told apart by the rule itself, and
    // a hundred thousand folded names would take as much memory again as the catalog.
    size_t key = qHash(folded(name));
    return organization ? qHashMulti(0, key, true, folded(*organization)) : qHashMulti(0, key, false);
}

void PersonIdentityIndex::add(const Person &record, qsizetype position)
{
    if (record.isActive())
        m_positions.insert(keyOf(record.name, record.organization), position);
}

QList<qsizetype> PersonIdentityIndex::candidates(const QString &name, const std::optional<QString> &organization) const
{
    return m_positions.values(keyOf(name, organization));
}

void PersonIdentityIndex::replace(qsizetype position, const Person *before, const Person &after)
{
    if (before && before->isActive())
        m_positions.remove(keyOf(before->name, before->organization), position);
    add(after, position);
}
