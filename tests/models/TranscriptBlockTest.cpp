/*
 * Pins the text format of transcripts in both directions: parse cuts a body at its heading lines
 * into blocks, serialize writes blocks as a body, and replacingSpeakerLabel changes a speaker
 * directly in the body. Most checks are round trips, since a block's text may itself look like a
 * heading and must still come back as text. What keeps such a line text is a blank before it,
 * which serialize adds and parse takes off. Blocks compare with their ids, and parse numbers them
 * from 0.
 */
#include "models/TranscriptBlock.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Style = TranscriptBlock::HeadingStyle;

// Takes the text as UTF-8 so that the tables can hold plain literals. The id counts in
// comparisons, so an expected block needs its place in the parsed list.
TranscriptBlock block(qsizetype id, Style style, std::optional<QString> speaker, const char *text)
{
    return TranscriptBlock{id, std::move(style), std::move(speaker), QString::fromUtf8(text)};
}

// Gives a present speaker, even for an empty name; std::nullopt stands for a heading without one.
// The two differ: an empty section title reads as a present, empty speaker.
QString speaker(const char *name)
{
    return QString::fromUtf8(name);
}

struct ParseCase {
    const char *name;
    const char *body;
    QList<TranscriptBlock> expected;
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits,
// unlike the free sentences in the other tables.
struct LabelRewrite {
    const char *name;
    QString body;
    QString expected;
};

// GoogleTest finds this by the argument's type and would otherwise print the parameter's raw
// bytes.
void PrintTo(const LabelRewrite &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class SpeakerLabelRewrite : public testing::TestWithParam<LabelRewrite> {};

TEST_P(SpeakerLabelRewrite, RewritesHeadingsOnly)
{
    // Label and replacement are full of characters with a meaning in patterns: the dot, the
    // brackets, $2 and \1. Both must be taken literally, so Boxb (1) does not match and the
    // replacement appears as it stands.
    EXPECT_EQ(TranscriptBlockParser::replacingSpeakerLabel(QStringLiteral("Bo.b (1)"), QStringLiteral("$2 \\1"),
                                                           GetParam().body),
              GetParam().expected);
}

// The label must match whole, so Bo.b (12) stays. Blanks and CR line ends around a changed label
// also stay as written, which a round through parse and serialize would not give, as that turns
// line ends into LF and trims.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeakerLabelRewrite,
    testing::Values(
        LabelRewrite{"LabelWithPatternCharacters", QStringLiteral("[01:02:03] Bo.b (1)\nHi."),
                     QStringLiteral("[01:02:03] $2 \\1\nHi.")},
        LabelRewrite{"SimilarLabels", QStringLiteral("[00:01] Bo.b (12)\nHi.\n\n[00:02] Boxb (1)\nHo."),
                     QStringLiteral("[00:01] Bo.b (12)\nHi.\n\n[00:02] Boxb (1)\nHo.")},
        LabelRewrite{"BlanksAroundTheLabelKept", QStringLiteral("[00:01]\t Bo.b (1) \n\nHi."),
                     QStringLiteral("[00:01]\t $2 \\1 \n\nHi.")},
        LabelRewrite{"TextLineBelowAHeadingWithoutSpeaker", QStringLiteral("[00:01]\nBo.b (1)\n\n##\nBo.b (1)"),
                     QStringLiteral("[00:01]\nBo.b (1)\n\n##\nBo.b (1)")},
        LabelRewrite{"CarriageReturnLineEnds",
                     QStringLiteral("[00:01] Bo.b (1)\r\nHi.\r\r## [Untimed split] Bo.b (1)\rHo."),
                     QStringLiteral("[00:01] $2 \\1\r\nHi.\r\r## [Untimed split] $2 \\1\rHo.")}),
    [](const testing::TestParamInfo<LabelRewrite> &info) { return info.param.name; });

} // namespace

