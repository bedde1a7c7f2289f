#pragma once

#include "models/Error.h"
#include "models/JsonReader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One reusable local identity that speakers of any transcript can be linked to. Transcripts hold only the
// `id`, so a rename here renames the speaker everywhere.
struct Person {
    QUuid id;
    // Trimmed; never empty when written by the store.
    QString name;
    // Trimmed; an organization that is empty after trimming is none.
    std::optional<QString> organization;
    QDateTime createdAt;
    // Creation time, then the time of the last edit or of being merged away.
    QDateTime updatedAt;
    // Set once the person was merged into another; a person without it is active.
    std::optional<QUuid> mergedIntoID;
    // What a newer version stored in the person's record, written back as it was read.
    RetainedJson unknownMembers{};

    bool isActive() const { return !mergedIntoID.has_value(); }

    // The name, and the organization after a blank when there is one, lower-cased independently of the
    // locale: what every name-or-organization search looks in.
    QString searchableText() const;

    QJsonObject toJson() const;
    static Result<Person> fromJson(const QJsonObject &object);

    bool operator==(const Person &) const = default;
};

// What a linked person id stands for today, after following merges.
struct PersonReferenceResolution {
    enum class Kind {
        resolved, // the chain of merges ends at an active person
        missing,  // an id on the chain is not in the catalog
        cycle,    // the chain came back to an id already passed
    };

    Kind kind = Kind::missing;
    // The person reached, for `resolved`.
    Person person;
    // For `missing` the id that is not in the catalog; for `cycle` the first id met a second time.
    QUuid id;

    static PersonReferenceResolution resolved(Person person) { return {Kind::resolved, std::move(person), {}}; }
    static PersonReferenceResolution missing(const QUuid &id) { return {Kind::missing, {}, id}; }
    static PersonReferenceResolution cycle(const QUuid &id) { return {Kind::cycle, {}, id}; }

    // The person reached, or null when the reference does not resolve.
    const Person *resolvedPerson() const { return kind == Kind::resolved ? &person : nullptr; }

    bool operator==(const PersonReferenceResolution &) const = default;
};
