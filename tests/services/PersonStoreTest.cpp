/*
 * Tests a store that keeps people in People.json inside a catalog folder: it creates, updates,
 * lists and merges them, follows merges and ranks people for a transcript. Where a test needs a
 * certain catalog, helpers build its JSON and write it by hand; the test then calls the store and
 * compares the returned result, the file, or both. A person merged away stays in the file with a
 * link to the one kept, and a lookup of the old id follows such links. Times are passed in by the
 * tests, so the expected stamps are exact.
 */
#include "models/UuidText.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "services/PersonStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// personJson writes the first of these moments into both of its stamps, so a record read from
// hand-written JSON compares equal to `created`. `later` falls on another day, so an edit's stamp
// cannot be mistaken for it.
const QDateTime created(QDate(2025, 3, 4), QTime(9, 15), Qt::UTC);
const QDateTime later(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC);

// For well-formed ids only: value() needs a parsed id to return. Malformed ids are tested as text
// inside the JSON instead.
QUuid uuid(const char *text)
{
    return uuidFromText(QString::fromLatin1(text)).value();
}

// A catalog folder of its own for each test, with the file written by hand where a test needs one.
struct Catalog {
    // Has to stay above the store, which is built from its path. Members are initialised in the
    // order they are declared and destroyed in reverse, so the folder also outlives the store.
    QTemporaryDir folder;
    PersonStore store{folder.path()};

    QString path() const { return folder.filePath(QStringLiteral("People.json")); }
    // A fatal assertion needs a function that returns void, and it leaves that function alone:
    // after a failed write the calling test is marked as failed but runs on.
    void write(const QByteArray &contents) const { ASSERT_TRUE(writeFileAtomically(path(), contents)); }
    // A file that cannot be read gives the same empty bytes as an empty file, so a test that asks
    // whether there is a file uses QFile::exists.
    QByteArray bytes() const { return readFileContents(path()).value_or(QByteArray()); }
    // Contents that are no JSON object give an empty object, so the checks on its members fail in
    // the ordinary way.
    QJsonObject json() const { return QJsonDocument::fromJson(bytes()).object(); }

    // Shows the organization only where there is one, as in "Pat Lee" and "Al @ Acme", and keeps
    // the store's order, so one comparison checks names, organizations and sorting.
    QStringList activeNames(const QString &query = {}) const
    {
        QStringList names;
        const QList<Person> people = store.activePeople(query).value();
        for (const Person &person : people)
            names.append(person.name + (person.organization ? QStringLiteral(" @ ") + *person.organization : QString()));
        return names;
    }
};

// The texts are put in without escaping, so they must hold no quotes or backslashes. A null
// pointer leaves its key out altogether, which is also how the store writes a person without that
// value.
QByteArray personJson(const char *id, const char *name, const char *organization = nullptr,
                      const char *mergedInto = nullptr)
{
    QByteArray json = QByteArray(R"({"id":")") + id + R"(","name":")" + name
                      + R"(","createdAt":"2025-03-04T09:15:00Z","updatedAt":"2025-03-04T09:15:00Z")";
    if (organization)
        json += QByteArray(R"(,"organization":")") + organization + '"';
    if (mergedInto)
        json += QByteArray(R"(,"mergedIntoID":")") + mergedInto + '"';
    return json + '}';
}

// The version is inserted as raw JSON text rather than a number, so that tests can also pass
// "null" or "1.5".
QByteArray catalogJson(const QList<QByteArray> &people, const char *schemaVersion = "1")
{
    return QByteArray(R"({"schemaVersion":)") + schemaVersion + R"(,"people":[)" + people.join(',') + "]}";
}

// Written in upper case, as the store writes ids to its file.
const char *const patID = "00000000-0000-4000-8000-00000000000A";
const char *const mergedID = "00000000-0000-4000-8000-00000000000B";
const char *const keptID = "00000000-0000-4000-8000-00000000000C";

} // namespace

