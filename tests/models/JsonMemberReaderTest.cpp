#include "models/JsonMemberReader.h"

#include "JsonMembersOfText.h"
#include "QStringPrinting.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// Windows from a couple of bytes, which cut nearly every member, to the default, which holds every text here.
const qint64 windows[] = {2, 3, 5, 8, 13, 64, JsonMemberReader::defaultWindow};

// Every kind of value, strings that hold the characters that end values and escapes, multi-byte characters
// for the windows to split, and white space between everything.
const QByteArray wellFormed =
    R"( { "first" : {"nested":{"deep":[1,-2.5e+3,0,0.25E-1,true,false,null,{"}":"]"}]},)"
    R"("quote":"\"}\\"}, "text":"a \"quoted\" } word\\","after":[ ],"empty":{},)"
    "\n\t\"caf\xC3\xA9 \\u00e9\":\"caf\xC3\xA9 \xE2\x82\xAC \\ud83d\\ude00 \xF0\x9F\x98\x80 \\\\\\\\\\\\\\\" \\/ \\b\\f\\n\\r\\t\" ,"
    R"("number":12345678901234, "same":1, "same":2 })";

} // namespace

// Every member is handed on once, in the text's order, with the exact text of its value, however the windows
// cut the text.
TEST(JsonMemberReaderTest, MembersAreReadOnceWithTheirValuesWhateverTheWindow)
{
    const QStringList wellFormedKeys{QStringLiteral("first"), QStringLiteral("text"),   QStringLiteral("after"),
                                     QStringLiteral("empty"), QStringLiteral("café é"), QStringLiteral("number"),
                                     QStringLiteral("same"),  QStringLiteral("same")};
    const std::pair<QByteArray, QStringList> texts[] = {
        {wellFormed, wellFormedKeys},
        {wellFormed + QByteArray(100, ' ') + "\n", wellFormedKeys},
        {"{}", {}},
        {" {\"a\":[]} ", {QStringLiteral("a")}},
    };
    for (const auto &[text, expectedKeys] : texts) {
        const QJsonObject parsed = QJsonDocument::fromJson(text).object();
        for (const qint64 window : windows) {
            SCOPED_TRACE(text.toStdString() + " through a window of " + std::to_string(window));
            const std::optional<JsonMembers> members = jsonMembersOf(text, window);
            ASSERT_TRUE(members);
            QStringList keys;
            for (const auto &[key, value] : *members) {
                keys.append(key);
                EXPECT_FALSE(value.startsWith(' ') || value.endsWith(' ')) << value.toStdString();
                // The value's text reads on its own as what the JSON parser finds under its key (the last of
                // the same name).
                if (key != u"same") {
                    const QJsonObject alone = QJsonDocument::fromJson("{\"v\":" + value + "}").object();
                    EXPECT_EQ(alone.value(QStringLiteral("v")), parsed.value(key)) << value.toStdString();
                }
            }
            EXPECT_EQ(keys, expectedKeys);
            if (text.startsWith(wellFormed)) {
                EXPECT_EQ(members->at(0).second, QByteArray(R"({"nested":{"deep":[1,-2.5e+3,0,0.25E-1,true,false,null,{"}":"]"}]},"quote":"\"}\\"})"));
                EXPECT_EQ(members->at(6).second, "1");
                EXPECT_EQ(members->at(7).second, "2");
            }
        }
    }
}

