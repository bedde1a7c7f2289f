#include "QStringPrinting.h"
#include "services/PackedStrings.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Enough short strings to fill several blocks, with the lengths a packer takes whole and one it does not.
QStringList packableTexts()
{
    QStringList texts{QString(), QStringLiteral("x"), QString(2000, QLatin1Char('L'))};
    for (int number = 0; number < 5000; ++number)
        texts.append(QStringLiteral("entry %1").arg(number));
    return texts;
}

} // namespace

TEST(PackedStrings, EachStringReadsAsGivenOutlivesThePackerAndChangesAlone)
{
    const QStringList texts = packableTexts();
    QList<QString> packed;
    {
        PackedStrings packer;
        for (const QString &text : texts)
            packed.append(packer.add(text));
    }
    ASSERT_EQ(packed.size(), texts.size());
    for (qsizetype index = 0; index < texts.size(); ++index) {
        EXPECT_EQ(packed.at(index), texts.at(index)) << index;
        // Callers of utf16() take a null for the text's end.
        EXPECT_EQ(packed.at(index).utf16()[packed.at(index).size()], 0) << index;
    }

    // A change to one, where its neighbours still share the block, leaves them as they were.
    packed[10].append(QStringLiteral(" changed"));
    packed[11].prepend(QLatin1Char('>'));
    EXPECT_EQ(packed.at(10), texts.at(10) + QStringLiteral(" changed"));
    EXPECT_EQ(packed.at(11), QLatin1Char('>') + texts.at(11));
    EXPECT_EQ(packed.at(12), texts.at(12));
    EXPECT_EQ(packed.at(9), texts.at(9));
}

TEST(PackedStrings, TheLastStringOfABlockChangesInPlaceOrGrows)
{
    std::optional<QString> survivor;
    {
        PackedStrings packer;
        QList<QString> others;
        for (int number = 0; number < 100; ++number)
            others.append(packer.add(QStringLiteral("neighbour %1").arg(number)));
        survivor = packer.add(QStringLiteral("kept"));
        others.append(packer.add(QStringLiteral("after")));
    }
    // Alone in its block, it may write over what the others held: they are gone.
    survivor->append(QString(20'000, QLatin1Char('+')));
    survivor->replace(0, 4, QStringLiteral("KEPT"));
    EXPECT_EQ(*survivor, QStringLiteral("KEPT") + QString(20'000, QLatin1Char('+')));
    survivor->squeeze();
    EXPECT_EQ(survivor->size(), 20'004);
    EXPECT_EQ(survivor->utf16()[survivor->size()], 0);
}