TEST(PersonStore, WithoutAFileListsNobodyAndTheFirstCreateStartsVersionOne)
{
    Catalog catalog;
    // A missing file counts as an empty catalog, not as an error, and listing does not create it.
    EXPECT_EQ(catalog.store.activePeople(QString()).value(), QList<Person>());
    EXPECT_FALSE(QFile::exists(catalog.path()));

    // Both texts are trimmed: the name loses its outer blanks and its line break, and nothing is
    // left of the organization, which becomes none.
    const Person person =
        catalog.store.create(QStringLiteral("  Pat Lee \n"), QStringLiteral("   "), created).value();
    EXPECT_EQ(person.name, QStringLiteral("Pat Lee"));
    EXPECT_EQ(person.organization, std::nullopt);
    EXPECT_EQ(person.createdAt, created);
    EXPECT_EQ(person.updatedAt, created);
    EXPECT_EQ(person.mergedIntoID, std::nullopt);
    EXPECT_FALSE(person.id.isNull());

    const QJsonObject stored = catalog.json();
    EXPECT_EQ(stored.value(QStringLiteral("schemaVersion")).toInt(), 1);
    const QJsonObject storedPerson = stored.value(QStringLiteral("people")).toArray().at(0).toObject();
    // QJsonObject returns its keys sorted. The missing organization and merge link have no key at
    // all, rather than one with a null value.
    EXPECT_EQ(storedPerson.keys(), (QStringList{QStringLiteral("createdAt"), QStringLiteral("id"),
                                                QStringLiteral("name"), QStringLiteral("updatedAt")}));
    // QUuid gives its text in lower case, so it is raised here to match the stored form.
    EXPECT_EQ(storedPerson.value(QStringLiteral("id")).toString(), person.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(storedPerson.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2025-03-04T09:15:00Z"));
    // Pretty-printed with sorted keys, one key per line.
    EXPECT_TRUE(catalog.bytes().startsWith("{\n    \"people\": [\n"));
    // The listing comes from the file just written, so this also shows that every member survives
    // the round trip.
    EXPECT_EQ(catalog.store.activePeople(QString()).value(), QList<Person>{person});
}

TEST(PersonStore, RefusesADuplicateIdentityAmongActivePeople)
{
    Catalog catalog;
    // Sam Roe is merged into Kim, so the catalog starts with two records but one active person.
    catalog.write(catalogJson({personJson(mergedID, "Sam Roe", "Initech", keptID), personJson(keptID, "Kim")}));

    struct Case {
        const char *name;
        std::optional<QString> organization;
        bool accepted;
    };
    // The order matters, as each accepted person stays in the catalog for the cases after it: "pat
    // lee" at Acme is accepted third, and that is why "PAT LEE" at " acme " is refused fourth.
    const Case cases[] = {
        {"Pat Lee", std::nullopt, true},
        {"pat lee", std::nullopt, false},           // letter case is ignored
        {"pat lee", QStringLiteral("Acme"), true},  // a missing organization never equals a present one
        {"PAT LEE", QStringLiteral(" acme "), false},
        {"Pat Lée", QStringLiteral("Acme"), true},  // accents count
        {"Pat  Lee", std::nullopt, true},           // so do inner blanks
        {"Pat Lee", QStringLiteral("Acme Inc"), true},
        {"Sam Roe", QStringLiteral("initech"), true}, // only a merged-away person had this identity
        {"kim", QStringLiteral("\t"), false},       // an organization of blanks is none
    };
    for (const Case &test : cases) {
        // The names are UTF-8, which "Pat Lée" needs; read as Latin-1, its é would become two
        // characters.
        const Result<Person> result = catalog.store.create(QString::fromUtf8(test.name), test.organization, created);
        EXPECT_EQ(result.has_value(), test.accepted) << test.name;
        if (!result) {
            EXPECT_TRUE(result.error().is(PersonStoreError::duplicateIdentity));
            EXPECT_EQ(result.error().message, QStringLiteral("A Person with that name and organization already exists."));
        }
    }
    // The two people written by hand and the six accepted cases; a refused create adds no record.
    EXPECT_EQ(catalog.json().value(QStringLiteral("people")).toArray().size(), 2 + 6);
}

TEST(PersonStore, UpdateChangesOnlyNameOrganizationAndUpdatedAt)
{
    Catalog catalog;
    catalog.write(catalogJson({personJson(patID, "Pat Lee", "Acme"), personJson(mergedID, "Sam Roe", nullptr, keptID),
                               personJson(keptID, "Kim", "Acme")}));

    // Saving a person unchanged still stamps the edit.
    const Person same = catalog.store.update(uuid(patID), QStringLiteral("Pat Lee"), QStringLiteral("Acme"), later).value();
    // The person's own record does not count as a duplicate of itself, or no update could keep
    // both name and organization.
    EXPECT_EQ(same.createdAt, created);
    EXPECT_EQ(same.updatedAt, later);
    EXPECT_EQ(same.organization, QStringLiteral("Acme"));

    // Renaming to a merged-away person's identity is allowed; an absent or blank organization clears it.
    const Person renamed = catalog.store.update(uuid(patID), QStringLiteral(" Sam Roe "), std::nullopt, later).value();
    EXPECT_EQ(renamed.name, QStringLiteral("Sam Roe"));
    EXPECT_EQ(renamed.organization, std::nullopt);
    EXPECT_EQ(renamed.id, uuid(patID));
    // Clearing the organization takes its key out of the file instead of leaving an empty or null
    // value.
    EXPECT_FALSE(catalog.json().value(QStringLiteral("people")).toArray().at(0).toObject().contains(
        QStringLiteral("organization")));

    struct Case {
        const char *id;
        const char *name;
        std::optional<QString> organization;
        PersonStoreError error;
    };
    // Pat is by now called Sam Roe and has no organization. Kim therefore collides with Pat, not
    // with the merged-away Sam Roe, who is treated as not found although the record is still in
    // the file.
    const Case refused[] = {
        {keptID, "sam roe", QStringLiteral(" "), PersonStoreError::duplicateIdentity},
        {mergedID, "Sam", std::nullopt, PersonStoreError::personNotFound},
        {"00000000-0000-4000-8000-0000000000FF", "Sam", std::nullopt, PersonStoreError::personNotFound},
        {patID, " \n", std::nullopt, PersonStoreError::emptyName},
    };
    // Taken after the two accepted updates and compared once after the loop, so a write by any of
    // the refused ones would show.
    const QByteArray before = catalog.bytes();
    for (const Case &test : refused) {
        const Result<Person> result =
            catalog.store.update(uuid(test.id), QString::fromUtf8(test.name), test.organization, later);
        ASSERT_FALSE(result) << test.name;
        EXPECT_TRUE(result.error().is(test.error)) << test.name << ": " << result.error().message.toStdString();
    }
    EXPECT_EQ(catalog.bytes(), before);
}

TEST(PersonStore, ListsActivePeopleMatchingTheQueryInPersonOrder)
{
    Catalog catalog;
    // The ids count down through the file, so neither file order nor id order gives the expected
    // list by chance. The two Danas agree in name and organization and stand with the higher id
    // first, which leaves the id to decide between them.
    catalog.write(catalogJson({
        personJson("00000000-0000-4000-8000-000000000009", "Zoe", "acme"),
        personJson("00000000-0000-4000-8000-000000000008", "Bea", "Initech"),
        personJson("00000000-0000-4000-8000-000000000007", "adam", "Acme"),
        personJson("00000000-0000-4000-8000-000000000006", "Yuri"),
        personJson("00000000-0000-4000-8000-000000000005", "Dana", "Acme"),
        personJson("00000000-0000-4000-8000-000000000004", "Dana", "Acme"),
        personJson("00000000-0000-4000-8000-000000000003", "Acme Fan", "Zeta"),
        personJson("00000000-0000-4000-8000-000000000002", "Ann", "ACME", keptID),
        personJson("00000000-0000-4000-8000-000000000001", "Émile"),
    }));

    // No organization first; acme and Acme are one organization, ordered by name, equal names by id.
    const QList<Person> all = catalog.store.activePeople(QStringLiteral(" \n ")).value();
    // The last digit of the id is added because the Danas could not be told apart by name.
    QStringList order;
    for (const Person &person : all)
        order.append(person.name + QLatin1Char('/') + uuidText(person.id).right(1));
    // The groups run none, Acme, Initech, Zeta. Émile before Yuri shows that names are not
    // compared by code point, where É comes after Y, and adam before Dana that capitals do not go
    // first.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Émile/1"), QStringLiteral("Yuri/6"), QStringLiteral("adam/7"),
                                  QStringLiteral("Dana/4"), QStringLiteral("Dana/5"), QStringLiteral("Zoe/9"),
                                  QStringLiteral("Bea/8"), QStringLiteral("Acme Fan/3")}));

    // The query is trimmed and matched in the lower-cased name and organization; merged people never show.
    EXPECT_EQ(catalog.activeNames(QStringLiteral("  ACME ")),
              (QStringList{QStringLiteral("adam @ Acme"), QStringLiteral("Dana @ Acme"), QStringLiteral("Dana @ Acme"),
                           QStringLiteral("Zoe @ acme"), QStringLiteral("Acme Fan @ Zeta")}));
    // The É of the name is lower-cased too, not just plain letters. Bea, Dana and Zoe stay out
    // although two of them hold an "e", so the accent counts in a search as well.
    EXPECT_EQ(catalog.activeNames(QStringLiteral("é")), QStringList{QStringLiteral("Émile")});
    EXPECT_EQ(catalog.activeNames(QStringLiteral("nobody")), QStringList());
}

