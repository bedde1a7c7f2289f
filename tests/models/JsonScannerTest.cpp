#include "JsonScanner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <gtest/gtest.h>

namespace {

// The JSON parser's verdict, which the scanner must share: a well-formed text whose value is an object.
bool parserAcceptsObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

// Reads an object as a reader of records does: every member, entering objects, decoding strings and
// skipping the rest.
bool walkObject(JsonScanner &scanner)
{
    if (!scanner.enterObject())
        return false;
    while (scanner.nextKey()) {
        const char next = scanner.peek();
        const bool read = next == '{' ? walkObject(scanner) : next == '"' ? scanner.readString().has_value()
                                                                          : scanner.skipValue().has_value();
        if (!read)
            return false;
    }
    return !scanner.failed();
}

// Whether the text is taken as one object both when it is walked member by member and when it is skipped
// whole.
bool scannerAcceptsObject(const QByteArray &text)
{
    JsonScanner walked(text);
    const bool walkedWhole = walkObject(walked) && walked.atEnd();
    JsonScanner skipped(text);
    const bool skippedWhole = skipped.peek() == '{' && skipped.skipValue() && skipped.atEnd();
    EXPECT_EQ(walkedWhole, skippedWhole) << text.toStdString();
    return walkedWhole && skippedWhole;
}

// Every kind of value, strings that hold the characters that end values, and a byte order mark first.
const QByteArray wellFormed = "\xEF\xBB\xBF"
                              R"( { "first" : {"nested":{"deep":[1,-2.5e+3,0,0.25E-1,true,false,null,{"}":"]"}]},)"
                              R"("quote":"\"}\\"}, "text":"a \"quoted\" } word\\","after":[ ],"empty":{},)"
                              "\n\t\"last\":\"caf\xC3\xA9 \\u00e9\\ud83d\\ude00\"}";

} // namespace

TEST(JsonScannerTest, StringsDecodeAsTheJsonParserDecodesThem)
{
    const QByteArray literals[] = {
        R"("plain")",
        R"("")",
        R"("say \"hi\" twice\"")",
        R"("C:\\folder\\")",
        R"("\\\"")",
        R"("a\/b")",
        R"("\b\f\n\r\t")",
        R"("caf\u00e9 \u00C9 \u0000")",
        R"("\ud83d\ude00 pair")",
        R"("\udc00 alone")",
        "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
        "\"\\\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\\n\"",
        "\"\xEF\xBB\xBF kept inside\"",
        "\"raw\tcontrol\x01\"",
        // An escape the standard does not know stands for the character, as the parser reads it.
        R"("\q\'")",
    };
    for (const QByteArray &literal : literals) {
        SCOPED_TRACE(literal.toStdString());
        const QJsonObject parsed = QJsonDocument::fromJson("{\"k\":" + literal + "}").object();
        ASSERT_TRUE(parsed.contains(QStringLiteral("k")));

        const QByteArray asValue = "{\"k\":" + literal + "}";
        JsonScanner value(asValue);
        ASSERT_TRUE(value.enterObject());
        EXPECT_EQ(value.nextKey(), QStringLiteral("k"));
        EXPECT_EQ(value.readString(), parsed.value(QStringLiteral("k")).toString());
        EXPECT_FALSE(value.nextKey());
        EXPECT_TRUE(value.atEnd());

        const QByteArray asKey = "{" + literal + ":1}";
        JsonScanner key(asKey);
        ASSERT_TRUE(key.enterObject());
        EXPECT_EQ(key.nextKey(), QJsonDocument::fromJson(asKey).object().keys().value(0));
    }
}

