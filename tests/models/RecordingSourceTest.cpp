/*
 * Pins the JSON form of a watched recording source in both directions. Small JSON literals go
 * through decode to show which keys may be absent and which values make reading fail. A source
 * with its fields filled in is then written, inspected key by key and read back. Equality with the
 * starting object is what proves that nothing was lost.
 */
#include "models/RecordingSource.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that does not parse becomes an empty object, which then fails for want of a path. Literals
// used here must therefore be valid JSON, or a failing case would no longer test the value it was
// written for.
Result<RecordingSource> decode(const char *json)
{
    return RecordingSource::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

TEST(RecordingSourceStoredForm, MissingAndNullKeysTakeTheirDefaults)
{
    // A null lastError counts as absent and the unknown key "future" is ignored, so the result
    // must equal a source built from the path alone.
    const Result<RecordingSource> minimal = decode(R"({"path":"/m/Inbox","lastError":null,"future":[1,2]})");
    ASSERT_TRUE(minimal) << minimal.error().message.toStdString();
    EXPECT_EQ(*minimal, RecordingSource::forFolder(QStringLiteral("/m/Inbox")));
    EXPECT_EQ(minimal->importMode, WatchedRootImportMode::inboxOnly);
    EXPECT_EQ(minimal->transcriptionModel, WhisperModel::fastEnglish);
    EXPECT_EQ(minimal->transcriptionLanguage, TranscriptionLanguage::english);

    // Here the stored id differs from the path and must be kept, while a null isWatching falls
    // back to false.
    const Result<RecordingSource> chosen =
        decode(R"({"path":"/m/Inbox","id":"other","transcriptionLanguage":"autoDetect","isWatching":null})");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, QStringLiteral("other"));
    EXPECT_EQ(chosen->transcriptionLanguage, TranscriptionLanguage::autoDetect);
    EXPECT_FALSE(chosen->isWatching);
}

TEST(RecordingSourceStoredForm, FailsOnAMissingPathWrongTypesAndUnknownCases)
{
    // Apart from the first row, which lacks a path, each has one bad value. Case names are matched
    // exactly, so "InboxOnly" is refused, and one number among the signatures fails the whole
    // source. Dates must be numbers, and 1e300 is a number but beyond any usable date.
    const char *failing[] = {
        R"({"id":"/m/Inbox"})",
        R"({"path":7})",
        R"({"path":"/m","isWatching":"yes"})",
        R"({"path":"/m","importMode":"InboxOnly"})",
        R"({"path":"/m","transcriptionModel":"tiny"})",
        R"({"path":"/m","knownRecordingIDs":"abc"})",
        R"({"path":"/m","knownRecordingSignatures":["a",1]})",
        R"({"path":"/m","lastScanAt":"2001-01-02T00:00:00Z"})",
        R"({"path":"/m","lastScanAt":1e300})",
        R"({"path":"/m","lastError":false})",
    };
    for (const char *json : failing)
        EXPECT_FALSE(decode(json)) << json;
}

TEST(RecordingSourceStoredForm, WritesEveryKeyAndDatesAsSecondsSince2001)
{
    RecordingSource source = RecordingSource::forFolder(QStringLiteral("/m/Inbox"));
    // A fresh source leaves out its unset optional keys, yet still writes its empty ID collection
    // as an empty array.
    QJsonObject written = source.toJson();
    EXPECT_FALSE(written.contains(QStringLiteral("lastScanAt")));
    EXPECT_FALSE(written.contains(QStringLiteral("lastError")));
    EXPECT_EQ(written.value(QStringLiteral("knownRecordingIDs")), QJsonArray());
    EXPECT_EQ(written.value(QStringLiteral("importMode")), QStringLiteral("inboxOnly"));

    source.isWatching = true;
    source.importMode = WatchedRootImportMode::addAndTranscribe;
    source.transcriptionModel = WhisperModel::multilingualQuality;
    source.transcriptionLanguage = TranscriptionLanguage::chinese;
    // Set as b, a but expected in the JSON as a, b: the stored order is sorted, so equal sources
    // give equal text.
    source.knownRecordingIDs = {QStringLiteral("b"), QStringLiteral("a")};
    source.knownRecordingSignatures = {QStringLiteral("10:1,2:3")};
    source.lastScanAt = QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
    source.lastError = QStringLiteral("Quorvane could not read that folder.");
    written = source.toJson();
    // Midnight UTC on 2 January 2001 is one day after the start of 2001, hence 24 * 3600 = 86400.
    EXPECT_EQ(written.value(QStringLiteral("lastScanAt")), QJsonValue(86400));
    EXPECT_EQ(written.value(QStringLiteral("knownRecordingIDs")), QJsonArray({"a", "b"}));
    EXPECT_EQ(RecordingSource::fromJson(written), source);

    // Fractions of a second survive the round trip.
    source.lastScanAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 250), Qt::UTC);
    EXPECT_EQ(RecordingSource::fromJson(source.toJson()), source);
}
