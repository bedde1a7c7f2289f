/*
 * Holds the rules over the list of people: reading and writing it, searching and ordering it,
 * following merges and refusing changes. Links are followed by `resolveThrough`, whose callers
 * differ in how an id finds its first record: through a position map, or by a scan within a merge.
 * `create` and `update` pass the typed text through `entry`, then ask `identityTaken`, and touch
 * `people` last, so a refusal leaves it as it was; `merge` has to write first and undo. These
 * changes do not update a position map or identity index, so whoever holds one brings it up to
 * date afterwards.
 */
#include "models/PersonCatalog.h"

#include "models/TextLines.h"
#include "models/UuidText.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// Case-insensitive comparison of names and organizations, the same for the identity rule and for person
// order. The collator gives the reader's order of letters; text that it only deems equal apart from letter
// case is told apart by its case-folded form, so accents, widths and invisible characters still count.
int compareIgnoringCase(const QString &left, const QString &right)
{
    // QCollator is not thread-safe, and one built from the C locale orders by code point: each thread keeps
    // its own, built from an explicit locale.
    thread_local const QCollator collator = [] {
        QCollator made(QLocale(QLocale::English, QLocale::UnitedStates));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    // The collator's order decides unless it finds no difference; only then do the folded forms.
    // "Ann" and "ann" give 0 in both steps and so count as the same text.
    if (const int order = collator.compare(left, right); order != 0)
        return order;
    return QString::compare(PersonIdentityIndex::folded(left), PersonIdentityIndex::folded(right), Qt::CaseSensitive);
}

std::unexpected<Error> failure(PersonStoreError error)
{
    return std::unexpected(Error::from(error));
}

// Follows the merges from the id, each id standing for the first record of it that `firstRecord` finds. Every step
// visits a new id or ends, so a chain is never longer than the catalog.
template <typename FirstRecord>
PersonReferenceResolution resolveThrough(const QUuid &id, const FirstRecord &firstRecord)
{
    QSet<QUuid> visited;
    QUuid current = id;
    while (true) {
        const Person *person = firstRecord(current);
        if (!person)
            return PersonReferenceResolution::missing(current);
        // The walk reports the first id met twice, which need not be the one it began with. With A
        // merged into B, B into C and C into B, it passes A, B and C, then meets B again and
        // returns cycle(B).
        if (visited.contains(current))
            return PersonReferenceResolution::cycle(current);
        visited.insert(current);
        if (!person->mergedIntoID)
            return PersonReferenceResolution::resolved(*person);
        current = *person->mergedIntoID;
    }
}

} // namespace

QString describe(PersonStoreError error)
{
    switch (error) {
    case PersonStoreError::emptyName:
        return QStringLiteral("A Person name is required.");
    case PersonStoreError::duplicateIdentity:
        return QStringLiteral("A Person with that name and organization already exists.");
    case PersonStoreError::personNotFound:
        return QStringLiteral("That Person no longer exists in the local People catalog.");
    case PersonStoreError::sameMergeIdentity:
        return QStringLiteral("Choose two different People to merge.");
    case PersonStoreError::mergeCycle:
        return QStringLiteral("Those People cannot be merged because their identities form an invalid cycle.");
    case PersonStoreError::corruptCatalog:
        return QStringLiteral("The local People catalog is damaged. Transcript assignments were kept, but People "
                              "cannot be changed until the catalog is repaired.");
    }
    // Reached only by a value that is none of the enumerators. Without a `default` above, a
    // compiler can warn when a new enumerator has no text.
    return {};
}

QJsonObject PersonCatalog::toJson() const
{
    QJsonObject object{
        {QStringLiteral("schemaVersion"), schemaVersion},
        {QStringLiteral("people"), jsonArrayOf(people)},
    };
    unknownMembers.addTo(object);
    return object;
}

