/*
 * Covers the path of a review bookmark from storage to its place in a transcript. The first tests
 * fix its JSON form and its sort order. The later ones read timestamps from text, parse a
 * transcript body into blocks and attach bookmarks to the timed block nearest to them. Block IDs
 * in the expectations are positions in the parsed list, counted from 0, so editing a sample body
 * shifts the numbers below it.
 */
#include "models/ReviewBookmark.h"
#include "models/TranscriptBookmarkPlacement.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Shared default creation time; a fixed value lets bookmarks tie on creation and gives the stored
// date a known text.
const QDateTime created(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

// The ID is random on each call, so compare bookmarks from this helper by label, and do not expect
// ties to be settled by ID.
ReviewBookmark bookmark(double seconds, const char *label, const QDateTime &createdAt = created)
{
    return ReviewBookmark{QUuid::createUuid(), seconds, QString::fromUtf8(label), QString(), createdAt};
}

QStringList labels(const QList<ReviewBookmark> &bookmarks)
{
    QStringList result;
    for (const ReviewBookmark &bookmark : bookmarks)
        result.append(bookmark.label);
    return result;
}

QList<TranscriptBlock> blocksOf(const char *body)
{
    return TranscriptBlockParser::parse(QString::fromUtf8(body));
}

} // namespace

