#include "services/PersonStore.h"

#include "models/JsonReader.h"
#include "models/TextLines.h"
#include "models/UuidText.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

const QString catalogFileName = QStringLiteral("People.json");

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
    if (const int order = collator.compare(left, right); order != 0)
        return order;
    const QString foldedLeft = left.normalized(QString::NormalizationForm_C).toCaseFolded();
    const QString foldedRight = right.normalized(QString::NormalizationForm_C).toCaseFolded();
    return QString::compare(foldedLeft, foldedRight, Qt::CaseSensitive);
}

std::unexpected<Error> failure(PersonStoreError error)
{
    return std::unexpected(Error::from(error));
}

// A name and organization as the user typed them, trimmed; checked before the catalog is read, so an empty
// name is reported even when the catalog is damaged.
struct PersonEntry {
    QString name;
    std::optional<QString> organization;
};

Result<PersonEntry> personEntry(const QString &name, const std::optional<QString> &organization)
{
    PersonEntry entry{name.trimmed(), organization ? trimmedNonempty(*organization) : std::nullopt};
    if (entry.name.isEmpty())
        return failure(PersonStoreError::emptyName);
    return entry;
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
    return {};
}

PersonStore::PersonStore(std::optional<QString> storageDirectory)
    : m_storageDirectoryOverride(std::move(storageDirectory))
{
}

Result<QString> PersonStore::storageDirectory() const
{
    return archiveFolder(m_storageDirectoryOverride);
}

Result<QString> PersonStore::catalogURL() const
{
    const Result<QString> folder = storageDirectory();
    if (!folder)
        return std::unexpected(folder.error());
    return QDir(*folder).filePath(catalogFileName);
}

Result<StoreFileLock> PersonStore::lockForReading() const
{
    const Result<QString> path = catalogURL();
    if (!path)
        return std::unexpected(path.error());
    return StoreFileLock::forReading(*path);
}

Result<StoreFileLock> PersonStore::lockForChanging() const
{
    const Result<QString> path = catalogURL();
    if (!path)
        return std::unexpected(path.error());
    return StoreFileLock::forChanging(*path);
}

Result<PersonCatalog> PersonStore::loadCatalog() const
{
    const Result<QString> path = catalogURL();
    if (!path)
        return std::unexpected(path.error());
    if (!QFileInfo::exists(*path))
        return PersonCatalog{};

    const Result<QByteArray> contents = readFileContents(*path, largestStoreFileSize);
    if (!contents)
        return failure(PersonStoreError::corruptCatalog);
    const Result<QJsonObject> object = parseJsonObject(*contents);
    if (!object)
        return failure(PersonStoreError::corruptCatalog);
    Result<PersonCatalog> catalog = PersonCatalog::fromJson(*object);
    // A version this store does not know may carry meaning that a rewrite would lose.
    if (!catalog || catalog->schemaVersion >= 2)
        return failure(PersonStoreError::corruptCatalog);
    return catalog;
}

VoidResult PersonStore::writeCatalog(const PersonCatalog &catalog) const
{
    const QByteArray contents = QJsonDocument(catalog.toJson()).toJson(QJsonDocument::Indented);
    const Result<QString> path = catalogURL();
    if (!path)
        return std::unexpected(path.error());
    return writeFileAtomically(*path, contents);
}

bool PersonStore::personSort(const Person &first, const Person &second)
{
    if (const int order = compareIgnoringCase(first.organization.value_or(QString()),
                                              second.organization.value_or(QString()));
        order != 0)
        return order < 0;
    if (const int order = compareIgnoringCase(first.name, second.name); order != 0)
        return order < 0;
    return uuidText(first.id) < uuidText(second.id);
}

bool PersonStore::identityTaken(const QList<Person> &people, const QString &name,
                                const std::optional<QString> &organization, const std::optional<QUuid> &except)
{
    return std::ranges::any_of(people, [&](const Person &person) {
        if (!person.isActive() || person.id == except)
            return false;
        if (compareIgnoringCase(person.name, name) != 0)
            return false;
        if (person.organization.has_value() != organization.has_value())
            return false;
        return !organization || compareIgnoringCase(*person.organization, *organization) == 0;
    });
}