TEST(JsonMemberReaderTest, TextsThatAreNotOneWellFormedObjectAreRefused)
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
        R"({"a":1,                                                    })",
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
        R"({"a":1}                                                  ")",
        "{\"a\":\"\xC0\x80\"}",         // an overlong form
        "{\"a\":\"\xED\xA0\x80\"}",     // a surrogate written as UTF-8
        "{\"a\":\"\x80\"}",             // a continuation byte alone
        "{\"a\":\"\xE2\x82\"}",         // a sequence cut off by the quote
        "{\"a\":\"\xF4\x90\x80\x80\"}", // beyond U+10FFFF
        "{\"\xFF\":1}",
        // Standard JSON only, though the JSON parser lets these pass: the index files we write never hold them.
        "{\"a\":\"raw\tcontrol\"}",
        R"({"a":"\q"})",
        "\xEF\xBB\xBF{}",
    };
    for (const QByteArray &text : malformed) {
        for (const qint64 window : windows)
            EXPECT_FALSE(jsonMembersOf(text, window)) << text.toStdString() << " through a window of " << window;
    }
}

TEST(JsonMemberReaderTest, EveryTruncationOfAWellFormedTextIsRefused)
{
    for (qsizetype length = 0; length < wellFormed.size(); ++length) {
        const QByteArray truncated = wellFormed.first(length);
        for (const qint64 window : {qint64(5), JsonMemberReader::defaultWindow})
            ASSERT_FALSE(jsonMembersOf(truncated, window)) << truncated.toStdString() << " through a window of " << window;
    }
}

TEST(JsonMemberReaderTest, NestingIsLimitedAsTheJsonParserLimitsIt)
{
    // The outer object is one level; the arrays inside make up the rest.
    const auto nested = [](qsizetype depth) {
        return "{\"a\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
    };
    EXPECT_TRUE(QJsonDocument::fromJson(nested(1024)).isObject());
    EXPECT_FALSE(QJsonDocument::fromJson(nested(1025)).isObject());
    for (const qint64 window : {qint64(64), JsonMemberReader::defaultWindow}) {
        EXPECT_TRUE(jsonMembersOf(nested(1024), window));
        EXPECT_FALSE(jsonMembersOf(nested(1025), window));
    }
}

// A member that its visitor refuses, or leaves partly unread (its span could not be told), fails the text, also
// when a window cut it first; a text that cannot be read fails too.
TEST(JsonMemberReaderTest, ARefusedOrUnreadMemberOrAFailedReadFailsTheText)
{
    class RefusingVisitor final : public JsonMemberReader::Visitor {
    public:
        bool read(const QString &key, simdjson::ondemand::value &value) override
        {
            if (key == u"refused")
                return readRefused;
            return JsonMemberReader::readValue(value);
        }
        void accept(JsonSpan) override { ++accepted; }
        bool readRefused = false;
        int accepted = 0;
    };
    const QByteArray text = R"({"kept":[1,2,3],"refused":"a long enough value","after":{}})";
    const auto fromText = [&text](qint64 offset, char *into, qint64 length) {
        std::copy_n(text.constData() + offset, length, into);
        return true;
    };
    for (const bool unread : {false, true}) {
        for (const qint64 window : windows) {
            RefusingVisitor visitor;
            visitor.readRefused = unread;
            EXPECT_FALSE(JsonMemberReader(text.size(), fromText, window).readMembers(visitor)) << window;
            EXPECT_EQ(visitor.accepted, 1) << window;
        }
    }

    RefusingVisitor visitor;
    const auto failing = [](qint64, char *, qint64) { return false; };
    EXPECT_FALSE(JsonMemberReader(text.size(), failing).readMembers(visitor));
}

