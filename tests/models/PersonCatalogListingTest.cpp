// The listing a window keeps of the people catalog: followed from the last one after a change, it must be the
// listing of the changed catalog worked out anew, whatever the change and however the catalog was edited.

#include "QStringPrinting.h"
#include "models/PersonCatalogListing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QDateTime created(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
const QDateTime later(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);

Person personOf(const QString &name, const std::optional<QString> &organization)
{
    return {.id = QUuid::createUuid(), .name = name, .organization = organization, .createdAt = created,
            .updatedAt = created, .mergedIntoID = std::nullopt};
}

// Ada, Ben, Cy and Dee (merged into Ada), and a second record of Ben's id, as an edit by hand leaves one.
PersonCatalog handEditedCatalog()
{
    PersonCatalog catalog;
    catalog.people = {personOf(QStringLiteral("Ada"), QStringLiteral("Acme")), personOf(QStringLiteral("ben"), std::nullopt),
                      personOf(QStringLiteral("Cy"), QStringLiteral("Globex")), personOf(QStringLiteral("Dee"), QStringLiteral("Acme"))};
    catalog.people[3].mergedIntoID = catalog.people[0].id;
    Person secondBen = personOf(QStringLiteral("Benedict"), QStringLiteral("Zeta"));
    secondBen.id = catalog.people[1].id;
    catalog.people.append(secondBen);
    return catalog;
}

void expectSameListing(const PersonCatalogListing &followed, const PersonCatalogListing &anew)
{
    EXPECT_EQ(followed.catalog(), anew.catalog());
    EXPECT_EQ(followed.activePeople(), anew.activePeople());
    for (const Person &person : anew.catalog().people)
        EXPECT_EQ(followed.resolution(person.id), anew.resolution(person.id)) << person.name.toStdString();
    const QUuid unknown = QUuid::createUuid();
    EXPECT_EQ(followed.resolution(unknown), PersonReferenceResolution::missing(unknown));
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
        std::function<VoidResult(PersonCatalog &)> change;
        QList<QUuid> named;
        bool takes;
    };
    const auto made = [](const auto &outcome) { return outcome ? VoidResult() : VoidResult(std::unexpected(outcome.error())); };
    const Case cases[] = {
        {"a new person, placed by person order",
         [&](PersonCatalog &changed) { return made(changed.create(bea, QStringLiteral("Bea"), QStringLiteral("Acme"), later)); },
         {bea}, true},
        {"a rename that moves the person to the front",
         [&](PersonCatalog &changed) { return made(changed.update(cy, QStringLiteral("Aaron"), std::nullopt, later)); },
         {cy}, true},
        {"a rename that keeps the person's place",
         [&](PersonCatalog &changed) { return made(changed.update(ada, QStringLiteral("Ada"), QStringLiteral("ACME"), later)); },
         {ada}, true},
        {"a merge", [&](PersonCatalog &changed) { return changed.merge(ben, cy, cy, later); }, {ben, cy}, true},
        {"a new record of an id already taken, which stays unlisted",
         [&](PersonCatalog &changed) { return made(changed.create(ada, QStringLiteral("Al"), std::nullopt, later)); },
         {ada}, true},
        {"a refused new person", [&](PersonCatalog &changed) { return made(changed.create(bea, QStringLiteral(" ADA "), QStringLiteral("acme"), later)); },
         {bea}, false},
        {"a refused merge of a person merged away", [&](PersonCatalog &changed) { return changed.merge(dee, cy, cy, later); },
         {dee, cy}, false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PersonCatalogListing listing(catalog);
        ASSERT_EQ(listing.activePeople().size(), 3) << "Dee is merged away and Ben's second record is not his";
        const VoidResult outcome = listing.change(testCase.change, testCase.named);
        EXPECT_EQ(outcome.has_value(), testCase.takes);
        if (!testCase.takes) {
            EXPECT_EQ(listing.catalog(), catalog);
        }
        expectSameListing(listing, PersonCatalogListing(listing.catalog()));
    }
}

// The picker's ranking from the people already in order is the catalog's own.
TEST(PersonCatalogListing, RanksPeopleAsTheCatalogDoes)
{
    PersonCatalog catalog = handEditedCatalog();
    ASSERT_TRUE(catalog.create(QUuid::createUuid(), QStringLiteral("Eve"), QStringLiteral("acme"), created));
    const PersonCatalogListing listing(catalog);
    const QMap<QString, QUuid> linkedToAda{{QStringLiteral("Speaker 1"), catalog.people[3].id}};
    for (const QMap<QString, QUuid> &links : {QMap<QString, QUuid>(), linkedToAda}) {
        for (const QString &query : {QString(), QStringLiteral(" ACME "), QStringLiteral("e"), QStringLiteral("nobody")}) {
            SCOPED_TRACE(query.toStdString());
            EXPECT_EQ(listing.rankedPeople(links, query), catalog.rankedPeople(links, query));
        }
    }
}

} // namespace