// What a newer version stored beside the catalog's and a person's members is written back with them.
TEST(PersonStore, KeepsTheStoredVersionAndUnknownKeysAtTheNextWrite)
{
    Catalog catalog;
    QByteArray withExtra = personJson(patID, "Pat Lee");
    // Position 1 is just behind the opening brace, and the comma at the end of the inserted text
    // keeps the JSON valid.
    withExtra.insert(1, R"("nickname":"P",)");
    // Version 0 is accepted like version 1, and the write below must not raise it.
    QByteArray stored = catalogJson({withExtra}, "0");
    stored.insert(1, R"("groups":[{"name":"Team"}],)");
    catalog.write(stored);

    // Unknown keys do not get in the way of reading; the person simply comes back without them.
    const QList<Person> people = catalog.store.activePeople(QString()).value();
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people.first(), (Person{uuid(patID), QStringLiteral("Pat Lee"), std::nullopt, created, created, std::nullopt}));

    // Adds somebody else, so Pat's record is written again without being edited, which is where an
    // unknown key could get lost.
    ASSERT_TRUE(catalog.store.create(QStringLiteral("Kim"), std::nullopt, later));
    const QJsonObject written = catalog.json();
    // The default of -1 keeps a missing version from passing for the expected 0.
    EXPECT_EQ(written.value(QStringLiteral("schemaVersion")).toInt(-1), 0);
    EXPECT_EQ(written.value(QStringLiteral("people")).toArray().at(0).toObject().value(QStringLiteral("nickname")),
              QJsonValue(QStringLiteral("P")));
    EXPECT_EQ(written.value(QStringLiteral("groups")).toArray().at(0).toObject().value(QStringLiteral("name")),
              QJsonValue(QStringLiteral("Team")));
    EXPECT_EQ(written.value(QStringLiteral("people")).toArray().size(), 2);
}

