#pragma once

#include "models/Error.h"
#include "models/JsonReader.h"
#include "models/ListedPeople.h"
#include "models/Person.h"
#include "models/PersonIdentityIndex.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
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

// One section of a meeting's person picker: a title ("Same organization as this meeting", "Other People", or
// none when the picker has a single section) over people in person order.
struct PersonRankingSection {
    std::optional<QString> title;
    ListedPeople people;

    bool operator==(const PersonRankingSection &) const = default;
};

// The content of "People.json": every person ever created, in creation order, and what the catalog's rules
// make of it. The same rules answer for the file under its lock and for a copy held in memory, so a change
// tried on the copy is refused or made exactly as it will be in the file.
//
// Links are never rewritten: a merged person keeps its record with `mergedIntoID`, and every link to it, or to
// anyone merged into it earlier, reaches the kept person by following those ids. Ids are unique in every catalog
// the rules changed; in one edited by hand the first record of an id stands for it.
struct PersonCatalog {
    // 1 for every catalog the store starts; any lower value is accepted and written back as it was read.
    qint64 schemaVersion = 1;
    QList<Person> people;
    // What a newer version stored in the catalog, written back as it was read.
    RetainedJson unknownMembers{};

    QJsonObject toJson() const;
    static Result<PersonCatalog> fromJson(const QJsonObject &object);

    // The active people whose name or organization contains the query (all of them for an empty query), in
    // person order.
    QList<Person> activePeople(const QString &query) const;
    // What a linked person id stands for today, following merges.
    PersonReferenceResolution resolution(const QUuid &id) const;
    // The same for many ids, each id once.
    QHash<QUuid, PersonReferenceResolution> resolutions(const QList<QUuid> &ids) const;
    // The active people matching the query for a meeting's person picker: those of the organizations of the
    // people its speakers are linked to come first under their own title; none when nobody matches.
    QList<PersonRankingSection> rankedPeople(const QMap<QString, QUuid> &speakerPersonIDs, const QString &query) const;

    // Where each id's record is in `people`: in a catalog edited by hand, the first of an id.
    QHash<QUuid, qsizetype> recordPositions() const;
    // What the id stands for, its records looked up in this catalog's positions.
    PersonReferenceResolution resolution(const QUuid &id, const QHash<QUuid, qsizetype> &positions) const;
    // Person order: by organization (none first), then name, letter case ignored, then id.
    static bool precedes(const Person &first, const Person &second);
    // The picker's sections of people given in person order: those of the meeting's organizations, as
    // `ofMeeting` tells of each by its place in their listing, come first under their own title.
    static QList<PersonRankingSection> rankingSections(const ListedPeople &people,
                                                       const std::function<bool(qsizetype place)> &ofMeeting);
    // An organization as the picker tells whether it is one of a meeting's: lower-cased in the reader's locale.
    static QString organizationKey(const QString &organization);
    // The keys of the organizations of the people the links reach.
    static QSet<QString> organizationsOf(const QList<PersonReferenceResolution> &linked);

    // A name and organization as the user typed them, trimmed: refused for an empty name.
    struct Entry {
        QString name;
        std::optional<QString> organization;
    };
    static Result<Entry> entry(const QString &name, const std::optional<QString> &organization);
    // Refuses a merge of a person with itself and a kept id that is neither of the two.
    static VoidResult checkMergeChoice(const QUuid &first, const QUuid &second, const QUuid &keeping);

    // Adds an active person with the id given, created and updated `now`. A catalog held for long passes where
    // its identities are, so that the duplicate rule need not compare every name.
    Result<Person> create(const QUuid &id, const QString &name, const std::optional<QString> &organization,
                          const QDateTime &now, const PersonIdentityIndex *identities = nullptr);
    // An absent organization clears the person's organization.
    Result<Person> update(const QUuid &id, const QString &name, const std::optional<QString> &organization,
                          const QDateTime &now, const PersonIdentityIndex *identities = nullptr);
    // The one not kept of two active people points at the kept one from now on, which itself stays exactly as it
    // was. A merge after which the kept id would not resolve (possible only in a hand-edited file) changes
    // nothing.
    VoidResult merge(const QUuid &first, const QUuid &second, const QUuid &keeping, const QDateTime &now);

    bool operator==(const PersonCatalog &) const = default;

private:
    // The active people whose searchable text holds the normalized query (everyone for an empty one), in
    // catalog order, each id once.
    QList<Person> activeMatches(const QString &normalizedQuery) const;
    // Whether an active person other than `except` has this identity: the same name and the same organization
    // (or none for both), letter case ignored.
    bool identityTaken(const Entry &entry, const std::optional<QUuid> &except,
                       const PersonIdentityIndex *identities) const;
};
