#include "models/PersonCatalogListing.h"

#include <algorithm>

PersonCatalogListing::PersonCatalogListing(PersonCatalog catalog)
    : m_catalog(std::move(catalog))
    , m_activePeople(m_catalog.activePeople(QString()))
    , m_positions(m_catalog.recordPositions())
{
}

PersonReferenceResolution PersonCatalogListing::resolution(const QUuid &id) const
{
    return m_catalog.resolution(id, m_positions);
}

QList<PersonRankingSection> PersonCatalogListing::rankedPeople(const QMap<QString, QUuid> &speakerPersonIDs,
                                                               const QString &query) const
{
    QList<PersonReferenceResolution> linked;
    for (const QUuid &id : speakerPersonIDs)
        linked.append(resolution(id));
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return PersonCatalog::rankingSections(m_activePeople, PersonCatalog::organizationsOf(linked));
    QList<Person> matching;
    for (const Person &person : m_activePeople) {
        if (person.searchableText().contains(needle))
            matching.append(person);
    }
    return PersonCatalog::rankingSections(matching, PersonCatalog::organizationsOf(linked));
}

bool PersonCatalogListing::lists(const Person &record, qsizetype position) const
{
    return record.isActive() && m_positions.value(record.id, -1) == position;
}

QList<Person> PersonCatalogListing::listedRecordsOf(const QList<QUuid> &ids) const
{
    QList<Person> listed;
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const qsizetype position = m_positions.value(ids.at(index), -1);
        if (position >= 0 && ids.indexOf(ids.at(index)) == index && lists(m_catalog.people.at(position), position))
            listed.append(m_catalog.people.at(position));
    }
    return listed;
}

void PersonCatalogListing::follow(const QList<QUuid> &named, const QList<Person> &listedBefore,
                                  qsizetype recordsBefore)
{
    const QList<Person> &records = std::as_const(m_catalog).people;
    // An appended record is listed only as the first of its id.
    QList<QUuid> relisting = named;
    for (qsizetype position = recordsBefore; position < records.size(); ++position) {
        if (m_positions.contains(records.at(position).id))
            continue;
        m_positions.insert(records.at(position).id, position);
        relisting.append(records.at(position).id);
    }
    QList<Person> listedAfter = listedRecordsOf(relisting);
    // A person named but left as it was keeps its place.
    QList<Person> leaving;
    for (const Person &before : listedBefore) {
        if (const qsizetype kept = listedAfter.indexOf(before); kept >= 0)
            listedAfter.removeAt(kept);
        else
            leaving.append(before);
    }
    m_activePeople = relisted(m_activePeople, leaving, std::move(listedAfter));
}

QList<Person> PersonCatalogListing::relisted(const QList<Person> &listed, const QList<Person> &leaving,
                                             QList<Person> joining)
{
    // Found by person order, in which listed people (distinct ids) never tie.
    QList<qsizetype> left;
    for (const Person &record : leaving) {
        auto found = std::ranges::lower_bound(listed, record, PersonCatalog::precedes);
        if (found == listed.end() || found->id != record.id)
            found = std::ranges::find(listed, record.id, &Person::id);
        if (found != listed.end())
            left.append(found - listed.begin());
    }
    std::ranges::sort(joining, PersonCatalog::precedes);
    QList<qsizetype> joiningAt;
    for (const Person &record : std::as_const(joining))
        joiningAt.append(std::ranges::upper_bound(listed, record, PersonCatalog::precedes) - listed.begin());

    QList<Person> relisted;
    relisted.reserve(listed.size() - left.size() + joining.size());
    qsizetype next = 0;
    for (qsizetype position = 0; position <= listed.size(); ++position) {
        for (; next < joining.size() && joiningAt.at(next) == position; ++next)
            relisted.append(joining.at(next));
        if (position < listed.size() && !left.contains(position))
            relisted.append(listed.at(position));
    }
    return relisted;
}
