/*
 * Pins the stored forms of dates and JSON values: what is written, what is read back and what is
 * refused. The date functions return an empty result for text or numbers they cannot take, while
 * JsonReader records a bad value in failed(), which callers ask after their reads.
 */
#include "models/DateForms.h"
#include "models/JsonReader.h"
#include "models/RecordingAsset.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that does not parse gives an empty object here, so a mistyped literal shows up as missing
// keys rather than as a parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(DateForms, WritesWholeSecondsInUtcAndReadsZonedText)
{
    // The 750 milliseconds are cut off, not rounded up to 09:30:01.
    const QDateTime date(QDate(2026, 3, 1), QTime(9, 30, 0, 750), Qt::UTC);
    EXPECT_EQ(toIso8601(date), QStringLiteral("2026-03-01T09:30:00Z"));
    EXPECT_EQ(fromIso8601(QStringLiteral("2026-03-01T10:30:00+01:00")),
              QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    // A time and a zone are both required, and a fraction of a second is refused even though the
    // rest is well formed.
    EXPECT_FALSE(fromIso8601(QStringLiteral("2026-03-01")));
    EXPECT_FALSE(fromIso8601(QStringLiteral("2026-03-01T09:30:00")));
    EXPECT_FALSE(fromIso8601(QStringLiteral("2026-03-01T09:30:00.5Z")));
    EXPECT_FALSE(fromIso8601(QStringLiteral("yesterday")));
    EXPECT_EQ(toIso8601(distantPast()), QStringLiteral("0001-01-01T00:00:00Z"));
}

TEST(DateForms, SecondsSince2001RoundTripAndRejectNonFinite)
{
    // One day and one second after the start of 2001: 86400 + 1 = 86401.
    const QDateTime date(QDate(2001, 1, 2), QTime(0, 0, 1), Qt::UTC);
    EXPECT_DOUBLE_EQ(toSecondsSince2001(date), 86401.0);
    EXPECT_EQ(fromSecondsSince2001(86401.0), date);
    EXPECT_FALSE(fromSecondsSince2001(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(fromSecondsSince2001(std::numeric_limits<double>::infinity()));
}

TEST(JsonReader, ReadsRequiredAndOptionalKeysStrictly)
{
    // The big number is 2^53 + 1, which a double cannot hold; read through one it would come back
    // as 9007199254740992.
    JsonReader reader(object(R"({"name":"a","count":3,"big":9007199254740993,"gone":null,"flag":true})"));
    EXPECT_EQ(reader.requiredString(QStringLiteral("name")), QStringLiteral("a"));
    EXPECT_EQ(reader.requiredInteger(QStringLiteral("count")), 3);
    EXPECT_EQ(reader.requiredInteger(QStringLiteral("big")), 9007199254740993LL);
    // A null and an absent key both read as no value, and neither counts as a failure for an
    // optional key.
    EXPECT_FALSE(reader.optionalString(QStringLiteral("gone")));
    EXPECT_FALSE(reader.optionalString(QStringLiteral("absent")));
    EXPECT_TRUE(reader.requiredBool(QStringLiteral("flag")));
    EXPECT_FALSE(reader.failed());
}

TEST(JsonReader, FailsOnTheFirstBadValue)
{
    const char *failing[] = {
        R"({"value":null})",       // a required key that is null
        R"({})",                   // a required key that is missing
        R"({"value":1.5})",        // not integral
        R"({"value":"1"})",        // text is not a number
        R"({"value":1e300})",      // out of range
    };
    for (const char *json : failing) {
        // Each text gets a reader of its own, so a failure cannot carry over to the next one.
        JsonReader reader(object(json));
        reader.requiredInteger(QStringLiteral("value"));
        EXPECT_TRUE(reader.failed()) << json;
    }
}

TEST(JsonReader, ReadsEnumerationsByExactStoredName)
{
    JsonReader good(object(R"({"kind":"participantAudio"})"));
    EXPECT_EQ(good.requiredEnum<RecordingAssetKind>(QStringLiteral("kind")), RecordingAssetKind::participantAudio);
    EXPECT_FALSE(good.failed());

    JsonReader bad(object(R"({"kind":"Audio"})"));
    bad.requiredEnum<RecordingAssetKind>(QStringLiteral("kind"));
    EXPECT_TRUE(bad.failed());
}

TEST(JsonReader, ParsesOnlyObjects)
{
    EXPECT_TRUE(parseJsonObject("{}"));
    // An array is valid JSON but not an object, and the next text is not valid JSON at all.
    EXPECT_FALSE(parseJsonObject("[]"));
    EXPECT_FALSE(parseJsonObject("{"));
}