// Makes a failed comparison of blocks readable. It stands outside the unnamed namespace so that
// GoogleTest can find it through the type of the block.
void PrintTo(const TranscriptBlock &block, std::ostream *out)
{
    // Indexed by the numeric value of kind(), so the order here must follow the order of that
    // enumeration, and a new kind needs its name added in the same place.
    static const char *kinds[] = {"timestamp", "derivedSplit", "section", "none"};
    *out << "{" << block.id << ", " << kinds[static_cast<int>(block.headingStyle.kind())];
    if (const auto time = block.headingStyle.timestampText())
        *out << "(" << time->toStdString() << ")";
    *out << ", ";
    // An absent speaker prints as none without quotes and an empty one as "", so the two can be
    // told apart in a failure message.
    if (block.speaker)
        *out << '"' << block.speaker->toStdString() << '"';
    else
        *out << "none";
    *out << ", \"" << block.text.toString().toStdString() << "\"}";
}

TEST(TranscriptBlockParser, ParsesEveryHeadingFormAndItsText)
{
    // A timed or untimed split heading with neither speaker nor text makes no block and uses up no
    // id: "[00:05]\n[00:06] Bob\nHi" gives one block with id 0. A section makes a block even with
    // an empty title. CR and LF each end a line, so "Hello\r\nWorld" reads as Hello, an empty line
    // and World.
    const ParseCase cases[] = {
        {"empty body", "", {}},
        {"only blanks and line breaks", "  \n\t\r\n \u2028 ", {}},
        {"timed turn with two text lines",
         "[00:05] Alice\nHello\nWorld",
         {block(0, Style::timestamp("00:05"), speaker("Alice"), "Hello\nWorld")}},
        {"hours in the time", "[1:02:03] Bob\nHi", {block(0, Style::timestamp("1:02:03"), speaker("Bob"), "Hi")}},
        {"colons alone make a time", "[::] Bob", {block(0, Style::timestamp("::"), speaker("Bob"), "")}},
        {"speaker after any white space, trimmed",
         "[00:05]\t Alice Smith \nHi",
         {block(0, Style::timestamp("00:05"), speaker("Alice Smith"), "Hi")}},
        {"a fraction is no time", "[1.5] Bob\nHi", {block(0, Style::none(), std::nullopt, "[1.5] Bob\nHi")}},
        {"no blank after the bracket", "[00:05]Bob\nHi", {block(0, Style::none(), std::nullopt, "[00:05]Bob\nHi")}},
        {"timed heading without speaker or text makes no block",
         "[00:05]\n[00:06] Bob\nHi",
         {block(0, Style::timestamp("00:06"), speaker("Bob"), "Hi")}},
        {"timed heading without speaker keeps its text",
         "[00:05]\nHi",
         {block(0, Style::timestamp("00:05"), std::nullopt, "Hi")}},
        {"one trailing blank is text",
         "[00:01] A\n[00:05] \nmore",
         {block(0, Style::timestamp("00:01"), speaker("A"), "[00:05] \nmore")}},
        {"two trailing blanks are a heading without speaker",
         "[00:01] A\n[00:05]  \nmore",
         {block(0, Style::timestamp("00:01"), speaker("A"), ""),
          block(1, Style::timestamp("00:05"), std::nullopt, "more")}},
        {"untimed split alone", "## [Untimed split]\nHi", {block(0, Style::derivedSplit(), std::nullopt, "Hi")}},
        {"untimed split alone without text makes no block", "## [Untimed split]", {}},
        {"untimed split with speaker",
         "## [Untimed split] Bob\n\nHi",
         {block(0, Style::derivedSplit(), speaker("Bob"), "Hi")}},
        {"untimed split glued to a name is a section",
         "## [Untimed split]Bob\nHi",
         {block(0, Style::section(), speaker("[Untimed split]Bob"), "Hi")}},
        {"section title", "## Action items\n\n- ship", {block(0, Style::section(), speaker("Action items"), "- ship")}},
        {"empty section title still makes a block",
         "Intro\n## \n[00:01] A\nHi",
         {block(0, Style::none(), std::nullopt, "Intro"), block(1, Style::section(), speaker(""), ""),
          block(2, Style::timestamp("00:01"), speaker("A"), "Hi")}},
        {"number signs glued to a word are text", "##Notes\nHi", {block(0, Style::none(), std::nullopt, "##Notes\nHi")}},
        {"text before the first heading",
         "Preamble\n\n[00:05] Alice\nHi",
         {block(0, Style::none(), std::nullopt, "Preamble"), block(1, Style::timestamp("00:05"), speaker("Alice"), "Hi")}},
        {"indented lines are text less the blank that kept them so, the first line is trimmed with the body",
         "  [00:05] Alice\n  [00:06] Bob\n   ## Notes\n  indented",
         {block(0, Style::timestamp("00:05"), speaker("Alice"), "[00:06] Bob\n  ## Notes\n  indented")}},
        {"blank lines inside a turn stay, around it they go",
         "[00:05] Alice\n\n\nfirst\n\nsecond\n\n\n[00:10] Bob\nHi",
         {block(0, Style::timestamp("00:05"), speaker("Alice"), "first\n\nsecond"),
          block(1, Style::timestamp("00:10"), speaker("Bob"), "Hi")}},
        {"CR LF doubles every line break",
         "[00:05] Alice\r\nHello\r\nWorld\r\n\r\n[00:10] Bob\r\nHi",
         {block(0, Style::timestamp("00:05"), speaker("Alice"), "Hello\n\nWorld"),
          block(1, Style::timestamp("00:10"), speaker("Bob"), "Hi")}},
        {"every newline character ends a line",
         "[00:05] Alice\u2028Hello\u0085[00:10] Bob\vHi",
         {block(0, Style::timestamp("00:05"), speaker("Alice"), "Hello"),
          block(1, Style::timestamp("00:10"), speaker("Bob"), "Hi")}},
    };
    for (const ParseCase &testCase : cases)
        EXPECT_EQ(TranscriptBlockParser::parse(QString::fromUtf8(testCase.body)), testCase.expected) << testCase.name;
}

