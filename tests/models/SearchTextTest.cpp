#include "models/SearchText.h"

#include <gtest/gtest.h>

TEST(SearchText, LowerCasesWithTheFullMappingAndComposes)
{
    // ASCII takes a shorter road that must arrive at the same text, the characters next to A-Z included.
    for (const char *text : {"", "Budget @[`{ AZ az 09 \t\n", "ROADMAP Review", "Caf\u00c9", "Cafe\u0301 \u0130stanbul",
                             "\u039f\u0394\u039f\u03a3", "\U00010400 Deseret"}) {
        const QString original = QString::fromUtf8(text);
        EXPECT_EQ(searchLowercased(original), original.toLower().normalized(QString::NormalizationForm_C)) << text;
    }
    EXPECT_EQ(searchLowercased(u"Cafe\u0301"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(searchLowercased(u"@AZ[`az{"), QStringLiteral("@az[`az{"));
}
