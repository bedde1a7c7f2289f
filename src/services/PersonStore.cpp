/*
 * Reads and writes the People catalog as one whole JSON file, with no copy kept between calls.
 * Queries go through catalog(), which loads under the reading lock and lets PersonCatalog work out
 * the answer on that snapshot. Edits go through change(), which loads, applies a callback and
 * writes under one changing lock. The rules about people lie in PersonCatalog; the code here adds
 * locking, storage and the passing on of errors.
 */
#include "services/PersonStore.h"

#include "models/JsonReader.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/StoreFileLock.h"

#include <QDir>
#include <QJsonDocument>

namespace {

const QString catalogFileName = QStringLiteral("People.json");

} // namespace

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

// The lock is handed to the caller and has to stay in a local variable for as long as the file is
// used.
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
    // Tested apart from the read, so that only a missing file counts as an empty catalog. Were a
    // failed read treated the same way, the next change would write a nearly empty catalog over
    // the people already stored.
    if (!pathExists(*path))
        return PersonCatalog{};

    const Result<QByteArray> contents = readFileContents(*path, largestStoreFileSize);
    if (!contents)
        return std::unexpected(Error::from(PersonStoreError::corruptCatalog));
    const Result<QJsonObject> object = parseJsonObject(*contents);
    if (!object)
        return std::unexpected(Error::from(PersonStoreError::corruptCatalog));
    // A failed decoding and a schemaVersion of 2 or more both end as corruptCatalog, which also
    // stops change() before it writes.
    Result<PersonCatalog> catalog = PersonCatalog::fromJson(*object);
    // A version this store does not know may carry meaning that a rewrite would lose.
    if (!catalog || catalog->schemaVersion >= 2)
        return std::unexpected(Error::from(PersonStoreError::corruptCatalog));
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

// The lock ends with this call, so the result is a snapshot that another writer may already have
// outdated. An edit must not be built on it; change() reads its own.
Result<PersonCatalog> PersonStore::catalog() const
{
    const Result<StoreFileLock> lock = lockForReading();
    if (!lock)
        return std::unexpected(lock.error());
    return loadCatalog();
}

Result<PersonCatalog> PersonStore::change(const Change &change)
{
    // Stays in scope until the function returns, and so covers the load, the callback and the
    // write.
    const Result<StoreFileLock> lock = lockForChanging();
    if (!lock)
        return std::unexpected(lock.error());
    Result<PersonCatalog> catalog = loadCatalog();
    if (!catalog)
        return std::unexpected(catalog.error());
    // The callback edits a local copy. If it fails halfway, the copy is dropped and the file stays
    // as it was.
    if (const VoidResult changed = change(*catalog); !changed)
        return std::unexpected(changed.error());
    if (const VoidResult written = writeCatalog(*catalog); !written)
        return std::unexpected(written.error());
    return catalog;
}

Result<QList<Person>> PersonStore::activePeople(const QString &query) const
{
    const Result<PersonCatalog> read = catalog();
    if (!read)
        return std::unexpected(read.error());
    return read->activePeople(query);
}

Result<Person> PersonStore::create(const QString &name, const std::optional<QString> &organization,
                                   const QDateTime &now)
{
    // An empty name is refused before the catalog is read, so it is reported even when the catalog is damaged.
    if (const Result<PersonCatalog::Entry> entry = PersonCatalog::entry(name, organization); !entry)
        return std::unexpected(entry.error());
    // Carries the new person out of the callback, which change() runs before it returns, so
    // capturing by reference is sound. It is returned only after the write has succeeded; on a
    // failed write the caller gets the error instead.
    Person created;
    const Result<PersonCatalog> written = change([&](PersonCatalog &catalog) -> VoidResult {
        Result<Person> person = catalog.create(QUuid::createUuid(), name, organization, now);
        if (!person)
            return std::unexpected(person.error());
        created = std::move(*person);
        return {};
    });
    if (!written)
        return std::unexpected(written.error());
    return created;
}

Result<Person> PersonStore::update(const QUuid &id, const QString &name, const std::optional<QString> &organization,
                                   const QDateTime &now)
{
    // As in create(), only the error of this early check is used; the catalog gets the name and
    // organization as they were passed in.
    if (const Result<PersonCatalog::Entry> entry = PersonCatalog::entry(name, organization); !entry)
        return std::unexpected(entry.error());
    Person updated;
    const Result<PersonCatalog> written = change([&](PersonCatalog &catalog) -> VoidResult {
        Result<Person> person = catalog.update(id, name, organization, now);
        if (!person)
            return std::unexpected(person.error());
        updated = std::move(*person);
        return {};
    });
    if (!written)
        return std::unexpected(written.error());
    return updated;
}

Result<PersonReferenceResolution> PersonStore::resolution(const QUuid &id) const
{
    const Result<QHash<QUuid, PersonReferenceResolution>> resolved = resolutions({id});
    if (!resolved)
        return std::unexpected(resolved.error());
    // Counts on the hash holding an entry for the id asked for, so PersonCatalog::resolutions()
    // has to give one even for an id it does not find.
    return *resolved->constFind(id);
}

// All ids are answered from one snapshot, so the answers agree with each other. Calling
// resolution() in a loop would read the file for each id and could mix states from before and
// after a merge.
Result<QHash<QUuid, PersonReferenceResolution>> PersonStore::resolutions(const QList<QUuid> &ids) const
{
    const Result<PersonCatalog> read = catalog();
    if (!read)
        return std::unexpected(read.error());
    return read->resolutions(ids);
}

VoidResult PersonStore::merge(const QUuid &first, const QUuid &second, const QUuid &keeping, const QDateTime &now)
{
    if (const VoidResult choice = PersonCatalog::checkMergeChoice(first, second, keeping); !choice)
        return choice;
    // The result of the catalog's merge is the callback's own result, so a refusal there keeps
    // change() from writing.
    const Result<PersonCatalog> written =
        change([&](PersonCatalog &catalog) { return catalog.merge(first, second, keeping, now); });
    if (!written)
        return std::unexpected(written.error());
    return {};
}

Result<QList<PersonRankingSection>> PersonStore::rankedPeople(const TranscriptDocument &transcript,
                                                              const QString &query) const
{
    const Result<PersonCatalog> read = catalog();
    if (!read)
        return std::unexpected(read.error());
    // Only the person ids linked to the transcript's speakers affect the ranking; nothing else of
    // the transcript is passed on.
    return read->rankedPeople(transcript.speakerPersonIDs, query);
}
