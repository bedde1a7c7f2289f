/*
 * Pins the text form of UUIDs from both sides: what is written, and which texts are read back or
 * refused. Reading gives an optional, so a refusal stays distinct from the nil UUID.
 */
#include "models/UuidText.h"

#include <gtest/gtest.h>

TEST(UuidText, WritesUpperCaseAndReadsOnlyTheHyphenatedForm)
{
    const QUuid uuid = QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
    EXPECT_EQ(uuidText(uuid), QStringLiteral("6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B"));
    EXPECT_EQ(uuidFromText(QStringLiteral("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b")), uuid);
    EXPECT_EQ(uuidFromText(uuidText(uuid)), uuid);
    // Each entry departs from the accepted form in one way: braces, no hyphens, a digit short, a
    // letter beyond F, a space before, a line break after, nothing at all.
    for (const char *refused : {"{6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B}", "6F1C2B3A4D5E4F608A7B9C0D1E2F3A4B",
                                "6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4", "6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4G",
                                " 6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B",
                                "6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B\n", ""})
        EXPECT_FALSE(uuidFromText(QString::fromLatin1(refused))) << refused;
}

TEST(UuidText, ReadsEitherCaseAndTheNilUuid)
{
    const QUuid uuid = QUuid::createUuid();
    EXPECT_EQ(uuidFromText(uuidText(uuid)), uuid);
    EXPECT_EQ(uuidFromText(uuidText(uuid).toLower()), uuid);
    // The nil UUID is a value like others here: the result holds QUuid(), while the empty text
    // below holds nothing.
    EXPECT_EQ(uuidFromText(QStringLiteral("00000000-0000-0000-0000-000000000000")), QUuid());
    EXPECT_FALSE(uuidFromText(QString()));
}
