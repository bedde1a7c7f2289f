/*
 * Keeps a catalog together with what is costly to work out from it: where each id's records are,
 * the identity index, and the active people in person order with their search texts.
 * `m_activePeople` and `m_texts` run in parallel, so one place serves both and each insertion or
 * removal is made in both. Searches and the picker read these lists instead of sorting anew. A
 * change to the catalog is carried over by `follow`, which needs the affected records as they were
 * before it, as `listedRecordsOf` and `recordsOf` give them, and hands the listed people that
 * changed to `relist`.
 */
#include "models/PersonCatalogListing.h"

#include <QSet>

#include <algorithm>
#include <functional>

// The positions and identities are built from `m_catalog`, not from the moved-from parameter, so
// `m_catalog` has to be declared before them.
PersonCatalogListing::PersonCatalogListing(PersonCatalog catalog)
    : m_catalog(std::move(catalog))
    , m_positions(m_catalog.recordPositions())
    , m_identities(m_catalog.people)
{
    for (qsizetype position = 0; position < m_catalog.people.size(); ++position) {
        const QUuid &id = m_catalog.people.at(position).id;
        // `m_positions` holds the first record of an id, so any other position is a repeat. Ids A,
        // B, A leave position 2 as a later one of A.
        if (m_positions.value(id) != position)
            m_laterPositions.insert(id, position);
    }
    QList<Person> active = m_catalog.activePeople(QString());
    QList<ListedTexts> texts;
    texts.reserve(active.size());
    // The people of an organization share one copy of it and of its key: a change copies the people of a block, and
    // a text shared by many is counted where it stays at hand.
    QSet<QString> organizations;
    QSet<QString> organizationKeys;
    for (Person &person : active) {
        ListedTexts personTexts = textsOf(person);
        if (person.organization) {
            // Inserting a text the set already has returns the one stored first, and assigning
            // that makes equal texts share its memory.
            person.organization = *organizations.insert(*person.organization);
            personTexts.organization = *organizationKeys.insert(personTexts.organization);
        }
        texts.append(std::move(personTexts));
    }
    m_activePeople = BlockList<Person>(std::move(active));
    m_texts = BlockList<ListedTexts>(std::move(texts));
}

PersonCatalogListing::ListedTexts PersonCatalogListing::textsOf(const Person &person)
{
    // The composed form makes an accented letter match whether it was stored as one character or
    // as letter and accent. `activePeopleFinding` brings its query to the same form, and the two
    // have to stay alike.
    return {person.searchableText().normalized(QString::NormalizationForm_C),
            person.organization ? PersonCatalog::organizationKey(*person.organization) : QString()};
}

ListedPeople PersonCatalogListing::activePeopleFinding(const QString &query) const
{
    const QString needle = query.trimmed().toLower().normalized(QString::NormalizationForm_C);
    if (needle.isEmpty())
        return m_activePeople;
    QList<qsizetype> found;
    qsizetype position = 0;
    for (const ListedTexts &texts : m_texts) {
        if (texts.find.contains(needle))
            found.append(position);
        ++position;
    }
    return {m_activePeople, std::move(found)};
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
    const QSet<QString> meetingOrganizations = PersonCatalog::organizationsOf(linked);
    const auto ofMeeting = [&](qsizetype place) {
        return !meetingOrganizations.isEmpty() && m_activePeople.at(place).organization
            && meetingOrganizations.contains(m_texts.at(place).organization);
    };
    // Matches as `PersonCatalog::activeMatches` does, on the searchable text itself rather than
    // the stored composed one, so the picker finds the same people as the catalog's own
    // `rankedPeople`.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return PersonCatalog::rankingSections(m_activePeople, ofMeeting);
    QList<qsizetype> matching;
    qsizetype place = 0;
    for (const Person &person : m_activePeople) {
        if (person.searchableText().contains(needle))
            matching.append(place);
        ++place;
    }
    return PersonCatalog::rankingSections(ListedPeople(m_activePeople, std::move(matching)), ofMeeting);
}

bool PersonCatalogListing::lists(const Person &record, qsizetype position) const
{
    // A later record of an id is not listed even when it is active, because the first one stands
    // for the id.
    return record.isActive() && m_positions.value(record.id, -1) == position;
}