TEST(PersonStore, NeverListsChangesOrRewritesADamagedCatalog)
{
    const QByteArray pat = personJson(patID, "Pat Lee");
    QByteArray withoutUpdatedAt = pat;
    withoutUpdatedAt.replace(R"(,"updatedAt":"2025-03-04T09:15:00Z")", "");
    QByteArray badDate = pat;
    // QByteArray::replace changes every occurrence, so both stamps become unreadable.
    badDate.replace("2025-03-04T09:15:00Z", "yesterday");
    // One bad member condemns the whole catalog; the person is not just skipped. An empty file is
    // damaged, unlike a missing one, and so is an id in braces, though QUuid itself can read that
    // form. A version has to be present and whole, and 2 is already too high.
    const QByteArray damaged[] = {
        catalogJson({pat}, "2"),
        catalogJson({pat}, "7"),
        R"({"people":[]})",
        catalogJson({pat}, "null"),
        catalogJson({pat}, "1.5"),
        catalogJson({withoutUpdatedAt}),
        catalogJson({badDate}),
        catalogJson({personJson("not-a-uuid", "Pat")}),
        catalogJson({personJson("{00000000-0000-4000-8000-00000000000A}", "Pat")}),
        R"({"schemaVersion":1,"people":{}})",
        R"({"schemaVersion":1,"people":[)",
        "",
        "[]",
    };
    for (const QByteArray &contents : damaged) {
        Catalog catalog;
        catalog.write(contents);
        // Both changes are tried before anything is checked, so the comparison of bytes below
        // covers the pair.
        const std::vector<Result<Person>> changes{
            catalog.store.create(QStringLiteral("Kim"), std::nullopt, later),
            catalog.store.update(uuid(patID), QStringLiteral("Kim"), std::nullopt, later),
        };
        const Result<QList<Person>> listed = catalog.store.activePeople(QString());
        ASSERT_FALSE(listed) << contents.constData();
        EXPECT_TRUE(listed.error().is(PersonStoreError::corruptCatalog));
        EXPECT_EQ(listed.error().message,
                  QStringLiteral("The local People catalog is damaged. Transcript assignments were kept, but People "
                                 "cannot be changed until the catalog is repaired."));
        for (const Result<Person> &change : changes) {
            ASSERT_FALSE(change) << contents.constData();
            EXPECT_TRUE(change.error().is(PersonStoreError::corruptCatalog)) << contents.constData();
        }
        // The contents stay as they were, byte for byte, so whatever can still be read in them is
        // there for a repair.
        EXPECT_EQ(catalog.bytes(), contents);

        // The name is checked before the file is read.
        const Result<Person> unnamed = catalog.store.create(QStringLiteral(" "), std::nullopt, later);
        ASSERT_FALSE(unnamed);
        EXPECT_TRUE(unnamed.error().is(PersonStoreError::emptyName));
        EXPECT_EQ(unnamed.error().message, QStringLiteral("A Person name is required."));
    }

    // A folder where the file should be cannot be read: damaged too, and left in place.
    Catalog folderInPlace;
    // Makes a folder that is itself named People.json, so the path exists but cannot be read as a
    // file.
    ASSERT_TRUE(QDir().mkpath(folderInPlace.path()));
    // This result hides the time of the same name for the rest of the test.
    const Result<Person> created = folderInPlace.store.create(QStringLiteral("Kim"), std::nullopt, later);
    ASSERT_FALSE(created);
    EXPECT_TRUE(created.error().is(PersonStoreError::corruptCatalog));
    EXPECT_TRUE(QFileInfo(folderInPlace.path()).isDir());
}