Result<PersonCatalog> PersonCatalog::fromJson(const QJsonObject &object)
{
    JsonReader reader(object, JsonReader::Tracking::unreadMembers);
    PersonCatalog catalog{
        .schemaVersion = reader.requiredInteger(QStringLiteral("schemaVersion")),
        .people = reader.requiredList<Person>(QStringLiteral("people"), Person::fromJson),
    };
    // Both members have to be read before this, or they would be kept as unknown ones too.
    catalog.unknownMembers.object = reader.unreadMembers();
    if (reader.failed())
        return std::unexpected(reader.error());
    return catalog;
}

QList<Person> PersonCatalog::activeMatches(const QString &normalizedQuery) const
{
    QList<Person> matches;
    QSet<QUuid> seen;
    for (const Person &person : people) {
        if (seen.contains(person.id))
            continue;
        // The id is marked before the tests below, so its first record settles it even when that
        // one is not listed. A later active record with the id of a merged one stays out, in line
        // with `recordPositions`, which also goes by the first.
        seen.insert(person.id);
        if (!person.isActive())
            continue;
        // The query has to be lower-cased already, as the searchable text is. Name and
        // organization are one text here, so "ann ac" finds Ann of Acme in "ann acme".
        if (!normalizedQuery.isEmpty() && !person.searchableText().contains(normalizedQuery))
            continue;
        matches.append(person);
    }
    return matches;
}

QList<Person> PersonCatalog::activePeople(const QString &query) const
{
    QList<Person> matches = activeMatches(query.trimmed().toLower());
    std::ranges::stable_sort(matches, precedes);
    return matches;
}

bool PersonCatalog::precedes(const Person &first, const Person &second)
{
    // A missing organization is compared as an empty text, which puts people without one first.
    if (const int order = compareIgnoringCase(first.organization.value_or(QString()),
                                              second.organization.value_or(QString()));
        order != 0)
        return order < 0;
    if (const int order = compareIgnoringCase(first.name, second.name); order != 0)
        return order < 0;
    // The id's text breaks the last tie, so two people with different ids have a fixed order even
    // with equal names and organizations. PersonCatalogListing needs this to find a person's place
    // by binary search.
    return uuidText(first.id) < uuidText(second.id);
}

QHash<QUuid, qsizetype> PersonCatalog::recordPositions() const
{
    QHash<QUuid, qsizetype> positions;
    positions.reserve(people.size());
    // The first record of an id wins because an id already placed is left alone; inserting
    // regardless would let the last one win. Ids A, B, A give A at 0 and B at 1.
    for (qsizetype position = 0; position < people.size(); ++position)
        if (!positions.contains(people.at(position).id))
            positions.insert(people.at(position).id, position);
    return positions;
}

// The positions have to come from `people` as it is now: they are used as indexes as they stand,
// and an id appended since the map was made would be reported missing.
PersonReferenceResolution PersonCatalog::resolution(const QUuid &id, const QHash<QUuid, qsizetype> &positions) const
{
    return resolveThrough(id, [&](const QUuid &current) {
        const auto found = positions.constFind(current);
        return found == positions.cend() ? nullptr : &people.at(*found);
    });
}

PersonReferenceResolution PersonCatalog::resolution(const QUuid &id) const
{
    return resolution(id, recordPositions());
}

QHash<QUuid, PersonReferenceResolution> PersonCatalog::resolutions(const QList<QUuid> &ids) const
{
    // The catalog is looked up once for all of them: an export or a search asks for every link of many meetings.
    const QHash<QUuid, qsizetype> positions = recordPositions();
    QHash<QUuid, PersonReferenceResolution> resolved;
    for (const QUuid &id : ids) {
        if (!resolved.contains(id))
            resolved.insert(id, resolution(id, positions));
    }
    return resolved;
}

QString PersonCatalog::organizationKey(const QString &organization)
{
    // Follows the default locale, unlike `searchableText`. Keys that are stored can be compared
    // only with keys made under the same locale.
    return QLocale().toLower(organization);
}