TEST(TranscriptBlockParser, TurnsShareTheMemoryOfTheBodyTheyAreReadFromAndOutliveIt)
{
    // Declared outside the inner scope so that the blocks are still there when the body string has
    // been destroyed.
    QList<TranscriptBlock> blocks;
    const char16_t *bodyStart = nullptr;
    const char16_t *bodyEnd = nullptr;
    {
        QString body = QStringLiteral("[00:01] Alice\n  Hello\nthere  \n\n[00:02] Bob\n [00:03] Carla\n\n"
                                      "[00:04] Alice\r\nBye");
        // The bounds are taken while the body lives and serve later as addresses to compare;
        // nothing reads through them after the scope ends.
        bodyStart = reinterpret_cast<const char16_t *>(body.utf16());
        bodyEnd = bodyStart + body.size();
        blocks = TranscriptBlockParser::parse(body);
    }
    // Tells whether a text starts inside the body's characters. The end is exclusive, so a text
    // starting just past the last character does not count.
    const auto standsInTheBody = [&](const TranscriptBlock &block) {
        const char16_t *text = block.text.view().utf16();
        return text >= bodyStart && text < bodyEnd;
    };
    // Stops the test here if the count is wrong, as the at() calls below need three blocks.
    ASSERT_EQ(blocks.size(), 3);
    // The blanks before Hello and after there are trimmed away, which leaves one unbroken piece of
    // the body that can be shared without a copy.
    EXPECT_EQ(blocks.at(0).text, QStringLiteral("Hello\nthere"));
    EXPECT_TRUE(standsInTheBody(blocks.at(0)));
    // A text that reads otherwise than it is written (the blank that keeps a heading-like line text, a CR LF
    // line end) is a text of its own.
    EXPECT_EQ(blocks.at(1).text, QStringLiteral("[00:03] Carla"));
    EXPECT_FALSE(standsInTheBody(blocks.at(1)));
    EXPECT_EQ(blocks.at(2).text, QStringLiteral("Bye"));
    EXPECT_EQ(TranscriptBlockParser::serialize(blocks),
              QStringLiteral("[00:01] Alice\nHello\nthere\n\n[00:02] Bob\n [00:03] Carla\n\n[00:04] Alice\nBye"));
}

