#pragma once

#include "models/BlockList.h"
#include "models/Person.h"
#include "models/PersonCatalog.h"
#include "models/PersonIdentityIndex.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QString>
#include <QUuid>

#include <type_traits>

// A catalog with what a window asks of it at every turn worked out once: its active people in person order, where
// each id's record is, and where each identity is. Listing a whole catalog sorts every active person by name, which
// takes long for a large catalog and belongs on a worker; a change made in the window names the people it may alter,
// and the listing follows it for those alone, so that a catalog of a hundred thousand people is neither sorted,
// compared name by name nor copied whole but for its list of active people.
class PersonCatalogListing {
public:
    PersonCatalogListing() = default;
    explicit PersonCatalogListing(PersonCatalog catalog);

    const PersonCatalog &catalog() const { return m_catalog; }
    // As the catalog lists them for an empty query.
    const BlockList<Person> &activePeople() const { return m_activePeople; }
    PersonReferenceResolution resolution(const QUuid &id) const;
    // The people listed whose searchable text, composed canonically, holds the query trimmed, lower-cased and so
    // composed, in person order; all of them for a query that trims to nothing. A find field asks at every key, so
    // the texts are worked out with the listing, on the worker that reads the catalog.
    ListedPeople activePeopleFinding(const QString &query) const;
    // As the catalog ranks them, from the people already in order and their organizations' keys worked out with
    // the listing: a menu ranks every person as it opens.
    QList<PersonRankingSection> rankedPeople(const QMap<QString, QUuid> &speakerPersonIDs, const QString &query) const;

    // Makes the change on the catalog held here, with where its identities are for the catalog's own checks, and
    // lists anew the people of the ids named and those the change appends; the change's own outcome. The change may
    // alter no other record, and must leave the catalog as it was when it refuses, as the catalog's own changes do.
    template <typename Change>
    auto change(const Change &change, const QList<QUuid> &named)
        -> std::invoke_result_t<const Change &, PersonCatalog &, const PersonIdentityIndex *>
    {
        const QList<Person> listedBefore = listedRecordsOf(named);
        const QList<PositionedRecord> namedBefore = recordsOf(named);
        const qsizetype recordsBefore = m_catalog.people.size();
        auto outcome = change(m_catalog, &std::as_const(m_identities));
        if (outcome)
            follow(named, listedBefore, namedBefore, recordsBefore);
        return outcome;
    }

private:
    struct PositionedRecord {
        qsizetype position;
        Person record;
    };
    // Every record of the ids, listed or not: in a catalog edited by hand an id may have more than one.
    QList<PositionedRecord> recordsOf(const QList<QUuid> &ids) const;
    // Whether the record at `position` is the one listed for its id, and active.
    bool lists(const Person &record, qsizetype position) const;
    // The records listed now for the ids.
    QList<Person> listedRecordsOf(const QList<QUuid> &ids) const;
    void follow(const QList<QUuid> &named, const QList<Person> &listedBefore,
                const QList<PositionedRecord> &namedBefore, qsizetype recordsBefore);
    // Lists the people, in person order, once the leaving ones left and the joining ones joined. The views share the
    // list of people, so each one leaving or joining copies the block it is in, never the whole list.
    void relist(const QList<Person> &leaving, const QList<Person> &joining);

    PersonCatalog m_catalog;
    BlockList<Person> m_activePeople;
    QHash<QUuid, qsizetype> m_positions;
    // The records of an id after its first, which only an edit by hand leaves.
    QMultiHash<QUuid, qsizetype> m_laterPositions;
    PersonIdentityIndex m_identities;
    // What a find field and a menu's ranking read of a person listed, at the person's place in the list: a text
    // looked up by id for each of a hundred thousand people takes longer than the search itself.
    struct ListedTexts {
        // The searchable text, composed canonically.
        QString find;
        // The organization's key; none without an organization.
        QString organization;
    };
    static ListedTexts textsOf(const Person &person);
    BlockList<ListedTexts> m_texts;
};