QSet<QString> PersonCatalog::organizationsOf(const QList<PersonReferenceResolution> &linked)
{
    QSet<QString> organizations;
    for (const PersonReferenceResolution &link : linked) {
        // A link that ends missing or in a cycle has no person here and adds nothing, and neither
        // does a person without an organization.
        if (const Person *person = link.resolvedPerson(); person && person->organization)
            organizations.insert(organizationKey(*person->organization));
    }
    return organizations;
}

QList<PersonRankingSection> PersonCatalog::rankingSections(const ListedPeople &people,
                                                           const std::function<bool(qsizetype place)> &ofMeeting)
{
    QList<qsizetype> sameOrganization;
    QList<qsizetype> others;
    others.reserve(people.size());
    for (qsizetype index = 0; index < people.size(); ++index) {
        // `people` may be a selection from a longer listing, so its index is turned into the place
        // there, which is what `ofMeeting` and the new sections count by. For a selection of
        // places 1, 3 and 4 where only 3 is of the meeting, the sections hold 3 and then 1, 4.
        const qsizetype place = people.placeOf(index);
        (ofMeeting(place) ? sameOrganization : others).append(place);
    }
    QList<PersonRankingSection> sections;
    if (!sameOrganization.isEmpty())
        sections.append({QStringLiteral("Same organization as this meeting"), {people.listing(), sameOrganization}});
    if (!others.isEmpty()) {
        // With no first section, `others` holds the same places in the same order as `people`, so
        // the given view is passed on as it is and needs no title to set it apart.
        sections.append({sections.isEmpty() ? std::nullopt : std::optional(QStringLiteral("Other People")),
                         sections.isEmpty() ? people : ListedPeople(people.listing(), others)});
    }
    return sections;
}

QList<PersonRankingSection> PersonCatalog::rankedPeople(const QMap<QString, QUuid> &speakerPersonIDs,
                                                        const QString &query) const
{
    const QList<Person> found = activePeople(query);
    const QSet<QString> meetingOrganizations = organizationsOf(resolutions(speakerPersonIDs.values()).values());
    // `found` is handed over whole, so a place in the listing is an index into it. When no linked
    // person has an organization, nobody counts as of the meeting and a single untitled section
    // results.
    return rankingSections(found, [&](qsizetype place) {
        const std::optional<QString> &organization = found.at(place).organization;
        return !meetingOrganizations.isEmpty() && organization
            && meetingOrganizations.contains(organizationKey(*organization));
    });
}

Result<PersonCatalog::Entry> PersonCatalog::entry(const QString &name, const std::optional<QString> &organization)
{
    // An organization of nothing but blanks becomes none, so that it gives the same identity as
    // leaving it out.
    Entry entry{name.trimmed(), organization ? trimmedNonempty(*organization) : std::nullopt};
    if (entry.name.isEmpty())
        return failure(PersonStoreError::emptyName);
    return entry;
}

// Judges the ids alone, without looking whether the catalog has them. `merge` relies on it: once
// it passes, a kept id that is not the first must be the second.
VoidResult PersonCatalog::checkMergeChoice(const QUuid &first, const QUuid &second, const QUuid &keeping)
{
    if (first == second)
        return failure(PersonStoreError::sameMergeIdentity);
    if (keeping != first && keeping != second)
        return failure(PersonStoreError::personNotFound);
    return {};
}

