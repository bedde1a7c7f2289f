// A list in shared blocks must read as the one list it stands for, item by item and in a search, through the
// inserts that split its blocks and the removals that empty them, and a copy taken before must keep its items.

#include "models/BlockList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Texts, which a block moves rather than copies, in the order of the numbers they spell.
QString spelled(int number)
{
    return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

void expectHolds(const BlockList<QString> &list, const QList<QString> &expected)
{
    ASSERT_EQ(list.size(), expected.size());
    EXPECT_EQ(list.isEmpty(), expected.isEmpty());
    EXPECT_EQ(list.toList(), expected);
    EXPECT_TRUE(std::ranges::equal(list, expected));
    for (qsizetype index = 0; index < expected.size(); ++index)
        ASSERT_EQ(list.at(index), expected.at(index)) << index;
    for (const int number : {0, 500, 1001, 1999, 5000}) {
        const QString value = spelled(number);
        const qsizetype expectedPoint = std::ranges::lower_bound(expected, value) - expected.begin();
        EXPECT_EQ(list.partitionPoint([&](const QString &item) { return item < value; }), expectedPoint) << number;
    }
}

TEST(BlockList, ReadsAsOneListThroughSplitsAndEmptiedBlocks)
{
    QList<QString> expected;
    for (int number = 0; number < 3000; number += 2)
        expected.append(spelled(number));
    BlockList<QString> list(expected);
    const BlockList<QString> copyBefore = list;
    const QList<QString> itemsBefore = expected;
    expectHolds(list, expected);

    std::mt19937 random(7);
    // Many inserts at one place split its block again and again; the rest land anywhere, the ends included.
    for (int inserted = 0; inserted < 1500; ++inserted) {
        const QString value = spelled(inserted < 1200 ? 1001 : static_cast<int>(random() % 3200));
        const qsizetype place = list.partitionPoint([&](const QString &item) { return item <= value; });
        list.insert(place, value);
        expected.insert(place, value);
    }
    expectHolds(list, expected);

    // Removals from one region empty whole blocks before the rest of the list goes item by item.
    while (!expected.isEmpty()) {
        const qsizetype place = expected.size() > 2000 ? 600 : static_cast<qsizetype>(random() % expected.size());
        list.removeAt(place);
        expected.removeAt(place);
        if (expected.size() % 700 == 0)
            expectHolds(list, expected);
    }
    expectHolds(list, expected);
    list.insert(0, spelled(42));
    expectHolds(list, {spelled(42)});

    expectHolds(copyBefore, itemsBefore);
    EXPECT_FALSE(list == copyBefore);
    EXPECT_TRUE(copyBefore == BlockList<QString>(itemsBefore));
}

} // namespace