QList<Person> PersonCatalogListing::listedRecordsOf(const QList<QUuid> &ids) const
{
    QList<Person> listed;
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const qsizetype position = m_positions.value(ids.at(index), -1);
        // An id missing from the catalog has position -1, and one named twice counts at its first
        // mention only.
        if (position >= 0 && ids.indexOf(ids.at(index)) == index && lists(m_catalog.people.at(position), position))
            listed.append(m_catalog.people.at(position));
    }
    return listed;
}

QList<PersonCatalogListing::PositionedRecord> PersonCatalogListing::recordsOf(const QList<QUuid> &ids) const
{
    QList<PositionedRecord> records;
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const QUuid &id = ids.at(index);
        const qsizetype first = m_positions.value(id, -1);
        if (first < 0 || ids.indexOf(id) != index)
            continue;
        records.append({first, m_catalog.people.at(first)});
        // Entries of one key lie next to each other, so the walk ends at the first other key.
        // Later records are included because the identity index covers every position, listed or
        // not.
        for (auto later = m_laterPositions.constFind(id); later != m_laterPositions.cend() && later.key() == id; ++later)
            records.append({later.value(), m_catalog.people.at(later.value())});
    }
    return records;
}

void PersonCatalogListing::follow(const QList<QUuid> &named, const QList<Person> &listedBefore,
                                  const QList<PositionedRecord> &namedBefore, qsizetype recordsBefore)
{
    const QList<Person> &records = std::as_const(m_catalog).people;
    // Positions from before the change still hold because records are changed in place or
    // appended, not removed; the index gets the old and the new record of each.
    for (const PositionedRecord &before : namedBefore)
        m_identities.replace(before.position, &before.record, records.at(before.position));
    // An appended record is listed only as the first of its id.
    QList<QUuid> relisting = named;
    for (qsizetype position = recordsBefore; position < records.size(); ++position) {
        const Person &appended = records.at(position);
        m_identities.replace(position, nullptr, appended);
        if (m_positions.contains(appended.id)) {
            m_laterPositions.insert(appended.id, position);
            continue;
        }
        m_positions.insert(appended.id, position);
        relisting.append(appended.id);
    }
    QList<Person> listedAfter = listedRecordsOf(relisting);
    // A person named but left as it was keeps its place.
    QList<Person> leaving;
    for (const Person &before : listedBefore) {
        // Compared by every field: a renamed person is not found, so the old record leaves and the
        // new one joins at its own place.
        if (const qsizetype kept = listedAfter.indexOf(before); kept >= 0)
            listedAfter.removeAt(kept);
        else
            leaving.append(before);
    }
    relist(leaving, listedAfter);
}

void PersonCatalogListing::relist(const QList<Person> &leaving, const QList<Person> &joining)
{
    // Found by person order, in which listed people (distinct ids) never tie.
    const auto placeOf = [this](const Person &record) {
        // The record has to be as it was when listed, since its old name and organization lead the
        // binary search to it. If another id stands there, a scan by id decides, and -1 means not
        // listed.
        const qsizetype found = m_activePeople.partitionPoint(
            [&](const Person &listed) { return PersonCatalog::precedes(listed, record); });
        if (found < m_activePeople.size() && m_activePeople.at(found).id == record.id)
            return found;
        const auto byID = std::ranges::find(m_activePeople, record.id, &Person::id);
        return byID == m_activePeople.end() ? qsizetype(-1) : std::ranges::distance(m_activePeople.begin(), byID);
    };
    // Leaving comes before joining, so that a changed person is not listed twice under one id.
    for (const Person &record : leaving) {
        if (const qsizetype place = placeOf(record); place >= 0) {
            m_activePeople.removeAt(place);
            m_texts.removeAt(place);
        }
    }
    for (const Person &record : joining) {
        // Finds the first listed person that the new one precedes. Between Ann and Cy, both
        // without organization, Bo gets place 1.
        const qsizetype place = m_activePeople.partitionPoint(
            [&](const Person &listed) { return !PersonCatalog::precedes(record, listed); });
        m_activePeople.insert(place, record);
        m_texts.insert(place, textsOf(record));
    }
}