TEST(ReviewBookmark, StoredFormRoundTripsAndNeedsEveryKey)
{
    const ReviewBookmark original{QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")), 12.5,
                                  QStringLiteral("Decision"), QStringLiteral("Ship on Friday"), created};
    const QJsonObject json = original.toJson();
    // The ID goes in as lower case and is stored as upper case without braces, unlike the text
    // QUuid itself produces.
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(json.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2026-03-01T09:30:00Z"));
    EXPECT_EQ(ReviewBookmark::fromJson(json).value(), original);

    for (const char *key : {"id", "timeSeconds", "label", "note", "createdAt"}) {
        QJsonObject missing = json;
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(ReviewBookmark::fromJson(missing)) << key;
    }
    // QUuid accepts the braced form, but the stored form does not. The last ID has a G as its
    // final digit, which is not hexadecimal.
    for (const char *id : {"not-a-uuid", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G"}) {
        QJsonObject badID = json;
        badID.insert(QStringLiteral("id"), QString::fromLatin1(id));
        EXPECT_FALSE(ReviewBookmark::fromJson(badID)) << id;
    }
    QJsonObject textTime = json;
    textTime.insert(QStringLiteral("timeSeconds"), QStringLiteral("12.5"));
    EXPECT_FALSE(ReviewBookmark::fromJson(textTime));
}

TEST(ReviewBookmark, OrderIsTimeThenCreationThenStoredOrder)
{
    // "made later" stands between the two equal bookmarks on purpose: it must move behind both of
    // them, while those two keep their stored order.
    const QList<ReviewBookmark> stored{
        bookmark(30, "late"),
        bookmark(10, "second of two equal", created),
        bookmark(10, "made later", created.addSecs(1)),
        bookmark(10, "third of two equal", created),
        bookmark(5, "first"),
    };
    EXPECT_EQ(labels(ReviewBookmark::ordered(stored)),
              (QStringList{"first", "second of two equal", "third of two equal", "made later", "late"}));
}

TEST(TranscriptTimestamp, ReadsOneToThreeColonSeparatedNumbers)
{
    // Parts count from the right as seconds, minutes and hours, and may be fractional or signed:
    // "1.5:30" is 1.5 * 60 + 30 = 120 and "+1:-30" is 60 - 30 = 30. Empty parts are dropped and
    // not read as zero, so "1:" is 1 second, not 60, and ":" has no value. Spaces, hex and
    // non-ASCII digits are refused, as is a sum that overflows: 1e307 hours times 3600 exceeds a
    // double.
    const struct {
        const char *text;
        std::optional<double> seconds;
    } cases[] = {
        {"00:05", 5},     {"12:34", 754},      {"1:02:03", 3723}, {"45", 45},        {"1.5:30", 120},
        {"::07", 7},      {"+1:-30", 30},      {"1:2:3:4", {}},   {"ab:10", {}},     {":", {}},
        {"", {}},         {"00: 05", {}},      {"00:05 ", {}},    {"nan", {}},       {"inf:00", {}},
        {"1e400", {}},    {"1e307:0:0", {}},   {"+-5", {}},       {"0x10", {}},      {"\u0665", {}},
        {"999999999:59:59", 3599999999999.0},   {"1234567890:00", 74074073400.0},     {"1:", 1},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(TranscriptTimestamp::seconds(QString::fromUtf8(testCase.text)), testCase.seconds) << testCase.text;
}

TEST(TranscriptBookmarkPlacement, NearestTimedBlockWinsEarlierTimeThenEarlierBlockOnTies)
{
    // The timed blocks are 1 at 0 s, 3 at 10 s, and 5 and 6 both at 20 s. Blocks 0, 2 and 4 carry
    // no time and must not be chosen.
    const QList<TranscriptBlock> blocks = blocksOf("Lead text\n[00:00] A\nzero\n## Notes\nx\n[00:10] B\nten\n"
                                                   "## [Untimed split] B\nsplit\n[00:20] C\ntwenty\n[00:20] D\nagain");
    ASSERT_EQ(blocks.size(), 7);
    const struct {
        double time;
        // Time 15 lies 5 s from both block 3 and block 5, so the earlier time wins. For 25, blocks
        // 5 and 6 are equally near and share a time, so the earlier block wins. Times before the
        // first or after the last heading go to the nearest end.
        qsizetype block;
    } cases[] = {{15, 3}, {25, 5}, {-3, 1}, {10, 3}, {4.9, 1}, {5, 1}, {20, 5}, {1e9, 5}};
    for (const auto &testCase : cases)
        EXPECT_EQ(TranscriptBookmarkPlacement::nearestBlockID(testCase.time, blocks), testCase.block) << testCase.time;
}

TEST(TranscriptBookmarkPlacement, OnlyReadableTimedHeadingsTakeBookmarks)
{
    // The heading [1:2:3:4] has four parts and so no readable time. With no timed block left,
    // bookmarks are omitted from the map, not placed on a fallback block.
    const QList<TranscriptBlock> untimed = blocksOf("Lead\n## Notes\nx\n## [Untimed split] B\ny\n[1:2:3:4] C\nz");
    EXPECT_FALSE(TranscriptBookmarkPlacement::nearestBlockID(3, untimed));
    EXPECT_TRUE(TranscriptBookmarkPlacement::bookmarksByBlock({bookmark(3, "a")}, untimed).isEmpty());
    EXPECT_FALSE(TranscriptBookmarkPlacement::nearestBlockID(3, {}));
}

TEST(TranscriptBookmarkPlacement, GroupsBookmarksByBlockInBookmarkOrder)
{
    const QList<TranscriptBlock> blocks = blocksOf("Intro\n[00:00] A\nzero\n[00:10] B\nten\n[00:20] C\ntwenty");
    // Both bookmarks at 12 s and the one at 9 s are nearest to block 2 at 10 s. They are listed
    // out of order to show that each group is sorted by time, then by creation.
    const QList<ReviewBookmark> bookmarks{
        bookmark(12, "b later", created.addSecs(5)), bookmark(1, "a"), bookmark(12, "b earlier"), bookmark(9, "b first"),
    };
    const QMap<qsizetype, QList<ReviewBookmark>> placed = TranscriptBookmarkPlacement::bookmarksByBlock(bookmarks, blocks);
    // Blocks without bookmarks, here 0 and 3, get no key at all.
    EXPECT_EQ(placed.keys(), (QList<qsizetype>{1, 2}));
    EXPECT_EQ(labels(placed.value(1)), QStringList{"a"});
    EXPECT_EQ(labels(placed.value(2)), (QStringList{"b first", "b earlier", "b later"}));
}
