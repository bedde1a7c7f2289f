#pragma once

#include "models/Error.h"
#include "models/Person.h"
#include "models/TranscriptDocument.h"
#include "platform/StoreFileLock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

enum class PersonStoreError {
    emptyName,
    duplicateIdentity,
    personNotFound,
    sameMergeIdentity,
    mergeCycle,
    corruptCatalog,
};

QString describe(PersonStoreError error);

// The local People catalog, "People.json" in the archive folder. A store may be called from any thread; the
// file is the only state, read anew by every call. Every change holds the catalog's lock from its read to its
// write, so two changes never interleave: the lock is the file's, not the object's, and so shared by every
// people store of the folder in this process and, for changes, taken against other processes too.
//
// Links are never rewritten: a merged person keeps its record with `mergedIntoID`, and every link to it, or to
// anyone merged into it earlier, reaches the kept person by following those ids.
//
// A catalog that cannot be read or decoded, or that a newer version wrote, is damaged: every operation
// refuses it and the store never writes over it, so nothing the user could still repair is lost.
class PersonStore {
public:
    // Without a folder the store uses the Application Support folder; tests pass their own. Touches no file.
    explicit PersonStore(std::optional<QString> storageDirectory = std::nullopt);

    PersonStore(const PersonStore &) = delete;
    PersonStore &operator=(const PersonStore &) = delete;

    // The active people whose name or organization contains the query (all of them for an empty query),
    // in person order.
    Result<QList<Person>> activePeople(const QString &query) const;

    Result<Person> create(const QString &name, const std::optional<QString> &organization, const QDateTime &now);

    // An absent organization clears the person's organization.
    Result<Person> update(const QUuid &id, const QString &name, const std::optional<QString> &organization,
                          const QDateTime &now);

    // What a linked person id stands for today, following merges.
    Result<PersonReferenceResolution> resolution(const QUuid &id) const;
    // The same for many ids from one reading of the catalog, each id once.
    Result<QHash<QUuid, PersonReferenceResolution>> resolutions(const QList<QUuid> &ids) const;

    // Merges two active people: the one not kept points at the kept one from now on, which itself stays
    // exactly as it was. Equal ids and a kept id that is neither are refused before the file is read; a
    // merge after which the kept id would not resolve (possible only in a hand-edited file) writes nothing.
    VoidResult merge(const QUuid &first, const QUuid &second, const QUuid &keeping, const QDateTime &now);

    // The active people matching the query for a meeting's person picker: those of the organizations of the
    // people its speakers are linked to come first under their own title; none when nobody matches.
    Result<QList<PersonRankingSection>> rankedPeople(const TranscriptDocument &transcript, const QString &query) const;

private:
    // Created on demand, computed anew for every read and write; its errors pass through unchanged.
    Result<QString> storageDirectory() const;
    // "People.json" in the storage folder.
    Result<QString> catalogURL() const;
    // The catalog as stored; an empty one when there is no file yet. Call with the lock held.
    Result<PersonCatalog> loadCatalog() const;
    // Call with the lock held, after every check of the change has passed.
    VoidResult writeCatalog(const PersonCatalog &catalog) const;
    // The lock for a read of the catalog, or for a change; the folder's error when it cannot be made.
    Result<StoreFileLock> lockForReading() const;
    Result<StoreFileLock> lockForChanging() const;

    // The id's resolution within the list. Ids are unique in every catalog the store wrote; in one edited by
    // hand the first record of an id stands for it.
    static PersonReferenceResolution resolve(const QUuid &id, const QList<Person> &people);
    // The active people whose searchable text holds the normalized query (everyone for an empty one), in
    // file order, each id once.
    static QList<Person> activeMatches(const QList<Person> &people, const QString &normalizedQuery);

    // True when the first person is shown before the second.
    static bool personSort(const Person &first, const Person &second);
    // Whether an active person other than `except` has this identity: the same name and the same
    // organization (or none for both), letter case ignored.
    static bool identityTaken(const QList<Person> &people, const QString &name,
                              const std::optional<QString> &organization, const std::optional<QUuid> &except);

    const std::optional<QString> m_storageDirectoryOverride;
};