TEST(TranscriptBlockParser, SerializesEachHeadingStyle)
{
    // Blocks are joined by an empty line. A timed heading is followed by one line break and a ##
    // heading by two, even when the text is empty. So the empty turn of A gives 1 + 2 = 3 breaks
    // before the next heading, and the empty untimed split gives 2 + 2 = 4.
    const struct {
        const char *name;
        QList<TranscriptBlock> blocks;
        const char *expected;
    } cases[] = {
        {"no blocks", {}, ""},
        {"timed heading is followed directly by its text",
         {block(0, Style::timestamp("00:05"), speaker("Alice"), "Hello\nWorld")},
         "[00:05] Alice\nHello\nWorld"},
        {"timed heading without speaker", {block(0, Style::timestamp("00:05"), std::nullopt, "Hi")}, "[00:05]\nHi"},
        {"untimed split is followed by a blank line",
         {block(0, Style::derivedSplit(), speaker("Bob"), "Hi")},
         "## [Untimed split] Bob\n\nHi"},
        {"section without title is a Speaker section",
         {block(0, Style::section(), std::nullopt, "Hi")},
         "## Speaker\n\nHi"},
        {"text is trimmed, empty text keeps the line breaks",
         {block(0, Style::none(), std::nullopt, "  lead \n"), block(1, Style::timestamp("00:05"), speaker("A"), ""),
          block(2, Style::derivedSplit(), std::nullopt, ""), block(3, Style::section(), speaker("S"), " x ")},
         "lead\n\n[00:05] A\n\n\n## [Untimed split]\n\n\n\n## S\n\nx"},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(TranscriptBlockParser::serialize(testCase.blocks), QString::fromUtf8(testCase.expected))
            << testCase.name;
}

TEST(TranscriptBlockParser, WrittenBlocksReadBackWithFreshIDs)
{
    // The ids are out of order on purpose: they are not written to the body, so reading must
    // number the blocks afresh. The block without text survives because its heading has a speaker,
    // and the empty title because it belongs to a section.
    const QList<TranscriptBlock> written{
        block(4, Style::none(), std::nullopt, "Before anything"),
        block(9, Style::timestamp("00:05"), speaker("Alice"), "Hello\n\nagain"),
        block(2, Style::timestamp("1:02:03"), std::nullopt, "No speaker"),
        block(7, Style::derivedSplit(), speaker("Alice"), ""),
        block(1, Style::derivedSplit(), std::nullopt, "Split without speaker"),
        block(3, Style::section(), speaker(""), ""),
        block(8, Style::section(), speaker("Notes"), "- one\n- two"),
    };
    const QList<TranscriptBlock> read = TranscriptBlockParser::parse(TranscriptBlockParser::serialize(written));
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(read.size(), written.size());
    for (qsizetype index = 0; index < read.size(); ++index) {
        // A copy with its id set to the position, so that everything but the id is compared with
        // what was written.
        TranscriptBlock expected = written.at(index);
        expected.id = index;
        EXPECT_EQ(read.at(index), expected);
    }
}

TEST(TranscriptBlockParser, NormalizedBodyReadsAsTheSameBlocks)
{
    // Each body is irregular in blanks, line ends or heading-like lines. The exact blocks do not
    // matter here, just that writing them and reading them again changes nothing.
    const char *bodies[] = {
        "  Preamble  \r\n\r\n[00:05]   Alice  \r\nHello\r\n\r\n\r\n## [Untimed split]   Bob\nHi\n##  \n##\tx\n[00:07]",
        "[00:01] A\n  ## Notes\n  [00:02] B",         // indented heading-like first lines of a turn
        "## Topic\nline\n[00:05] \n## Next\nmore",      // a last line that was "[00:05]" and one blank
        "[00:05] \n## Next",                            // the same as the leading text
        "##  [Untimed split] Bob\nHi\n##\t[Untimed split]", // sections titled like untimed splits
        "## \n[00:05]\n## [Untimed split]\nlast",
    };
    for (const char *body : bodies) {
        const QList<TranscriptBlock> parsed = TranscriptBlockParser::parse(QString::fromUtf8(body));
        // The first writing may differ from the body, but from then on the form is fixed: it reads
        // as the same blocks, and writing those gives the same text, character for character.
        const QString normalized = TranscriptBlockParser::serialize(parsed);
        EXPECT_EQ(TranscriptBlockParser::parse(normalized), parsed) << body << "\nnormalized:\n" << normalized.toStdString();
        EXPECT_EQ(TranscriptBlockParser::serialize(TranscriptBlockParser::parse(normalized)), normalized) << body;
    }
}

TEST(TranscriptBlockParser, TurnTextThatLooksLikeAHeadingStaysTextAsTyped)
{
    // Every kind of heading, alone on its line or behind blanks, at the start, in the middle and at the end of
    // each kind of turn: a blank keeps it text when written, and reading takes that blank off again.
    const char *lines[] = {"[00:05] Someone: said this", "[00:05]", "[1:02:03]  ", "[::] Bob", "## ",
                           "## Notes", "## [Untimed split]", "## [Untimed split] Bob"};
    const char *indents[] = {"", " ", "  "};
    // The ids and empty texts are placeholders that the loops fill in. Two of the turns have no
    // speaker and would vanish without text, but each typed line leaves some text after trimming;
    // "## " still leaves "##".
    const QList<TranscriptBlock> turns{block(0, Style::timestamp("00:01"), speaker("A"), ""),
                                       block(0, Style::timestamp("00:02"), std::nullopt, ""),
                                       block(0, Style::derivedSplit(), speaker("A"), ""),
                                       block(0, Style::derivedSplit(), std::nullopt, ""),
                                       block(0, Style::section(), speaker("Notes"), "")};
    for (const char *line : lines) {
        for (const char *indent : indents) {
            const QString typed = QString::fromUtf8(indent) + QString::fromUtf8(line);
            // Puts the line alone, last and in the middle of the text. The place matters because
            // trimming takes blanks off the ends of a text but leaves those of a middle line, such
            // as the two after [1:02:03].
            for (const QString &text : {typed.trimmed(), QStringLiteral("before\n") + typed,
                                        QStringLiteral("before\n") + typed + QStringLiteral("\nafter")}) {
                // Taken by value, as the loop body sets the text and the list must stay as it is
                // for the next round.
                for (TranscriptBlock turn : turns) {
                    // As the parser gives texts: trimmed.
                    turn.text = text.trimmed();
                    // Before another turn and as the last one.
                    const QList<TranscriptBlock> blocks{
                        block(0, Style::timestamp("00:00"), speaker("Lead"), "Hi"), turn,
                        block(0, Style::timestamp("00:09"), speaker("B"), "Bye")};
                    for (qsizetype count : {2, 3}) {
                        // With two blocks the turn closes the body, where trimming on reading
                        // could take off what protects its last line; with three, another heading
                        // follows it.
                        QList<TranscriptBlock> written = blocks.first(count);
                        for (qsizetype index = 0; index < count; ++index)
                            written[index].id = index;
                        // Ids are set by now, since parse numbers from 0 and a difference in ids
                        // alone would fail the comparison.
                        const QString body = TranscriptBlockParser::serialize(written);
                        EXPECT_EQ(TranscriptBlockParser::parse(body), written) << body.toStdString();
                    }
                }
            }
        }
    }

    // A section titled like an untimed split keeps its title.
    const QList<TranscriptBlock> section{block(0, Style::section(), speaker("[Untimed split] Bob"), "Hi")};
    // One blank after ## would make this an untimed split by Bob. The second blank keeps it a
    // section, and reading trims it from the title.
    EXPECT_EQ(TranscriptBlockParser::serialize(section), QStringLiteral("##  [Untimed split] Bob\n\nHi"));
    EXPECT_EQ(TranscriptBlockParser::parse(TranscriptBlockParser::serialize(section)), section);
}

TEST(TranscriptBlockParser, BodiesWrittenBeforeReadTheirProtectedLinesAsTyped)
{
    // Such a line had a blank before it, or after it at the end of a turn, with a heading that makes no block
    // closing the body when that turn came last.
    const QList<TranscriptBlock> parsed = TranscriptBlockParser::parse(
        QStringLiteral("[00:01] A\n ## Notes\nsaid\n [00:05] Bob\n ## [Untimed split]\n[00:06] \n\n"
                       "[00:09] B\nAgreed.\n[12:30] \n\n## [Untimed split]"));
    // In "[12:30] " the single trailing blank makes the line text, and the heading after it keeps
    // that blank from being trimmed with the body's end. That closing heading has neither speaker
    // nor text, so two blocks result and not three. Each protected line comes back without its
    // blank, and other lines stay as they are.
    EXPECT_EQ(parsed, (QList<TranscriptBlock>{block(0, Style::timestamp("00:01"), speaker("A"),
                                                    "## Notes\nsaid\n[00:05] Bob\n## [Untimed split]\n[00:06]"),
                                              block(1, Style::timestamp("00:09"), speaker("B"), "Agreed.\n[12:30]")}));
    // Written again, each such line has one blank before it, the body's end nothing more.
    EXPECT_EQ(TranscriptBlockParser::serialize(parsed),
              QStringLiteral("[00:01] A\n ## Notes\nsaid\n [00:05] Bob\n ## [Untimed split]\n [00:06]\n\n"
                             "[00:09] B\nAgreed.\n [12:30]"));
}

TEST(TranscriptBlockParser, TheLastBlockReadsBackAsWritten)
{
    // Reading trims the body, so what kept these last lines what they are cannot be trailing white space.
    const struct {
        // The order of the cases matters, as the checks after the loop pick some of them by index.
        const char *name;
        QList<TranscriptBlock> blocks;
    } cases[] = {
        {"a last turn ending in a time line", {block(0, Style::timestamp("00:01"), speaker("Ana"), "Agreed.\n[12:30]")}},
        {"a last turn that is only a time line", {block(0, Style::timestamp("00:01"), speaker("Ana"), "[12:30]")}},
        {"leading text ending in a time line", {block(0, Style::none(), std::nullopt, "Notes\n[1:02:03]")}},
        {"leading text that is only a time line", {block(0, Style::none(), std::nullopt, "[12:30]")}},
        {"an untimed split ending in a time line",
         {block(0, Style::timestamp("00:01"), speaker("Ana"), "Hi"), block(1, Style::derivedSplit(), speaker("Bo"), "later\n[::]")}},
        {"an empty-titled last section",
         {block(0, Style::timestamp("00:01"), speaker("Ana"), "Hi"), block(1, Style::section(), speaker(""), "")}},
        {"an empty-titled section alone", {block(0, Style::section(), speaker(""), "")}},
    };
    for (const auto &testCase : cases) {
        // Kept in a variable so that a failure can show the written body beside the blocks, since
        // the blanks in it decide how it reads.
        const QString written = TranscriptBlockParser::serialize(testCase.blocks);
        EXPECT_EQ(TranscriptBlockParser::parse(written), testCase.blocks) << testCase.name << "\nwritten:\n"
                                                                          << written.toStdString();
    }

    // Only where the blank before a line cannot keep it text (the body's first line) or no line is left to
    // hold one (an empty section title) does a heading that makes no block end the body.
    EXPECT_EQ(TranscriptBlockParser::serialize(cases[0].blocks), QStringLiteral("[00:01] Ana\nAgreed.\n [12:30]"));
    // The time line is not the body's first, so a blank before it is enough, and no closing
    // heading is added.
    EXPECT_EQ(TranscriptBlockParser::serialize(cases[2].blocks), QStringLiteral("Notes\n [1:02:03]"));
    // A blank in front would be trimmed with the body and turn the line into a heading. So the
    // blank goes behind it, and the closing heading keeps that one from being trimmed.
    EXPECT_EQ(TranscriptBlockParser::serialize(cases[3].blocks), QStringLiteral("[12:30] \n\n## [Untimed split]"));
    // Without the closing heading, trimming would cut "## " down to "##", which is text and would
    // join Ana's turn. The four line breaks are two after the section heading and two between
    // blocks.
    EXPECT_EQ(TranscriptBlockParser::serialize(cases[5].blocks),
              QStringLiteral("[00:01] Ana\nHi\n\n## \n\n\n\n## [Untimed split]"));
    // A time inside a line cannot start a heading, so the line is written without an added blank.
    EXPECT_EQ(TranscriptBlockParser::serialize({block(0, Style::timestamp("00:01"), speaker("Ana"), "At [12:30]")}),
              QStringLiteral("[00:01] Ana\nAt [12:30]"));
}

TEST(TranscriptBlockParser, HeadingStylesCompareByCaseAndTime)
{
    // Times compare as written, not by the moment they mean: 00:05 and 0:05 differ, so the
    // spelling in a body survives a round trip.
    EXPECT_EQ(Style::timestamp("00:05"), Style::timestamp("00:05"));
    EXPECT_NE(Style::timestamp("00:05"), Style::timestamp("0:05"));
    EXPECT_NE(Style::section(), Style::derivedSplit());
    // A style made without arguments is the one for text before the first heading.
    EXPECT_EQ(Style(), Style::none());
    EXPECT_FALSE(Style::section().timestampText());
}
