#pragma once

#include "models/Error.h"
#include "models/Person.h"
#include "models/PersonCatalog.h"
#include "models/TranscriptDocument.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class StoreFileLock;

// The local People catalog, "People.json" in the archive folder. A store may be called from any thread; the
// file is the only state, read anew by every call. Every change holds the catalog's lock from its read to its
// write, so two changes never interleave: the lock is the file's, not the object's, and so shared by every
// people store of the folder in this process and, for changes, taken against other processes too.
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

    // Merges two active people as the catalog's rules do. Equal ids and a kept id that is neither are refused
    // before the file is read; a merge the rules refuse writes nothing.
    VoidResult merge(const QUuid &first, const QUuid &second, const QUuid &keeping, const QDateTime &now);

    // The whole catalog as stored; an empty one when there is no file yet.
    Result<PersonCatalog> catalog() const;
    using Change = std::function<VoidResult(PersonCatalog &)>;
    // Reads the catalog under the lock for changes, applies the change to it and writes it when the change
    // succeeds: the catalog as written. A refused change writes nothing.
    Result<PersonCatalog> change(const Change &change);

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

    const std::optional<QString> m_storageDirectoryOverride;
};
