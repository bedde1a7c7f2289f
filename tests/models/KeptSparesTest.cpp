#include "models/KeptSpares.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// A string with memory of its own, held by nothing else.
QString freeSpare(char letter)
{
    return QString(8, QLatin1Char(letter));
}

bool anySpare(const QString &)
{
    return true;
}

} // namespace

// A spare held elsewhere too is never taken; at the limit it is the first to go, and one made for the purpose
// takes its place, while spares held here alone stay.
TEST(KeptSpares, TakesOnlySparesHeldHereAloneAndLetsHeldOnesGoFirst)
{
    KeptSpares<QString> spares(2);
    const QString heldElsewhere = freeSpare('h');
    spares.keep(heldElsewhere);
    EXPECT_FALSE(spares.hasFree(anySpare));
    EXPECT_FALSE(spares.take(anySpare));

    QString first = freeSpare('a');
    const QChar *const firstMemory = first.constData();
    spares.keep(std::move(first));
    EXPECT_FALSE(spares.take([](const QString &spare) { return spare.size() > 8; }));
    const std::optional<QString> taken = spares.take(anySpare);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->constData(), firstMemory);

    spares.keep(freeSpare('b'));
    spares.keep(freeSpare('c'));
    EXPECT_EQ(spares.take(anySpare), freeSpare('b'));
    EXPECT_EQ(spares.take(anySpare), freeSpare('c'));
    EXPECT_FALSE(spares.take(anySpare));

    spares.keep(heldElsewhere);
    spares.keep(freeSpare('d'));
    EXPECT_EQ(spares.offer(freeSpare('e'), anySpare), heldElsewhere);
    EXPECT_EQ(spares.offer(freeSpare('f'), anySpare), freeSpare('f'));
    // One that no longer fits goes for one made to fit.
    EXPECT_EQ(spares.offer(freeSpare('g'), [](const QString &spare) { return spare != freeSpare('d'); }), freeSpare('d'));
    EXPECT_EQ(spares.take(anySpare), freeSpare('e'));
    EXPECT_EQ(spares.take(anySpare), freeSpare('g'));
}
