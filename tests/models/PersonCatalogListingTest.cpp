// The listing a window keeps of the people catalog: followed from the last one after a change, it must be the
// listing of the changed catalog worked out anew, whatever the change and however the catalog was edited.

#include "QStringPrinting.h"
#include "models/PersonCatalogListing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixed times: the hand-built records carry the first and the tested changes pass the second, so
// one change run on two catalogs stamps both alike and they can be compared whole.
const QDateTime catalogCreated(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
const QDateTime later(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);

// Each call draws a new id, so the tests take their ids from the catalog they built.
Person personOf(const QString &name, const std::optional<QString> &organization)
{
    return {.id = QUuid::createUuid(), .name = name, .organization = organization, .createdAt = catalogCreated,
            .updatedAt = catalogCreated, .mergedIntoID = std::nullopt};
}

// Ada, Ben, Cy and Dee (merged into Ada), and a second record of Ben's id, as an edit by hand leaves one.
PersonCatalog handEditedCatalog()
{
    PersonCatalog catalog;
    // The tests pick people by position: 0 is Ada, 1 ben, 2 Cy, 3 Dee.
    catalog.people = {personOf(QStringLiteral("Ada"), QStringLiteral("Acme")), personOf(QStringLiteral("ben"), std::nullopt),
                      personOf(QStringLiteral("Cy"), QStringLiteral("Globex")), personOf(QStringLiteral("Dee"), QStringLiteral("Acme"))};
    catalog.people[3].mergedIntoID = catalog.people[0].id;
    // This record has to come after Ben's own, because the first record of an id is the one
    // listed. Of the five records three are active: Dee is merged away and Benedict is passed
    // over.
    Person secondBen = personOf(QStringLiteral("Benedict"), QStringLiteral("Zeta"));
    secondBen.id = catalog.people[1].id;
    catalog.people.append(secondBen);
    return catalog;
}

// Compares the answers the two listings give. The second has to be built from the catalog the
// first has reached, or the very first check fails.
void expectSameListing(const PersonCatalogListing &followed, const PersonCatalogListing &anew)
{
    EXPECT_EQ(followed.catalog(), anew.catalog());
    EXPECT_EQ(followed.activePeople(), anew.activePeople());
    for (const Person &person : anew.catalog().people)
        EXPECT_EQ(followed.resolution(person.id), anew.resolution(person.id)) << person.name.toStdString();
    const QUuid unknown = QUuid::createUuid();
    EXPECT_EQ(followed.resolution(unknown), PersonReferenceResolution::missing(unknown));
    // Aaron, Bea and Al are names the cases bring in, "ada acme" spans name and organization, and
    // " AARON " adds blanks and capitals. Only agreement is checked, not how many people a text
    // finds.
    for (const QString &find : {QString(), QStringLiteral(" AARON "), QStringLiteral("ada acme"), QStringLiteral("bea"),
                                QStringLiteral("cy"), QStringLiteral("al")})
        EXPECT_EQ(followed.activePeopleFinding(find), anew.activePeopleFinding(find)) << find.toStdString();
    // Ranked by the organization keys each change keeps beside the people, for a meeting linked to each person.
    for (const Person &linked : anew.activePeople()) {
        // Held against the catalog's own ranking, not that of the other listing, so a mistake both
        // listings share would show.
        const QMap<QString, QUuid> links{{QStringLiteral("Speaker 1"), linked.id}};
        EXPECT_EQ(followed.rankedPeople(links, QString()), anew.catalog().rankedPeople(links, QString()))
            << linked.name.toStdString();
    }
}

TEST(PersonCatalogListing, AChangeIsListedAsIfTheCatalogWereListedAnew)
{
    const PersonCatalog catalog = handEditedCatalog();
    const QUuid ada = catalog.people[0].id;
    const QUuid ben = catalog.people[1].id;
    const QUuid cy = catalog.people[2].id;
    const QUuid dee = catalog.people[3].id;
    const QUuid bea = QUuid::createUuid();
    struct Case {
        const char *name;
        std::function<VoidResult(PersonCatalog &, const PersonIdentityIndex *)> change;
        // The ids the change concerns, handed to the listing along with the change; takes says
        // whether the change is expected to succeed.
        QList<QUuid> named;
        bool takes;
    };
    // Drops the value that create and update give and keeps the error, so that they fit the same
    // function type as merge.
    const auto made = [](const auto &outcome) { return outcome ? VoidResult() : VoidResult(std::unexpected(outcome.error())); };
    // The third argument of merge is the person kept: here Ben goes and Cy stays, and both ids are
    // named. A name is compared without outer blanks or case, so " ADA " of "acme" is refused as
    // Ada of Acme. The catalog takes Al under Ada's id, but the listing stays with the first
    // record of that id.
    const Case cases[] = {
        {"a new person, placed by person order",
         [&](PersonCatalog &changed, const PersonIdentityIndex *identities) { return made(changed.create(bea, QStringLiteral("Bea"), QStringLiteral("Acme"), later, identities)); },
         {bea}, true},
        {"a rename that moves the person to the front",
         [&](PersonCatalog &changed, const PersonIdentityIndex *identities) { return made(changed.update(cy, QStringLiteral("Aaron"), std::nullopt, later, identities)); },
         {cy}, true},
        {"a rename that keeps the person's place",
         [&](PersonCatalog &changed, const PersonIdentityIndex *identities) { return made(changed.update(ada, QStringLiteral("Ada"), QStringLiteral("ACME"), later, identities)); },
         {ada}, true},
        {"a merge", [&](PersonCatalog &changed, const PersonIdentityIndex *) { return changed.merge(ben, cy, cy, later); }, {ben, cy}, true},
        {"a new record of an id already taken, which stays unlisted",
         [&](PersonCatalog &changed, const PersonIdentityIndex *identities) { return made(changed.create(ada, QStringLiteral("Al"), std::nullopt, later, identities)); },
         {ada}, true},
        {"a refused new person", [&](PersonCatalog &changed, const PersonIdentityIndex *identities) { return made(changed.create(bea, QStringLiteral(" ADA "), QStringLiteral("acme"), later, identities)); },
         {bea}, false},
        {"a refused merge of a person merged away", [&](PersonCatalog &changed, const PersonIdentityIndex *) { return changed.merge(dee, cy, cy, later); },
         {dee, cy}, false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh listing for each case, so no case builds on the change of another.
        PersonCatalogListing listing(catalog);
        ASSERT_EQ(listing.activePeople().size(), 3) << "Dee is merged away and Ben's second record is not his";
        const VoidResult outcome = listing.change(testCase.change, testCase.named);
        EXPECT_EQ(outcome.has_value(), testCase.takes);
        // A refused change has to leave the catalog untouched, and the listing is still compared
        // below.
        if (!testCase.takes) {
            EXPECT_EQ(listing.catalog(), catalog);
        }
        expectSameListing(listing, PersonCatalogListing(listing.catalog()));
    }
}

// A listing checks a new name against only the people whose names fold alike: whatever it is asked, one step after
// another, it must refuse exactly what the catalog's own check of every person refuses.
TEST(PersonCatalogListing, RefusesExactlyTheDuplicatesTheCatalogRefuses)
{
    // Both start equal and take the same steps, each building on those before: "CY" is free only
    // once Cy has become Cyrus. Moving a step means working out the expected results again.
    PersonCatalog scanned = handEditedCatalog();
    PersonCatalogListing listing(scanned);
    const QUuid ada = scanned.people[0].id;
    const QUuid ben = scanned.people[1].id;
    const QUuid cy = scanned.people[2].id;
    const QUuid zoe = QUuid::createUuid();
    struct Step {
        const char *name;
        std::function<VoidResult(PersonCatalog &, const PersonIdentityIndex *)> change;
        QList<QUuid> named;
        bool takes;
    };
    const auto made = [](const auto &outcome) { return outcome ? VoidResult() : VoidResult(std::unexpected(outcome.error())); };
    const auto creating = [&](const QUuid &id, const QString &name, const std::optional<QString> &organization) {
        // Captured by copy, because the arguments may be temporaries gone before the step runs.
        // The id is settled when the list is built, so running the step on both catalogs creates
        // the same person in each.
        return [=](PersonCatalog &catalog, const PersonIdentityIndex *identities) {
            return made(catalog.create(id, name, organization, later, identities));
        };
    };
    const auto renaming = [&](const QUuid &id, const QString &name, const std::optional<QString> &organization) {
        return [=](PersonCatalog &catalog, const PersonIdentityIndex *identities) {
            return made(catalog.update(id, name, organization, later, identities));
        };
    };
    // A duplicate has the same folded name and the same folded organization. An accent counts but
    // its encoding does not: Zoe with U+0301 clashes with ZO and U+00C9, while plain Zoe is new. A
    // merge frees the name of the person merged away, yet Benedict, a second record that is not
    // listed, still holds his. Nobody is a duplicate of themselves, so Ada may become ADA.
    const Step steps[] = {
        {"another letter case", creating(QUuid::createUuid(), QStringLiteral("ADA"), QStringLiteral("aCME")), {}, false},
        {"the same name without the organization", creating(QUuid::createUuid(), QStringLiteral("Ada"), std::nullopt), {}, true},
        {"the decomposed form of an accented name", creating(zoe, QStringLiteral("Zoe") + QChar(0x0301), std::nullopt), {zoe}, true},
        {"its precomposed form in capitals", creating(QUuid::createUuid(), QStringLiteral("ZO") + QChar(0x00C9), std::nullopt), {}, false},
        {"the name without its accent", creating(QUuid::createUuid(), QStringLiteral("Zoe"), std::nullopt), {}, true},
        {"the name of a person merged away", creating(QUuid::createUuid(), QStringLiteral("dee"), QStringLiteral("acme")), {}, true},
        {"the name of a second record of an id", creating(QUuid::createUuid(), QStringLiteral("benedict"), QStringLiteral("zeta")), {}, false},
        {"a rename into a name taken", renaming(cy, QStringLiteral("ben"), std::nullopt), {cy}, false},
        {"a rename that frees a name", renaming(cy, QStringLiteral("Cyrus"), QStringLiteral("Globex")), {cy}, true},
        {"the name freed", creating(QUuid::createUuid(), QStringLiteral("CY"), QStringLiteral("globex")), {}, true},
        {"the new name", creating(QUuid::createUuid(), QStringLiteral("cyrus"), QStringLiteral("GLOBEX")), {}, false},
        {"a merge that frees a name",
         [&](PersonCatalog &catalog, const PersonIdentityIndex *) { return catalog.merge(ada, ben, ada, later); }, {ada, ben}, true},
        {"the merged person's name", creating(QUuid::createUuid(), QStringLiteral("Ben"), std::nullopt), {}, true},
        {"a rename of a person to its own name in another case", renaming(ada, QStringLiteral("ADA"), QStringLiteral("Acme")), {ada}, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // With no index the catalog checks every person itself; in the second run the listing
        // supplies the index.
        const VoidResult byScan = step.change(scanned, nullptr);
        const VoidResult byListing = listing.change(step.change, step.named);
        EXPECT_EQ(byScan.has_value(), step.takes);
        EXPECT_EQ(byListing.has_value(), step.takes);
        // The refusal has to be for the duplicate and not for some other reason.
        if (!byListing) {
            EXPECT_TRUE(byListing.error().is(PersonStoreError::duplicateIdentity));
        }
        // Stops at the first difference, since later steps would start from unequal catalogs.
        ASSERT_EQ(listing.catalog(), scanned);
    }
}

// The picker's ranking from the people already in order is the catalog's own.
TEST(PersonCatalogListing, RanksPeopleAsTheCatalogDoes)
{
    PersonCatalog catalog = handEditedCatalog();
    // Added before the listing is made. Her "acme" differs from Ada's "Acme" only in case, so both
    // rankings have to treat that alike.
    ASSERT_TRUE(catalog.create(QUuid::createUuid(), QStringLiteral("Eve"), QStringLiteral("acme"), catalogCreated));
    const PersonCatalogListing listing(catalog);
    // The link holds the id of Dee, who is merged into Ada, so it leads to Ada only through the
    // merge.
    const QMap<QString, QUuid> linkedToAda{{QStringLiteral("Speaker 1"), catalog.people[3].id}};
    for (const QMap<QString, QUuid> &links : {QMap<QString, QUuid>(), linkedToAda}) {
        // Two sets of links with four queries each; "nobody" is in no name or organization, so a
        // query without a match is compared too.
        for (const QString &query : {QString(), QStringLiteral(" ACME "), QStringLiteral("e"), QStringLiteral("nobody")}) {
            SCOPED_TRACE(query.toStdString());
            EXPECT_EQ(listing.rankedPeople(links, query), catalog.rankedPeople(links, query));
        }
    }
}

} // namespace