QList<Person> PersonStore::activeMatches(const QList<Person> &people, const QString &normalizedQuery)
{
    QList<Person> matches;
    // Ids are unique in any catalog the store wrote; in one edited by hand the first record of an id stands
    // for it, as it does when a link is followed.
    QSet<QUuid> seen;
    for (const Person &person : people) {
        if (seen.contains(person.id))
            continue;
        seen.insert(person.id);
        if (!person.isActive())
            continue;
        if (!normalizedQuery.isEmpty() && !person.searchableText().contains(normalizedQuery))
            continue;
        matches.append(person);
    }
    return matches;
}

Result<QList<Person>> PersonStore::activePeople(const QString &query) const
{
    const QString normalizedQuery = query.trimmed().toLower();
    const Result<StoreFileLock> lock = lockForReading();
    if (!lock)
        return std::unexpected(lock.error());
    const Result<PersonCatalog> catalog = loadCatalog();
    if (!catalog)
        return std::unexpected(catalog.error());

    QList<Person> people = activeMatches(catalog->people, normalizedQuery);
    std::ranges::stable_sort(people, personSort);
    return people;
}

Result<Person> PersonStore::create(const QString &name, const std::optional<QString> &organization,
                                   const QDateTime &now)
{
    const Result<PersonEntry> entry = personEntry(name, organization);
    if (!entry)
        return std::unexpected(entry.error());

    const Result<StoreFileLock> lock = lockForChanging();
    if (!lock)
        return std::unexpected(lock.error());
    Result<PersonCatalog> catalog = loadCatalog();
    if (!catalog)
        return std::unexpected(catalog.error());
    if (identityTaken(catalog->people, entry->name, entry->organization, std::nullopt))
        return failure(PersonStoreError::duplicateIdentity);

    const Person person{
        .id = QUuid::createUuid(),
        .name = entry->name,
        .organization = entry->organization,
        .createdAt = now,
        .updatedAt = now,
        .mergedIntoID = std::nullopt,
    };
    catalog->people.append(person);
    if (VoidResult written = writeCatalog(*catalog); !written)
        return std::unexpected(written.error());
    return person;
}

Result<Person> PersonStore::update(const QUuid &id, const QString &name, const std::optional<QString> &organization,
                                   const QDateTime &now)
{
    const Result<PersonEntry> entry = personEntry(name, organization);
    if (!entry)
        return std::unexpected(entry.error());

    const Result<StoreFileLock> lock = lockForChanging();
    if (!lock)
        return std::unexpected(lock.error());
    Result<PersonCatalog> catalog = loadCatalog();
    if (!catalog)
        return std::unexpected(catalog.error());
    QList<Person> &people = catalog->people;
    const auto found = std::ranges::find_if(people, [&](const Person &person) {
        return person.id == id && person.isActive();
    });
    if (found == people.end())
        return failure(PersonStoreError::personNotFound);
    if (identityTaken(people, entry->name, entry->organization, id))
        return failure(PersonStoreError::duplicateIdentity);

    found->name = entry->name;
    found->organization = entry->organization;
    found->updatedAt = now;
    const Person updated = *found;
    if (VoidResult written = writeCatalog(*catalog); !written)
        return std::unexpected(written.error());
    return updated;
}

PersonReferenceResolution PersonStore::resolve(const QUuid &id, const QList<Person> &people)
{
    QHash<QUuid, const Person *> byID;
    byID.reserve(people.size());
    for (const Person &person : people) {
        if (!byID.contains(person.id))
            byID.insert(person.id, &person);
    }
    // Every step visits a new id or ends, so a chain is never longer than the catalog.
    QSet<QUuid> visited;
    QUuid current = id;
    while (true) {
        const auto found = byID.constFind(current);
        if (found == byID.cend())
            return PersonReferenceResolution::missing(current);
        if (visited.contains(current))
            return PersonReferenceResolution::cycle(current);
        visited.insert(current);
        const Person &person = **found;
        if (!person.mergedIntoID)
            return PersonReferenceResolution::resolved(person);
        current = *person.mergedIntoID;
    }
}

