/*
 * Checks how the person links of a transcript's speakers resolve against a People.json catalog,
 * and which warnings the broken links give. Before each test the fixture writes a catalog with one
 * plain person, one merged person and two broken merges, then links six speakers to five distinct
 * ids. The tests query the same transcript through one links object, and the last one first
 * replaces the catalog with one that counts as damaged.
 */
#include "models/UuidText.h"
#include "platform/FileContents.h"
#include "services/PersonStore.h"
#include "services/TranscriptPersonLinks.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QUuid uuid(const char *text)
{
    return uuidFromText(QString::fromLatin1(text)).value();
}

// Builds one catalog entry by joining text. Nothing is escaped, so a quote or backslash in an
// argument would break the JSON. Without mergedInto the key is left out altogether.
QByteArray personJson(const char *id, const char *name, const char *mergedInto = nullptr)
{
    QByteArray json = QByteArray(R"({"id":")") + id + R"(","name":")" + name
                      + R"(","createdAt":"2025-03-04T09:15:00Z","updatedAt":"2025-03-04T09:15:00Z")";
    if (mergedInto)
        json += QByteArray(R"(,"mergedIntoID":")") + mergedInto + '"';
    return json + '}';
}

// Lower-case ids as a transcript may hold them; the warnings show them in upper case.
const char *const alID = "00000000-0000-4000-8000-0000000000a1";
const char *const boID = "00000000-0000-4000-8000-0000000000b1"; // merged into Al
const char *const goneID = "00000000-0000-4000-8000-0000000000f1";
const char *const loopID = "00000000-0000-4000-8000-0000000000c1"; // merged into itself
const char *const lostID = "00000000-0000-4000-8000-0000000000d1"; // merged into someone not in the file
// Has no catalog entry and no speaker linked to it; it occurs only as the target of lostID's
// merge.
const char *const nowhereID = "00000000-0000-4000-8000-0000000000e1";

class TranscriptPersonLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        writeCatalog("{\"schemaVersion\":1,\"people\":[" + personJson(alID, "Al Lee") + ','
                     + personJson(boID, "Bo", alID) + ',' + personJson(loopID, "Loop", loopID) + ','
                     + personJson(lostID, "Lost", nowhereID) + "]}");
        // Only Speakers 1 to 3 have turns here, while the links below name six, so the tests also
        // cover links of speakers absent from the body.
        m_transcript.body = QStringLiteral("[00:00] Speaker 1\nHello\n\n[00:05] Speaker 2\nHi\n\n[00:09] Speaker 3\nBye");
        m_transcript.speakerPersonIDs = {
            {QStringLiteral("Speaker 1"), uuid(boID)},
            {QStringLiteral("Speaker 2"), uuid(goneID)},
            {QStringLiteral("Speaker 3"), uuid(goneID)},
            {QStringLiteral("Speaker 4"), uuid(loopID)},
            {QStringLiteral("Speaker 5"), uuid(lostID)},
            {QStringLiteral("Speaker 6"), uuid(alID)},
        };
    }

    // A failed assertion here ends only this helper; the calling test is marked as failed but runs
    // on.
    void writeCatalog(const QByteArray &contents) const
    {
        ASSERT_TRUE(writeFileAtomically(m_folder.filePath(QStringLiteral("People.json")), contents));
    }

    // Must stay declared before m_links, whose initializer takes the folder's path. The store is
    // thus created before SetUp writes the catalog.
    QTemporaryDir m_folder;
    TranscriptPersonLinks m_links{std::make_shared<PersonStore>(m_folder.path())};
    TranscriptDocument m_transcript;
};

} // namespace

TEST_F(TranscriptPersonLinksTest, ResolvesEveryDistinctLinkOnce)
{
    const QHash<QUuid, PersonReferenceResolution> resolutions = m_links.personResolutions(m_transcript);
    // Six links but five ids, as Speakers 2 and 3 share goneID.
    ASSERT_EQ(resolutions.size(), 5);
    EXPECT_EQ(resolutions.value(uuid(boID)).resolvedPerson()->name, QStringLiteral("Al Lee"));
    EXPECT_EQ(resolutions.value(uuid(alID)).resolvedPerson()->name, QStringLiteral("Al Lee"));
    EXPECT_EQ(resolutions.value(uuid(goneID)), PersonReferenceResolution::missing(uuid(goneID)));
    EXPECT_EQ(resolutions.value(uuid(loopID)), PersonReferenceResolution::cycle(uuid(loopID)));
    // The result names the id where the merge chain ended, not the linked one.
    EXPECT_EQ(resolutions.value(uuid(lostID)), PersonReferenceResolution::missing(uuid(nowhereID)));

    // What the editor and the exports show for them.
    const QList<TranscriptBlock> blocks = m_transcript.materializedBlocks(resolutions);
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks.at(0).speaker, QStringLiteral("Al Lee"));
    EXPECT_EQ(blocks.at(1).speaker, QStringLiteral("Speaker 2 \u2014 Missing Person"));
}

TEST_F(TranscriptPersonLinksTest, WarnsOncePerBrokenLinkByTheLinkedIdCyclesFirst)
{
    // The cycle (C1) precedes D1 although D1 and F1 are also in id order. Here lostID is named by
    // its own id, unlike in its resolution, and goneID appears once for its two speakers.
    EXPECT_EQ(m_links.personReferenceWarnings(m_transcript),
              (QStringList{
                  QStringLiteral("A speaker assignment contains an invalid Person merge cycle "
                                 "(00000000-0000-4000-8000-0000000000C1)."),
                  QStringLiteral("A speaker assignment references a missing Person (00000000-0000-4000-8000-0000000000D1)."),
                  QStringLiteral("A speaker assignment references a missing Person (00000000-0000-4000-8000-0000000000F1)."),
              }));

    TranscriptDocument unlinked;
    EXPECT_TRUE(m_links.personReferenceWarnings(unlinked).isEmpty());
    EXPECT_TRUE(m_links.personResolutions(unlinked).isEmpty());
}

TEST_F(TranscriptPersonLinksTest, ADamagedCatalogShowsEveryLinkAsMissing)
{
    writeCatalog("{\"schemaVersion\":2,\"people\":[]}");
    const QHash<QUuid, PersonReferenceResolution> resolutions = m_links.personResolutions(m_transcript);
    ASSERT_EQ(resolutions.size(), 5);
    // Each result carries the linked id itself: with no merges to follow, loopID is no longer a
    // cycle and lostID no longer leads to nowhereID.
    for (auto resolution = resolutions.cbegin(); resolution != resolutions.cend(); ++resolution)
        EXPECT_EQ(*resolution, PersonReferenceResolution::missing(resolution.key()));

    const QStringList warnings = m_links.personReferenceWarnings(m_transcript);
    ASSERT_EQ(warnings.size(), 5);
    for (const QString &warning : warnings)
        EXPECT_TRUE(warning.startsWith(QStringLiteral("A speaker assignment references a missing Person ("))) << warning.toStdString();
    // The texts differ only in the id, so sorted warnings mean sorted ids: A1, B1, C1, D1, F1.
    EXPECT_TRUE(std::ranges::is_sorted(warnings));
}