bool PersonCatalog::identityTaken(const Entry &entry, const std::optional<QUuid> &except,
                                  const PersonIdentityIndex *identities) const
{
    const auto taken = [&](const Person &person) {
        // A person merged away no longer holds a name, so it can be given again. `update` passes
        // its own id as `except`, or saving a person under an unchanged name would be refused; an
        // empty `except` equals no id.
        if (!person.isActive() || person.id == except)
            return false;
        if (compareIgnoringCase(person.name, entry.name) != 0)
            return false;
        // Having an organization and having none are different identities. Past this test both
        // sides have one or neither has, which the dereferences below depend on.
        if (person.organization.has_value() != entry.organization.has_value())
            return false;
        return !entry.organization || compareIgnoringCase(*person.organization, *entry.organization) == 0;
    };
    if (!identities)
        return std::ranges::any_of(people, taken);
    // The index only narrows the search: each candidate is judged again by the same rule as in the
    // full scan. Its positions have to match `people` as it is now.
    return std::ranges::any_of(identities->candidates(entry.name, entry.organization),
                               [&](qsizetype position) { return taken(people.at(position)); });
}

Result<Person> PersonCatalog::create(const QUuid &id, const QString &name, const std::optional<QString> &organization,
                                     const QDateTime &now, const PersonIdentityIndex *identities)
{
    const Result<Entry> checked = entry(name, organization);
    if (!checked)
        return std::unexpected(checked.error());
    // Checked before the append, or the new person would be found as its own duplicate. The id is
    // taken as given, so the caller brings one that is not in use.
    if (identityTaken(*checked, std::nullopt, identities))
        return failure(PersonStoreError::duplicateIdentity);
    const Person person{
        .id = id,
        .name = checked->name,
        .organization = checked->organization,
        .createdAt = now,
        .updatedAt = now,
        .mergedIntoID = std::nullopt,
    };
    people.append(person);
    return person;
}

Result<Person> PersonCatalog::update(const QUuid &id, const QString &name, const std::optional<QString> &organization,
                                     const QDateTime &now, const PersonIdentityIndex *identities)
{
    const Result<Entry> checked = entry(name, organization);
    if (!checked)
        return std::unexpected(checked.error());
    // Someone merged away cannot be edited and is reported as not found, even though the record is
    // still there.
    const auto found = std::ranges::find_if(people, [&](const Person &person) {
        return person.id == id && person.isActive();
    });
    if (found == people.end())
        return failure(PersonStoreError::personNotFound);
    if (identityTaken(*checked, id, identities))
        return failure(PersonStoreError::duplicateIdentity);
    found->name = checked->name;
    found->organization = checked->organization;
    found->updatedAt = now;
    return *found;
}

VoidResult PersonCatalog::merge(const QUuid &first, const QUuid &second, const QUuid &keeping, const QDateTime &now)
{
    if (const VoidResult choice = checkMergeChoice(first, second, keeping); !choice)
        return choice;
    // Both iterators point into `people`, and the references below stay good because nothing is
    // added or removed until the merge is done.
    const auto activeWith = [this](const QUuid &id) {
        return std::ranges::find_if(people, [&](const Person &person) { return person.id == id && person.isActive(); });
    };
    const auto firstPerson = activeWith(first);
    if (firstPerson == people.end())
        return failure(PersonStoreError::personNotFound);
    const auto secondPerson = activeWith(second);
    if (secondPerson == people.end())
        return failure(PersonStoreError::personNotFound);

    Person &mergedAway = keeping == first ? *secondPerson : *firstPerson;
    // The whole record is kept for undoing, since both the merge id and the update time are about
    // to change.
    const Person before = mergedAway;
    mergedAway.mergedIntoID = keeping;
    mergedAway.updatedAt = now;
    // The kept id resolves in a step or two, each looked up where it is rather than placing every record first.
    const auto firstRecord = [records = &std::as_const(people)](const QUuid &id) {
        const auto found = std::ranges::find(*records, id, &Person::id);
        return found == records->end() ? nullptr : &*found;
    };
    // The new link has to be in place for this test to see a loop through it. Suppose B's first
    // record is merged into A and a later record of B is active: merging A into B passes the
    // checks above, but B then leads to A and back to B, so the merge is undone.
    if (resolveThrough(keeping, firstRecord).kind != PersonReferenceResolution::Kind::resolved) {
        mergedAway = before;
        return failure(PersonStoreError::mergeCycle);
    }
    return {};
}