// A window is cut where no character or escape is split, so that one holding many members never fails for the
// cut alone: the reader keeps to about a window beyond the members it has handed on, however long the text.
TEST(JsonMemberReaderTest, TheReaderKeepsToAWindowBeyondTheMembersHandedOn)
{
    QByteArray text = "{";
    for (int index = 0; index < 400; ++index) {
        text += (index ? ",\"" : "\"") + QByteArray::number(index) + "\":\"";
        for (int repeat = 0; repeat < 8; ++repeat)
            text += "\xC3\xA9\\\"\xE2\x82\xAC\\\\\xF0\x9F\x98\x80\\n";
        text += '"';
    }
    text += '}';
    ASSERT_TRUE(QJsonDocument::fromJson(text).isObject());

    constexpr qint64 window = 256;
    class EndsVisitor final : public JsonMemberReader::Visitor {
    public:
        bool read(const QString &, simdjson::ondemand::value &value) override { return JsonMemberReader::readValue(value); }
        void accept(JsonSpan span) override { lastEnd = span.end; }
        qint64 lastEnd = 0;
    };
    EndsVisitor visitor;
    qint64 furthestAhead = 0;
    const auto read = [&](qint64 offset, char *into, qint64 length) {
        furthestAhead = std::max(furthestAhead, offset + length - visitor.lastEnd);
        std::copy_n(text.constData() + offset, length, into);
        return true;
    };
    ASSERT_TRUE(JsonMemberReader(text.size(), read, window).readMembers(visitor));
    EXPECT_EQ(visitor.lastEnd, text.size() - 1);
    EXPECT_LE(furthestAhead, 2 * window);
}

// Qt's JSON writer keeps a lone surrogate (a file name's byte that is not UTF-8) as its escape; such a text is
// read, and the string gives the unit back, while a malformed escape beside it is still refused.
TEST(JsonMemberReaderTest, ALoneSurrogatesEscapeAsQtWritesItIsReadBack)
{
    const QString name = QStringLiteral("Rec") + QChar(char16_t(0xDCE9));
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("name"), name}}).toJson();
    ASSERT_TRUE(text.contains("\\udce9")) << text.toStdString();
    for (const qint64 window : windows) {
        const std::optional<JsonMembers> members = jsonMembersOf(text, window);
        ASSERT_TRUE(members) << "through a window of " << window;
        EXPECT_EQ(members->size(), 1);
    }
    EXPECT_FALSE(jsonMembersOf(R"({"a":"\udce9\q"})", JsonMemberReader::defaultWindow));
    EXPECT_FALSE(jsonMembersOf("{\"a\":\"\\udce9\tcontrol\"}", JsonMemberReader::defaultWindow));

    class StringVisitor final : public JsonMemberReader::Visitor {
    public:
        bool read(const QString &, simdjson::ondemand::value &value) override
        {
            string = JsonMemberReader::readString(value);
            return string.has_value();
        }
        void accept(JsonSpan) override {}
        std::optional<QString> string;
    };
    StringVisitor visitor;
    const auto bytes = [&](qint64 offset, char *into, qint64 length) {
        std::copy_n(text.constData() + offset, length, into);
        return true;
    };
    ASSERT_TRUE(JsonMemberReader(text.size(), bytes).readMembers(visitor));
    EXPECT_EQ(visitor.string, name);
}

// A text of zeros, or one that opens an object and then holds nothing readable, is refused having read no further
// than its first window, or than the longest member it may hold: never read whole, however large it says it is.
TEST(JsonMemberReaderTest, MalformedTextIsReadNoFurtherThanTheLongestMemberItMayHold)
{
    constexpr qint64 window = 64;
    constexpr qint64 longestMember = 1000;
    constexpr qint64 size = qint64(1) << 40;
    class AnyVisitor final : public JsonMemberReader::Visitor {
    public:
        bool read(const QString &, simdjson::ondemand::value &value) override { return JsonMemberReader::readValue(value); }
        void accept(JsonSpan) override {}
    };
    for (const char opening : {'\0', '{'}) {
        SCOPED_TRACE(opening ? "an object's opening, then zeros" : "zeros");
        qint64 furthest = 0;
        const auto read = [&](qint64 offset, char *into, qint64 length) {
            furthest = std::max(furthest, offset + length);
            std::fill_n(into, length, '\0');
            if (offset == 0)
                into[0] = opening;
            return true;
        };
        AnyVisitor visitor;
        EXPECT_FALSE(JsonMemberReader(size, read, window, longestMember).readMembers(visitor));
        EXPECT_LE(furthest, opening ? longestMember : window);
    }
}
