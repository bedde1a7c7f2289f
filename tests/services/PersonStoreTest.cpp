#include "FileContents.h"
#include "PersonStore.h"
#include "UuidText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QDateTime created(QDate(2025, 3, 4), QTime(9, 15), Qt::UTC);
const QDateTime later(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC);

QUuid uuid(const char *text)
{
    return uuidFromText(QString::fromLatin1(text)).value();
}

// A catalog folder of its own for each test, with the file written by hand where a test needs one.
struct Catalog {
    QTemporaryDir folder;
    PersonStore store{folder.path()};

    QString path() const { return folder.filePath(QStringLiteral("People.json")); }
    void write(const QByteArray &contents) const { ASSERT_TRUE(writeFileAtomically(path(), contents)); }
    QByteArray bytes() const { return readFileContents(path()).value_or(QByteArray()); }
    QJsonObject json() const { return QJsonDocument::fromJson(bytes()).object(); }

    QStringList activeNames(const QString &query = {}) const
    {
        QStringList names;
        const QList<Person> people = store.activePeople(query).value();
        for (const Person &person : people)
            names.append(person.name + (person.organization ? QStringLiteral(" @ ") + *person.organization : QString()));
        return names;
    }
};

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

QByteArray catalogJson(const QList<QByteArray> &people, const char *schemaVersion = "1")
{
    return QByteArray(R"({"schemaVersion":)") + schemaVersion + R"(,"people":[)" + people.join(',') + "]}";
}

const char *const patID = "00000000-0000-4000-8000-00000000000A";
const char *const mergedID = "00000000-0000-4000-8000-00000000000B";
const char *const keptID = "00000000-0000-4000-8000-00000000000C";

} // namespace

TEST(PersonStore, WithoutAFileListsNobodyAndTheFirstCreateStartsVersionOne)
{
    Catalog catalog;
    EXPECT_EQ(catalog.store.activePeople(QString()).value(), QList<Person>());
    EXPECT_FALSE(QFile::exists(catalog.path()));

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
    EXPECT_EQ(storedPerson.keys(), (QStringList{QStringLiteral("createdAt"), QStringLiteral("id"),
                                                QStringLiteral("name"), QStringLiteral("updatedAt")}));
    EXPECT_EQ(storedPerson.value(QStringLiteral("id")).toString(), person.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(storedPerson.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2025-03-04T09:15:00Z"));
    // Pretty-printed with sorted keys, one key per line.
    EXPECT_TRUE(catalog.bytes().startsWith("{\n    \"people\": [\n"));
    EXPECT_EQ(catalog.store.activePeople(QString()).value(), QList<Person>{person});
}

TEST(PersonStore, RefusesADuplicateIdentityAmongActivePeople)
{
    Catalog catalog;
    catalog.write(catalogJson({personJson(mergedID, "Sam Roe", "Initech", keptID), personJson(keptID, "Kim")}));

    struct Case {
        const char *name;
        std::optional<QString> organization;
        bool accepted;
    };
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
        const Result<Person> result = catalog.store.create(QString::fromUtf8(test.name), test.organization, created);
        EXPECT_EQ(result.has_value(), test.accepted) << test.name;
        if (!result) {
            EXPECT_TRUE(result.error().is(PersonStoreError::duplicateIdentity));
            EXPECT_EQ(result.error().message, QStringLiteral("A Person with that name and organization already exists."));
        }
    }
    EXPECT_EQ(catalog.json().value(QStringLiteral("people")).toArray().size(), 2 + 6);
}

TEST(PersonStore, UpdateChangesOnlyNameOrganizationAndUpdatedAt)
{
    Catalog catalog;
    catalog.write(catalogJson({personJson(patID, "Pat Lee", "Acme"), personJson(mergedID, "Sam Roe", nullptr, keptID),
                               personJson(keptID, "Kim", "Acme")}));

    // Saving a person unchanged still stamps the edit.
    const Person same = catalog.store.update(uuid(patID), QStringLiteral("Pat Lee"), QStringLiteral("Acme"), later).value();
    EXPECT_EQ(same.createdAt, created);
    EXPECT_EQ(same.updatedAt, later);
    EXPECT_EQ(same.organization, QStringLiteral("Acme"));

    // Renaming to a merged-away person's identity is allowed; an absent or blank organization clears it.
    const Person renamed = catalog.store.update(uuid(patID), QStringLiteral(" Sam Roe "), std::nullopt, later).value();
    EXPECT_EQ(renamed.name, QStringLiteral("Sam Roe"));
    EXPECT_EQ(renamed.organization, std::nullopt);
    EXPECT_EQ(renamed.id, uuid(patID));
    EXPECT_FALSE(catalog.json().value(QStringLiteral("people")).toArray().at(0).toObject().contains(
        QStringLiteral("organization")));

    struct Case {
        const char *id;
        const char *name;
        std::optional<QString> organization;
        PersonStoreError error;
    };
    const Case refused[] = {
        {keptID, "sam roe", QStringLiteral(" "), PersonStoreError::duplicateIdentity},
        {mergedID, "Sam", std::nullopt, PersonStoreError::personNotFound},
        {"00000000-0000-4000-8000-0000000000FF", "Sam", std::nullopt, PersonStoreError::personNotFound},
        {patID, " \n", std::nullopt, PersonStoreError::emptyName},
    };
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
    QStringList order;
    for (const Person &person : all)
        order.append(person.name + QLatin1Char('/') + uuidText(person.id).right(1));
    EXPECT_EQ(order, (QStringList{QStringLiteral("Émile/1"), QStringLiteral("Yuri/6"), QStringLiteral("adam/7"),
                                  QStringLiteral("Dana/4"), QStringLiteral("Dana/5"), QStringLiteral("Zoe/9"),
                                  QStringLiteral("Bea/8"), QStringLiteral("Acme Fan/3")}));

    // The query is trimmed and matched in the lower-cased name and organization; merged people never show.
    EXPECT_EQ(catalog.activeNames(QStringLiteral("  ACME ")),
              (QStringList{QStringLiteral("adam @ Acme"), QStringLiteral("Dana @ Acme"), QStringLiteral("Dana @ Acme"),
                           QStringLiteral("Zoe @ acme"), QStringLiteral("Acme Fan @ Zeta")}));
    EXPECT_EQ(catalog.activeNames(QStringLiteral("é")), QStringList{QStringLiteral("Émile")});
    EXPECT_EQ(catalog.activeNames(QStringLiteral("nobody")), QStringList());
}

TEST(PersonStore, KeepsTheStoredVersionAndDropsUnknownKeysAtTheNextWrite)
{
    Catalog catalog;
    QByteArray withExtra = personJson(patID, "Pat Lee");
    withExtra.insert(1, R"("nickname":"P",)");
    catalog.write(catalogJson({withExtra}, "0"));

    const QList<Person> people = catalog.store.activePeople(QString()).value();
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people.first(), (Person{uuid(patID), QStringLiteral("Pat Lee"), std::nullopt, created, created, std::nullopt}));

    ASSERT_TRUE(catalog.store.create(QStringLiteral("Kim"), std::nullopt, later));
    const QJsonObject stored = catalog.json();
    EXPECT_EQ(stored.value(QStringLiteral("schemaVersion")).toInt(-1), 0);
    EXPECT_FALSE(stored.value(QStringLiteral("people")).toArray().at(0).toObject().contains(QStringLiteral("nickname")));
}