Result<PersonReferenceResolution> PersonStore::resolution(const QUuid &id) const
{
    const Result<QHash<QUuid, PersonReferenceResolution>> resolved = resolutions({id});
    if (!resolved)
        return std::unexpected(resolved.error());
    return *resolved->constFind(id);
}

Result<QHash<QUuid, PersonReferenceResolution>> PersonStore::resolutions(const QList<QUuid> &ids) const
{
    const Result<StoreFileLock> lock = lockForReading();
    if (!lock)
        return std::unexpected(lock.error());
    const Result<PersonCatalog> catalog = loadCatalog();
    if (!catalog)
        return std::unexpected(catalog.error());
    QHash<QUuid, PersonReferenceResolution> resolved;
    for (const QUuid &id : ids) {
        if (!resolved.contains(id))
            resolved.insert(id, resolve(id, catalog->people));
    }
    return resolved;
}

VoidResult PersonStore::merge(const QUuid &first, const QUuid &second, const QUuid &keeping, const QDateTime &now)
{
    if (first == second)
        return failure(PersonStoreError::sameMergeIdentity);
    if (keeping != first && keeping != second)
        return failure(PersonStoreError::personNotFound);

    const Result<StoreFileLock> lock = lockForChanging();
    if (!lock)
        return std::unexpected(lock.error());
    Result<PersonCatalog> catalog = loadCatalog();
    if (!catalog)
        return std::unexpected(catalog.error());
    QList<Person> &people = catalog->people;
    const auto activeWith = [&people](const QUuid &id) {
        return std::ranges::find_if(people, [&](const Person &person) { return person.id == id && person.isActive(); });
    };
    const auto firstPerson = activeWith(first);
    if (firstPerson == people.end())
        return failure(PersonStoreError::personNotFound);
    const auto secondPerson = activeWith(second);
    if (secondPerson == people.end())
        return failure(PersonStoreError::personNotFound);

    Person &mergedAway = keeping == first ? *secondPerson : *firstPerson;
    mergedAway.mergedIntoID = keeping;
    mergedAway.updatedAt = now;
    if (resolve(keeping, people).kind != PersonReferenceResolution::Kind::resolved)
        return failure(PersonStoreError::mergeCycle);
    return writeCatalog(*catalog);
}

Result<QList<PersonRankingSection>> PersonStore::rankedPeople(const TranscriptDocument &transcript,
                                                              const QString &query) const
{
    Result<PersonCatalog> catalog = [this]() -> Result<PersonCatalog> {
        const Result<StoreFileLock> lock = lockForReading();
        if (!lock)
            return std::unexpected(lock.error());
        return loadCatalog();
    }();
    if (!catalog)
        return std::unexpected(catalog.error());
    const QList<Person> &people = catalog->people;

    const QLocale locale;
    QSet<QString> meetingOrganizations;
    for (const QUuid &linked : transcript.speakerPersonIDs) {
        const PersonReferenceResolution resolution = resolve(linked, people);
        if (const Person *person = resolution.resolvedPerson(); person && person->organization)
            meetingOrganizations.insert(locale.toLower(*person->organization));
    }

    QList<Person> sameOrganization;
    QList<Person> others;
    for (const Person &candidate : activeMatches(people, query.trimmed().toLower())) {
        const bool shared =
            candidate.organization && meetingOrganizations.contains(locale.toLower(*candidate.organization));
        (shared ? sameOrganization : others).append(candidate);
    }
    std::ranges::stable_sort(sameOrganization, personSort);
    std::ranges::stable_sort(others, personSort);

    QList<PersonRankingSection> sections;
    if (!sameOrganization.isEmpty())
        sections.append({QStringLiteral("Same organization as this meeting"), sameOrganization});
    if (!others.isEmpty()) {
        sections.append({sections.isEmpty() ? std::nullopt : std::optional(QStringLiteral("Other People")), others});
    }
    return sections;
}