TEST(JsonScannerTest, SkippedValuesLeaveTheirSpansAndTheMembersAfterThem)
{
    ASSERT_TRUE(parserAcceptsObject(wellFormed));
    ASSERT_TRUE(scannerAcceptsObject(wellFormed));
    EXPECT_TRUE(scannerAcceptsObject(wellFormed + " \r\n"));

    JsonScanner scanner(wellFormed);
    ASSERT_TRUE(scanner.enterObject());
    QStringList keys;
    QList<QByteArray> skipped;
    while (const std::optional<QString> key = scanner.nextKey()) {
        keys.append(*key);
        if (*key == u"last") {
            EXPECT_EQ(scanner.readString(), QStringLiteral("café é\U0001F600"));
            continue;
        }
        const std::optional<JsonSpan> span = scanner.skipValue();
        ASSERT_TRUE(span);
        EXPECT_EQ(scanner.position(), span->end);
        skipped.append(wellFormed.mid(span->begin, span->size()));
    }
    EXPECT_TRUE(scanner.atEnd());
    EXPECT_EQ(keys, (QStringList{QStringLiteral("first"), QStringLiteral("text"), QStringLiteral("after"),
                                 QStringLiteral("empty"), QStringLiteral("last")}));
    EXPECT_EQ(skipped, (QList<QByteArray>{R"({"nested":{"deep":[1,-2.5e+3,0,0.25E-1,true,false,null,{"}":"]"}]},"quote":"\"}\\"})",
                                          R"("a \"quoted\" } word\\")", "[ ]", "{}"}));

    // A skipped string is decoded later from its span alone.
    EXPECT_EQ(JsonScanner(skipped.at(1)).readString(), QStringLiteral("a \"quoted\" } word\\"));
    // Reading a string where there is none moves nothing.
    JsonScanner notString(skipped.at(0));
    EXPECT_FALSE(notString.readString());
    EXPECT_FALSE(notString.failed());
    EXPECT_TRUE(notString.enterObject());
}

TEST(JsonScannerTest, MalformedTextsAreRefusedAsTheJsonParserRefusesThem)
{
    const QByteArray malformed[] = {
        "",
        "   ",
        "[]",
        R"("text")",
        R"({"a":1)",
        R"({"a":"x})",
        R"({"a":"x\"})",
        R"({"a":"\u12G4"})",
        R"({"a":"\u12"})",
        R"({"a":1,})",
        R"({,"a":1})",
        R"({"a" 1})",
        R"({"a":1 "b":2})",
        R"({"a":[1 2]})",
        R"({"a":[1,]})",
        R"({"a":{"b":[}]})",
        R"({"a":tru})",
        R"({"a":nul})",
        R"({"a":01})",
        R"({"a":-})",
        R"({"a":+1})",
        R"({"a":1e})",
        R"({a:1})",
        R"({"a":1}x)",
        R"({"a":1}{})",
        "{\"a\":\"\xC0\x80\"}",         // an overlong form
        "{\"a\":\"\xED\xA0\x80\"}",     // a surrogate written as UTF-8
        "{\"a\":\"\x80\"}",             // a continuation byte alone
        "{\"a\":\"\xE2\x82\"}",         // a sequence cut off by the quote
        "{\"a\":\"\xF4\x90\x80\x80\"}", // beyond U+10FFFF
        "{\"\xFF\":1}",
    };
    for (const QByteArray &text : malformed) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(parserAcceptsObject(text));
        EXPECT_FALSE(scannerAcceptsObject(text));
    }
}

TEST(JsonScannerTest, EveryTruncationOfAWellFormedTextIsRefused)
{
    for (qsizetype length = 0; length < wellFormed.size(); ++length) {
        const QByteArray truncated = wellFormed.first(length);
        ASSERT_FALSE(scannerAcceptsObject(truncated)) << truncated.toStdString();
    }
}

TEST(JsonScannerTest, NestingIsLimitedAsTheJsonParserLimitsIt)
{
    // The outer object is one level; the arrays inside make up the rest.
    const auto nested = [](qsizetype depth) {
        return "{\"a\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
    };
    EXPECT_TRUE(parserAcceptsObject(nested(JsonScanner::nestingLimit)));
    EXPECT_TRUE(scannerAcceptsObject(nested(JsonScanner::nestingLimit)));
    EXPECT_FALSE(parserAcceptsObject(nested(JsonScanner::nestingLimit + 1)));
    EXPECT_FALSE(scannerAcceptsObject(nested(JsonScanner::nestingLimit + 1)));
}