TEST(PersonStore, PassesFolderErrorsThroughUnchanged)
{
    QTemporaryDir folder;
    // A plain file stands where the store needs a parent folder, so the People folder below it can
    // be neither made nor opened.
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    ASSERT_TRUE(writeFileAtomically(blocker, "a file, not a folder"));
    PersonStore store(blocker + QStringLiteral("/People"));

    const Result<QList<Person>> listed = store.activePeople(QString());
    ASSERT_FALSE(listed);
    // Trouble with the folder keeps its own kind of error. Reported as a damaged catalog, it would
    // send the user to repair a file that was never reached.
    EXPECT_EQ(listed.error().kind, Error::Kind::FileSystem);
    EXPECT_FALSE(listed.error().is(PersonStoreError::corruptCatalog));
    const Result<Person> created = store.create(QStringLiteral("Kim"), std::nullopt, later);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().kind, Error::Kind::FileSystem);
}

TEST(PersonStore, UsesTheApplicationSupportFolderWithoutAnOverride)
{
    PersonStore store;
    const Person person = store.create(QStringLiteral("Default Folder Person"), std::nullopt, created).value();
    // The expected path is put together here without asking the store, so the check fails if the
    // two disagree about the folder or the file name.
    const QString path = QDir(applicationSupportFolder()).filePath(QStringLiteral("People.json"));
    // Looks for the id in the raw bytes, hence uuidText, which gives the upper-case form used in
    // the file. An unreadable file becomes empty bytes and fails the check.
    EXPECT_TRUE(readFileContents(path).value_or(QByteArray()).contains(uuidText(person.id).toLatin1()));
}