TEST(PersonStore, NeverListsChangesOrRewritesADamagedCatalog)
{
    const QByteArray pat = personJson(patID, "Pat Lee");
    QByteArray withoutUpdatedAt = pat;
    withoutUpdatedAt.replace(R"(,"updatedAt":"2025-03-04T09:15:00Z")", "");
    QByteArray badDate = pat;
    badDate.replace("2025-03-04T09:15:00Z", "yesterday");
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
        EXPECT_EQ(catalog.bytes(), contents);

        // The name is checked before the file is read.
        const Result<Person> unnamed = catalog.store.create(QStringLiteral(" "), std::nullopt, later);
        ASSERT_FALSE(unnamed);
        EXPECT_TRUE(unnamed.error().is(PersonStoreError::emptyName));
        EXPECT_EQ(unnamed.error().message, QStringLiteral("A Person name is required."));
    }

    // A folder where the file should be cannot be read: damaged too, and left in place.
    Catalog folderInPlace;
    ASSERT_TRUE(QDir().mkpath(folderInPlace.path()));
    const Result<Person> created = folderInPlace.store.create(QStringLiteral("Kim"), std::nullopt, later);
    ASSERT_FALSE(created);
    EXPECT_TRUE(created.error().is(PersonStoreError::corruptCatalog));
    EXPECT_TRUE(QFileInfo(folderInPlace.path()).isDir());
}

TEST(PersonStore, PassesFolderErrorsThroughUnchanged)
{
    QTemporaryDir folder;
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    ASSERT_TRUE(writeFileAtomically(blocker, "a file, not a folder"));
    PersonStore store(blocker + QStringLiteral("/People"));

    const Result<QList<Person>> listed = store.activePeople(QString());
    ASSERT_FALSE(listed);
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
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                             .filePath(QStringLiteral("Quorvane/People.json"));
    EXPECT_TRUE(readFileContents(path).value_or(QByteArray()).contains(uuidText(person.id).toLatin1()));
}

TEST(PersonStore, FirstRecordOfADuplicatedIdWinsInAHandEditedFile)
{
    Catalog catalog;
    catalog.write(catalogJson({personJson(patID, "Pat Lee"), personJson(patID, "Pat Copy", "Acme"),
                               personJson(mergedID, "Sam", nullptr, keptID), personJson(mergedID, "Sam Again")}));
    EXPECT_EQ(catalog.activeNames(), QStringList{QStringLiteral("Pat Lee")});

    const Person updated = catalog.store.update(uuid(patID), QStringLiteral("Pat Renamed"), std::nullopt, later).value();
    EXPECT_EQ(updated.name, QStringLiteral("Pat Renamed"));
    const QJsonArray stored = catalog.json().value(QStringLiteral("people")).toArray();
    EXPECT_EQ(stored.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Pat Renamed"));
    EXPECT_EQ(stored.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Pat Copy"));
}

TEST(PersonStore, ConcurrentCreatesAllLand)
{
    Catalog catalog;
    constexpr int perThread = 20;
    std::atomic<int> failures = 0;
    auto createMany = [&](const QString &prefix) {
        for (int index = 0; index < perThread; ++index) {
            if (!catalog.store.create(prefix + QString::number(index), std::nullopt, created))
                ++failures;
        }
    };
    std::thread first(createMany, QStringLiteral("First "));
    std::thread second(createMany, QStringLiteral("Second "));
    first.join();
    second.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(catalog.store.activePeople(QString()).value().size(), 2 * perThread);
    EXPECT_EQ(catalog.store.activePeople(QStringLiteral("second")).value().size(), perThread);
}