TEST(PersonStore, FirstRecordOfADuplicatedIdWinsInAHandEditedFile)
{
    Catalog catalog;
    // Pat's id appears twice with different names. Sam's first record is merged away, while the
    // second with the same id looks active.
    catalog.write(catalogJson({personJson(patID, "Pat Lee"), personJson(patID, "Pat Copy", "Acme"),
                               personJson(mergedID, "Sam", nullptr, keptID), personJson(mergedID, "Sam Again")}));
    // The first record speaks for its id even when it is a merged one, so Sam Again stays hidden
    // just as Pat Copy does.
    EXPECT_EQ(catalog.activeNames(), QStringList{QStringLiteral("Pat Lee")});

    const Person updated = catalog.store.update(uuid(patID), QStringLiteral("Pat Renamed"), std::nullopt, later).value();
    EXPECT_EQ(updated.name, QStringLiteral("Pat Renamed"));
    // The update changes the first record and writes the second back as it was; duplicates are not
    // tidied away.
    const QJsonArray stored = catalog.json().value(QStringLiteral("people")).toArray();
    EXPECT_EQ(stored.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Pat Renamed"));
    EXPECT_EQ(stored.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Pat Copy"));
}

TEST(PersonStore, ConcurrentCreatesAllLand)
{
    Catalog catalog;
    constexpr int perThread = 20;
    // Both threads may add to this, so it has to be atomic.
    std::atomic<int> failures = 0;
    // Each create has to build on what the other thread wrote last. If two of them started from
    // the same contents, the later write would drop the earlier person without either call
    // failing, which is why the people are counted afterwards as well as the failures.
    auto createMany = [&](const QString &prefix) {
        for (int index = 0; index < perThread; ++index) {
            if (!catalog.store.create(prefix + QString::number(index), std::nullopt, created))
                ++failures;
        }
    };
    std::thread first(createMany, QStringLiteral("First "));
    std::thread second(createMany, QStringLiteral("Second "));
    // Both threads use the catalog and the counter by reference, so they have to end before either
    // is looked at or destroyed.
    first.join();
    second.join();

    EXPECT_EQ(failures.load(), 0);
    // Two threads with 20 people each make 40.
    EXPECT_EQ(catalog.store.activePeople(QString()).value().size(), 2 * perThread);
    // The query matches the second thread's names alone, so the 40 are shown to be 20 from each.
    EXPECT_EQ(catalog.store.activePeople(QStringLiteral("second")).value().size(), perThread);
}

namespace {

// Upper case matters here: the expected texts below join these ids to words and are compared with
// what uuidText returns.
const char *const aID = "00000000-0000-4000-8000-0000000000A1";
const char *const bID = "00000000-0000-4000-8000-0000000000B1";
const char *const cID = "00000000-0000-4000-8000-0000000000C1";
const char *const unknownID = "00000000-0000-4000-8000-0000000000F1";

// Uses the member that belongs to each kind: the person for a resolved link, and the id at which
// the search ended for the other two.
QString describeResolution(const PersonReferenceResolution &resolution)
{
    switch (resolution.kind) {
    case PersonReferenceResolution::Kind::resolved:
        return QStringLiteral("resolved ") + resolution.person.name;
    case PersonReferenceResolution::Kind::missing:
        return QStringLiteral("missing ") + uuidText(resolution.id);
    case PersonReferenceResolution::Kind::cycle:
        return QStringLiteral("cycle ") + uuidText(resolution.id);
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return {};
}

// A failure becomes text as well, so a failed comparison prints the store's message instead of
// stopping at a missing value.
QString resolutionText(const Catalog &catalog, const char *id)
{
    const Result<PersonReferenceResolution> resolution = catalog.store.resolution(uuid(id));
    return resolution ? describeResolution(*resolution) : QStringLiteral("error ") + resolution.error().message;
}

// Numbers the speakers from 1: linkedTo({bID, aID}) links "Speaker 1" to Bo and "Speaker 2" to Al.
// An empty list gives a transcript without links.
TranscriptDocument linkedTo(const QList<const char *> &ids)
{
    TranscriptDocument transcript;
    for (qsizetype index = 0; index < ids.size(); ++index)
        transcript.speakerPersonIDs.insert(QStringLiteral("Speaker %1").arg(index + 1), uuid(ids.at(index)));
    return transcript;
}

// Each section as its title (or "-") followed by its people's names.
QStringList sectionTexts(const Result<QList<PersonRankingSection>> &sections)
{
    QStringList texts;
    for (const PersonRankingSection &section : sections.value()) {
        QStringList names;
        for (const Person &person : section.people)
            names.append(person.name);
        // A missing title becomes "-", which keeps an untitled section distinct from one whose
        // title is empty.
        texts.append(section.title.value_or(QStringLiteral("-")) + QStringLiteral(": ") + names.join(QStringLiteral(", ")));
    }
    return texts;
}

} // namespace

TEST(PersonStore, ResolvesLinksThroughChainsOfMerges)
{
    Catalog catalog;
    // Without a file the id is reported as missing, which is a valid answer and not an error.
    EXPECT_EQ(resolutionText(catalog, aID), QStringLiteral("missing ") + aID); // no file yet

    // Cy leads to Bo and Bo to Al, each standing before its target in the file. Self points to
    // itself, X leads into the loop of LoopA and LoopB without being part of it, and Lost points
    // to an id that no record has.
    catalog.write(catalogJson({
        personJson(cID, "Cy", nullptr, bID),
        personJson(bID, "Bo", nullptr, aID),
        personJson(aID, "Al"),
        personJson("00000000-0000-4000-8000-000000000051", "Self", nullptr, "00000000-0000-4000-8000-000000000051"),
        personJson("00000000-0000-4000-8000-000000000061", "X", nullptr, "00000000-0000-4000-8000-000000000062"),
        personJson("00000000-0000-4000-8000-000000000062", "LoopA", nullptr, "00000000-0000-4000-8000-000000000063"),
        personJson("00000000-0000-4000-8000-000000000063", "LoopB", nullptr, "00000000-0000-4000-8000-000000000062"),
        personJson("00000000-0000-4000-8000-000000000071", "Lost", nullptr, unknownID),
    }));
    // The answer names the end of the walk, not its start: Cy takes two steps and gives Al, and
    // Lost gives the unknown id it points to rather than its own.
    const struct {
        const char *id;
        QString expected;
    } cases[] = {
        {aID, QStringLiteral("resolved Al")},
        {bID, QStringLiteral("resolved Al")},
        {cID, QStringLiteral("resolved Al")},
        {"00000000-0000-4000-8000-000000000051", QStringLiteral("cycle 00000000-0000-4000-8000-000000000051")},
        // Entering a loop at its first member reports that member, not the id asked for.
        {"00000000-0000-4000-8000-000000000061", QStringLiteral("cycle 00000000-0000-4000-8000-000000000062")},
        {"00000000-0000-4000-8000-000000000071", QStringLiteral("missing ") + unknownID},
        {unknownID, QStringLiteral("missing ") + unknownID},
    };
    for (const auto &test : cases)
        EXPECT_EQ(resolutionText(catalog, test.id), test.expected) << test.id;
}

TEST(PersonStore, MergeLeavesTheKeptPersonAloneAndRedirectsTheOther)
{
    Catalog catalog;
    // Cy was merged into Bo before, so merging Bo away makes a chain of two links.
    catalog.write(catalogJson({personJson(aID, "Al", "Acme"), personJson(bID, "Bo"), personJson(cID, "Cy", nullptr, bID)}));
    const QJsonArray before = catalog.json().value(QStringLiteral("people")).toArray();

    // The first two ids name the pair, and the third says which of them stays.
    ASSERT_TRUE(catalog.store.merge(uuid(aID), uuid(bID), uuid(aID), later));
    const QJsonArray after = catalog.json().value(QStringLiteral("people")).toArray();
    // The kept person does not even get a new updatedAt.
    EXPECT_EQ(after.at(0), before.at(0));
    EXPECT_EQ(after.at(2), before.at(2)); // merged earlier into the merged-away person: untouched
    // Built from the record as it was, with the two expected changes, so that any further change
    // to it would fail the comparison.
    QJsonObject expectedBo = before.at(1).toObject();
    expectedBo.insert(QStringLiteral("mergedIntoID"), QString::fromLatin1(aID));
    expectedBo.insert(QStringLiteral("updatedAt"), QStringLiteral("2025-03-05T10:00:00Z"));
    EXPECT_EQ(after.at(1).toObject(), expectedBo);

    EXPECT_EQ(catalog.activeNames(), QStringList{QStringLiteral("Al @ Acme")});
    // Cy's record still names Bo. The lookup goes on from Bo to Al, so a merge need not rewrite
    // older links.
    EXPECT_EQ(resolutionText(catalog, cID), QStringLiteral("resolved Al"));
    // Even an update that keeps Bo's own name is refused once Bo has been merged away.
    const Result<Person> updated = catalog.store.update(uuid(bID), QStringLiteral("Bo"), std::nullopt, later);
    ASSERT_FALSE(updated);
    EXPECT_TRUE(updated.error().is(PersonStoreError::personNotFound));

    // Keeping the second id merges the first away.
    ASSERT_TRUE(catalog.store.create(QStringLiteral("Di"), std::nullopt, created));
    // Besides Di only Al of Acme is active, and neither of those texts contains "di", so the first
    // match is the right one.
    const QUuid diID = catalog.store.activePeople(QStringLiteral("di")).value().first().id;
    ASSERT_TRUE(catalog.store.merge(uuid(aID), diID, diID, later));
    // The chain now has three links: Cy to Bo, Bo to Al and Al to Di.
    EXPECT_EQ(resolutionText(catalog, cID), QStringLiteral("resolved Di"));
}

TEST(PersonStore, RefusedMergesLeaveTheFileUnchanged)
{
    const QByteArray people = catalogJson({personJson(aID, "Al"), personJson(bID, "Bo", nullptr, aID), personJson(cID, "Cy")});
    // The first two cases can be refused from the ids alone: the pair is one person, or the id to
    // keep is not in the pair. The others need the catalog to find out who is active.
    const struct {
        const char *first;
        const char *second;
        const char *keeping;
        PersonStoreError error;
        bool damagedToo; // reported before the catalog is read
    } cases[] = {
        {aID, aID, aID, PersonStoreError::sameMergeIdentity, true},
        {aID, cID, unknownID, PersonStoreError::personNotFound, true},
        {aID, bID, aID, PersonStoreError::personNotFound, false}, // Bo was merged away already
        {unknownID, cID, cID, PersonStoreError::personNotFound, false},
        {cID, unknownID, cID, PersonStoreError::personNotFound, false},
    };
    for (const auto &test : cases) {
        for (const QByteArray &contents : {people, QByteArray("{damaged")}) {
            const bool damaged = contents != people;
            // With a damaged file these cases would fail for the damage instead, which is checked
            // once after the loop.
            if (damaged && !test.damagedToo)
                continue;
            Catalog catalog;
            catalog.write(contents);
            const VoidResult merged =
                catalog.store.merge(uuid(test.first), uuid(test.second), uuid(test.keeping), later);
            ASSERT_FALSE(merged);
            EXPECT_TRUE(merged.error().is(test.error)) << test.first << " " << test.second << " damaged " << damaged;
            // Compared for the damaged contents too, so a refused merge neither changes a catalog
            // nor replaces a broken one.
            EXPECT_EQ(catalog.bytes(), contents);
        }
    }

    Catalog damaged;
    damaged.write("{damaged");
    // These ids pass the checks made beforehand, so the store goes on to read the file and meets
    // the damage.
    const VoidResult merged = damaged.store.merge(uuid(aID), uuid(cID), uuid(aID), later);
    ASSERT_FALSE(merged);
    EXPECT_TRUE(merged.error().is(PersonStoreError::corruptCatalog));
    // An unreadable catalog is an error here, not a missing person: nobody can say whether the id
    // is in it.
    EXPECT_FALSE(damaged.store.resolution(uuid(aID)));
}

TEST(PersonStore, DuplicatedIdsInAHandEditedFileNeverStopAMergeOrAResolution)
{
    // The first record of Bo's id is merged into Al; a second record with that id is still active.
    Catalog catalog;
    catalog.write(catalogJson({personJson(bID, "Bo", nullptr, aID), personJson(bID, "Bo Again"), personJson(aID, "Al"),
                               personJson(aID, "Al Again")}));
    // The walk starts from the first record with Bo's id, which links to Al; Bo Again would have
    // ended it at once.
    EXPECT_EQ(resolutionText(catalog, bID), QStringLiteral("resolved Al"));

    // Merging Al into Bo would send Bo's first record round to itself: refused, nothing written.
    const QByteArray before = catalog.bytes();
    // Bo still passes as active through the second record, so the error is about the cycle and not
    // about a person who is not found. Al would point to Bo while Bo's first record points to Al.
    const VoidResult cycle = catalog.store.merge(uuid(aID), uuid(bID), uuid(bID), later);
    ASSERT_FALSE(cycle);
    EXPECT_TRUE(cycle.error().is(PersonStoreError::mergeCycle));
    EXPECT_EQ(cycle.error().message,
              QStringLiteral("Those People cannot be merged because their identities form an invalid cycle."));
    EXPECT_EQ(catalog.bytes(), before);

    // The other way round takes Bo's first active record, and every link of Bo still ends at Al.
    ASSERT_TRUE(catalog.store.merge(uuid(aID), uuid(bID), uuid(aID), later));
    // Both records with Bo's id now lead to Al, so it no longer matters which of them is taken.
    EXPECT_EQ(resolutionText(catalog, bID), QStringLiteral("resolved Al"));
    // Al Again has the id of a person already listed and stays out.
    EXPECT_EQ(catalog.activeNames(), QStringList{QStringLiteral("Al")});
}

TEST(PersonStore, RanksPeopleOfTheMeetingsOrganizationsFirst)
{
    Catalog catalog;
    // Without a file there are no sections at all, not one section without people.
    EXPECT_EQ(catalog.store.rankedPeople(linkedTo({aID}), QString()).value(), QList<PersonRankingSection>());

    // The three spellings of Acme count as one organization. Gus is merged into Cy and Hal into
    // himself, so neither is active, and Globex and Hooli must not turn up in the sections.
    catalog.write(catalogJson({
        personJson(aID, "Al", "Acme"),
        personJson(bID, "Bo", nullptr, aID), // merged into Al: a link to Bo counts as Acme
        personJson(cID, "Cy", "ACME"),
        personJson("00000000-0000-4000-8000-000000000021", "Dee", "Initech"),
        personJson("00000000-0000-4000-8000-000000000022", "Eve"),
        personJson("00000000-0000-4000-8000-000000000023", "Fay", "acme"),
        personJson("00000000-0000-4000-8000-000000000024", "Gus", "Globex", cID),
        personJson("00000000-0000-4000-8000-000000000025", "Hal", "Hooli", "00000000-0000-4000-8000-000000000025"),
    }));

    // With no links there is nothing to rank by, so everyone is in one untitled section in the
    // usual order: Eve without an organization, then the Acme people, then Dee of Initech.
    EXPECT_EQ(sectionTexts(catalog.store.rankedPeople(linkedTo({}), QString())),
              QStringList{QStringLiteral("-: Eve, Al, Cy, Fay, Dee")});
    // Both links end at Al, and his organization brings in Cy and Fay as well. Eve has none, so
    // she goes with the others.
    EXPECT_EQ(sectionTexts(catalog.store.rankedPeople(linkedTo({bID, aID}), QString())),
              (QStringList{QStringLiteral("Same organization as this meeting: Al, Cy, Fay"),
                           QStringLiteral("Other People: Eve, Dee")}));
    // The query narrows both sections; with only other organizations left there is one untitled section.
    EXPECT_EQ(sectionTexts(catalog.store.rankedPeople(linkedTo({bID}), QStringLiteral(" D\n"))),
              QStringList{QStringLiteral("-: Dee")});
    // "acme" matches by organization and leaves nobody for the second section, which is dropped.
    // The first keeps its title even when it stands alone.
    EXPECT_EQ(sectionTexts(catalog.store.rankedPeople(linkedTo({bID}), QStringLiteral("acme"))),
              QStringList{QStringLiteral("Same organization as this meeting: Al, Cy, Fay")});
    // When both sections are empty, the list is empty too.
    EXPECT_EQ(sectionTexts(catalog.store.rankedPeople(linkedTo({bID}), QStringLiteral("nobody"))), QStringList());
    // Links that end missing or in a cycle, and linked people without an organization, bring no organization.
    EXPECT_EQ(sectionTexts(catalog.store.rankedPeople(
                  linkedTo({unknownID, "00000000-0000-4000-8000-000000000025", "00000000-0000-4000-8000-000000000022"}),
                  QString())),
              QStringList{QStringLiteral("-: Eve, Al, Cy, Fay, Dee")});

    // Written under a store that has just read a good catalog: the error below shows that it reads
    // the file again and does not answer from what it saw before.
    catalog.write("{damaged");
    const Result<QList<PersonRankingSection>> damaged = catalog.store.rankedPeople(linkedTo({aID}), QString());
    ASSERT_FALSE(damaged);
    EXPECT_TRUE(damaged.error().is(PersonStoreError::corruptCatalog));
}
