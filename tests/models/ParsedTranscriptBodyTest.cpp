#include "models/ParsedTranscriptBody.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <utility>

namespace {

struct BodyCase {
    const char *name;
    QString body;
};

void PrintTo(const BodyCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

const QStringList replacementTexts = {
    QStringLiteral("Plain words."),
    QStringLiteral("  Padded, with a line\nbreak inside.  "),
    QString(),
    QStringLiteral("[00:09] Speaker 3"),
    QStringLiteral("Before\n[00:09] Speaker 3\nAfter"),
    QStringLiteral("Before\n## A section\nAfter"),
    QStringLiteral("## [Untimed split]"),
    QStringLiteral("Ends on a time\n[12:30]"),
    QStringLiteral("Ends on an empty section\n## "),
};

// What the whole rewrite gives: the changed blocks written out, and that body read again, with a turn whose
// text was typed away kept in its place.
void expectWholeRewrite(const ParsedTranscriptBody &edited, const QList<TranscriptBlock> &changed,
                        const std::string &context)
{
    const QString expectedBody = TranscriptBlockParser::serialize(changed);
    ASSERT_EQ(edited.body(), expectedBody) << context;
    QList<TranscriptBlock> written = edited.blocks();
    written.removeIf(&ParsedTranscriptBody::vanishesWhenEmpty);
    for (qsizetype position = 0; position < written.size(); ++position)
        written[position].id = position;
    EXPECT_EQ(written, TranscriptBlockParser::parse(expectedBody)) << context;
}

class ParsedTranscriptBodyEdit : public testing::TestWithParam<BodyCase> {};

} // namespace

TEST_P(ParsedTranscriptBodyEdit, GivesWhatWritingOutTheChangedBlocksGives)
{
    const ParsedTranscriptBody parsed(GetParam().body);
    ASSERT_EQ(parsed.blocks(), TranscriptBlockParser::parse(GetParam().body));
    for (const TranscriptBlock &block : parsed.blocks()) {
        for (const QString &text : replacementTexts) {
            const std::string context = "block " + std::to_string(block.id) + ": " + text.toStdString();
            QList<TranscriptBlock> changed = parsed.blocks();
            changed[block.id].text = text;

            ParsedTranscriptBody edited = parsed;
            ASSERT_NE(edited.setBlockText(block.id, text), ParsedTranscriptBody::BlockTextEdit::noSuchBlock);
            expectWholeRewrite(edited, changed, context);
            // A second edit builds on the first one's reading.
            QList<TranscriptBlock> changedAgain = edited.blocks();
            changedAgain[0].text = QStringLiteral("Again.");
            ASSERT_NE(edited.setBlockText(0, QStringLiteral("Again.")), ParsedTranscriptBody::BlockTextEdit::noSuchBlock);
            expectWholeRewrite(edited, changedAgain, context + ", then the first block");
        }
    }
    ParsedTranscriptBody unchanged = parsed;
    EXPECT_EQ(unchanged.setBlockText(parsed.blocks().size(), QStringLiteral("No such block.")),
              ParsedTranscriptBody::BlockTextEdit::noSuchBlock);
    EXPECT_EQ(unchanged.body(), parsed.body());
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ParsedTranscriptBodyEdit,
    testing::Values(
        BodyCase{"AsWritten", QStringLiteral("[00:00] Speaker 1\nHello.\n\n[00:05]\nNo speaker.\n\n"
                                             "## [Untimed split] Speaker 1\n\nMore.\n\n## Notes\n\nText.")},
        BodyCase{"LeadingPassage", QStringLiteral("Before any heading.\n\n[00:00] Speaker 1\nHello.")},
        BodyCase{"WrittenOtherwise", QStringLiteral("  [00:00] Speaker 1\r\nHello.\n\n\n\n[00:05] Speaker 2\nBye.\n")},
        BodyCase{"BlankSpaceAroundTurns", QStringLiteral("\n[00:00] Speaker 1\nHello. \n\n\n\n[00:05] Speaker 2\nBye.\t\n\n"
                                                         "## Notes\n\nText.\n\n\n")},
        BodyCase{"OneTurn", QStringLiteral("[00:00] Speaker 1\nHello.")},
        BodyCase{"EndsOnATimeLine", QStringLiteral("[00:00] Speaker 1\nSee you at\n[12:30] \n\n## [Untimed split]")}),
    [](const testing::TestParamInfo<BodyCase> &info) { return info.param.name; });

// Random bodies of every kind of block, each edited one turn at a time with texts of every troublesome kind:
// every edit must give exactly what the whole rewrite gives, body and blocks.
TEST(ParsedTranscriptBodyEdits, OneTurnAtATimeMatchTheWholeRewrite)
{
    const QStringList lines = {
        QStringLiteral("Plain words."), QStringLiteral("[12:30]"),  QStringLiteral("[12:30] "),
        QStringLiteral("## "),          QStringLiteral("## Agenda"), QStringLiteral("## [Untimed split]"),
        QStringLiteral(" indented"),    QStringLiteral(""),          QStringLiteral("  "),
        QStringLiteral(" [12:30] Bo"),  QStringLiteral("  ## Agenda"),
    };
    const QList<TranscriptBlock::HeadingStyle> headings = {
        TranscriptBlock::HeadingStyle::timestamp(QStringLiteral("00:05")), TranscriptBlock::HeadingStyle::derivedSplit(),
        TranscriptBlock::HeadingStyle::section(), TranscriptBlock::HeadingStyle::none()};
    std::mt19937 random(39);
    const auto pick = [&random](const auto &list) {
        return list.at(std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random));
    };
    const auto randomText = [&] {
        QStringList text;
        for (int line = std::uniform_int_distribution(0, 3)(random); line > 0; --line)
            text.append(pick(lines));
        return text.join(QLatin1Char('\n'));
    };

    int edits = 0;
    for (int body = 0; body < 400; ++body) {
        QList<TranscriptBlock> blocks;
        for (int block = std::uniform_int_distribution(1, 6)(random); block > 0; --block) {
            TranscriptBlock::HeadingStyle heading = pick(headings);
            if (!blocks.isEmpty() && heading.kind() == TranscriptBlock::HeadingStyle::Kind::none)
                heading = TranscriptBlock::HeadingStyle::section();
            const bool hasSpeaker = std::uniform_int_distribution(0, 2)(random) > 0;
            blocks.append({.id = blocks.size(), .headingStyle = heading,
                           .speaker = hasSpeaker ? std::optional(QStringLiteral("Ana")) : std::nullopt,
                           .text = randomText()});
        }
        ParsedTranscriptBody parsed(TranscriptBlockParser::serialize(blocks));
        for (int edit = 0; edit < 50 && !parsed.blocks().isEmpty(); ++edit, ++edits) {
            const qsizetype id = pick(parsed.blocks()).id;
            const QString text = randomText();
            QList<TranscriptBlock> changed = parsed.blocks();
            changed[id].text = text;
            const QList<TranscriptBlock> before = parsed.blocks();
            const ParsedTranscriptBody::BlockTextEdit result = parsed.setBlockText(id, text);
            ASSERT_NE(result, ParsedTranscriptBody::BlockTextEdit::noSuchBlock);
            const std::string context = "body " + std::to_string(body) + ", edit " + std::to_string(edit);
            expectWholeRewrite(parsed, changed, context);
            // An edit that says it changed text alone is trusted to leave the speakers' colours as they are, and
            // the turn holds what was typed: the editor leaves the text being typed alone when it does.
            if (result == ParsedTranscriptBody::BlockTextEdit::textOnly) {
                ASSERT_EQ(parsed.blocks().at(id).text, text.trimmed()) << context;
                ASSERT_EQ(parsed.blocks().size(), before.size()) << context;
                for (qsizetype index = 0; index < before.size(); ++index) {
                    ASSERT_EQ(parsed.blocks().at(index).speaker, before.at(index).speaker) << context;
                    ASSERT_EQ(parsed.blocks().at(index).headingStyle, before.at(index).headingStyle) << context;
                }
            }
            if (testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_GT(edits, 10000);
}

// Typing a turn's text away and then typing again goes back into the same turn, never into the next one.
TEST(ParsedTranscriptBodyEdits, AnEmptiedTurnKeepsItsPlace)
{
    ParsedTranscriptBody parsed(QStringLiteral("Agenda\n\n[00:05] Bob\nGood morning, everyone.\n\n[00:09]\nAside."));
    ASSERT_NE(parsed.setBlockText(0, QString()), ParsedTranscriptBody::BlockTextEdit::noSuchBlock);
    ASSERT_NE(parsed.setBlockText(2, QString()), ParsedTranscriptBody::BlockTextEdit::noSuchBlock);
    EXPECT_EQ(TranscriptBlockParser::parse(parsed.body()).size(), 1);
    ASSERT_EQ(parsed.blocks().size(), 3);
    EXPECT_EQ(parsed.blocks().at(1).text, QStringLiteral("Good morning, everyone."));

    ASSERT_NE(parsed.setBlockText(0, QStringLiteral("Plan")), ParsedTranscriptBody::BlockTextEdit::noSuchBlock);
    ASSERT_NE(parsed.setBlockText(2, QStringLiteral("Noted.")), ParsedTranscriptBody::BlockTextEdit::noSuchBlock);
    const QList<TranscriptBlock> reread = TranscriptBlockParser::parse(parsed.body());
    EXPECT_EQ(reread, parsed.blocks());
    ASSERT_EQ(reread.size(), 3);
    EXPECT_EQ(reread.at(0).text, QStringLiteral("Plan"));
    EXPECT_EQ(reread.at(1).text, QStringLiteral("Good morning, everyone."));
    EXPECT_EQ(reread.at(2).text, QStringLiteral("Noted."));
}

// Each key writes its body into the memory of the body before the last one when nothing else holds that: a body
// still held (by a save under way, a view, a copy of the reading) stays exactly as it was handed on, whether the
// keys go to the first turn, a middle one or the last.
TEST(ParsedTranscriptBodyEdits, BodiesHandedOnStayAsTheyWereWhileLaterKeysAreTyped)
{
    const QString body = QStringLiteral("[00:00] Ann\nOpening.\n\n[00:05] Bob\nMiddle.\n\n[00:09] Cy\nClosing.");
    for (const qsizetype turn : {0, 1, 2}) {
        ParsedTranscriptBody parsed(body);
        QString typed = parsed.blocks().at(turn).text.toString();
        QList<std::pair<QString, QString>> heldAndExpected;
        for (const QChar key : QStringLiteral("abcdefghij")) {
            typed += key;
            QList<TranscriptBlock> changed = parsed.blocks();
            changed[turn].text = typed;
            ASSERT_EQ(parsed.setBlockText(turn, typed), ParsedTranscriptBody::BlockTextEdit::textOnly);
            const QString expected = TranscriptBlockParser::serialize(changed);
            ASSERT_EQ(parsed.body(), expected) << "turn " << turn << ", key " << key.toLatin1();
            // Every third body is held on to, the others let go, so that later keys may write into their memory.
            if (key.unicode() % 3 == 0)
                heldAndExpected.append({parsed.body(), expected});
        }
        ASSERT_FALSE(heldAndExpected.isEmpty());
        for (const auto &[held, expected] : std::as_const(heldAndExpected))
            EXPECT_EQ(held, expected) << "turn " << turn;
    }
}

// The shown turns hold the blocks of the edit before; each key writes the blocks into the memory of the ones
// before that once nothing holds them, and never into blocks still held.
TEST(ParsedTranscriptBodyEdits, BlocksHeldByTheShownTurnsStayAsTheyWere)
{
    ParsedTranscriptBody parsed(TranscriptBlockParser::serialize(
        TranscriptBlockParser::parse(QStringLiteral("[00:00] Ann\nOpening.\n\n[00:05] Bob\nMiddle.\n\n[00:09] Cy\nEnd."))));
    QList<TranscriptBlock> shown = parsed.blocks();
    const TranscriptBlock *const firstMemory = shown.constData();
    ASSERT_EQ(parsed.setBlockText(1, QStringLiteral("Middle a")), ParsedTranscriptBody::BlockTextEdit::textOnly);
    // The shown turns move on to the blocks of that edit; memory handed out meanwhile cannot be the first blocks'.
    shown = parsed.blocks();
    const QList<TranscriptBlock> handedOutMeanwhile(shown.size());
    ASSERT_EQ(parsed.setBlockText(1, QStringLiteral("Middle ab")), ParsedTranscriptBody::BlockTextEdit::textOnly);
    EXPECT_EQ(parsed.blocks().constData(), firstMemory);
    EXPECT_EQ(shown.at(1).text, QStringLiteral("Middle a"));
    EXPECT_EQ(parsed.blocks().at(1).text, QStringLiteral("Middle ab"));
    EXPECT_EQ(parsed.blocks().at(2).text, QStringLiteral("End."));
    ASSERT_EQ(parsed.setBlockText(2, QStringLiteral("Ending")), ParsedTranscriptBody::BlockTextEdit::textOnly);
    EXPECT_EQ(shown.at(1).text, QStringLiteral("Middle a"));
    EXPECT_EQ(shown.at(2).text, QStringLiteral("End."));
    EXPECT_EQ(parsed.blocks().at(1).text, QStringLiteral("Middle ab"));
    EXPECT_EQ(parsed.blocks().at(2).text, QStringLiteral("Ending"));
}

// Memory made ahead is handed to be faulted in before anything is written into it, and the next edit writes its
// body and its blocks there, while the body and the turns handed on before stay as they were. Memory that does not
// fit (too small a body, blocks for another count of turns) is given back.
TEST(ParsedTranscriptBodyEdits, EditsWriteIntoMemoryMadeAhead)
{
    const QString body = QStringLiteral("[00:00] Ann\nOpening words, said at some length before anything else.\n\n"
                                        "[00:05] Bob\nMiddle.");
    ParsedTranscriptBody parsed(body);
    const QString opened = parsed.body();
    const QList<TranscriptBlock> shown = parsed.blocks();
    ASSERT_TRUE(parsed.wantsSpareBody(ParsedTranscriptBody::Ahead::nextEdit));
    ASSERT_TRUE(parsed.wantsSpareBlocks());

    QList<const void *> faultedIn;
    const auto faultIn = [&faultedIn](void *memory, qsizetype bytes) {
        faultedIn.append(memory);
        EXPECT_GT(bytes, 0);
    };
    ParsedTranscriptBody::SpareMemory made =
        ParsedTranscriptBody::makeSpareMemory(opened.size(), shown.size(), faultIn);
    const QChar *const bodyMemory = made.body.constData();
    const TranscriptBlock *const blocksMemory = made.blocks.constData();
    EXPECT_EQ(faultedIn, (QList<const void *>{bodyMemory, blocksMemory}));
    const ParsedTranscriptBody::SpareMemory leftOver = parsed.keepSpareMemory(std::move(made));
    EXPECT_TRUE(leftOver.body.isNull());
    EXPECT_TRUE(leftOver.blocks.isEmpty());
    EXPECT_FALSE(parsed.wantsSpareBody(ParsedTranscriptBody::Ahead::nextEdit));
    EXPECT_FALSE(parsed.wantsSpareBlocks());
    // The body just read stays held by its blocks: the edit after the next one wants a body made for it too.
    EXPECT_TRUE(parsed.wantsSpareBody(ParsedTranscriptBody::Ahead::comingEdits));
    EXPECT_TRUE(parsed.keepSpareMemory(ParsedTranscriptBody::makeSpareMemory(opened.size(), 0, faultIn)).body.isNull());
    EXPECT_FALSE(parsed.wantsSpareBody(ParsedTranscriptBody::Ahead::comingEdits));

    QList<TranscriptBlock> changed = shown;
    changed[1].text = QStringLiteral("Middle a");
    ASSERT_EQ(parsed.setBlockText(1, QStringLiteral("Middle a")), ParsedTranscriptBody::BlockTextEdit::textOnly);
    EXPECT_EQ(parsed.body().constData(), bodyMemory);
    EXPECT_EQ(parsed.blocks().constData(), blocksMemory);
    EXPECT_EQ(parsed.body(), TranscriptBlockParser::serialize(changed));
    EXPECT_EQ(opened, body);
    EXPECT_EQ(shown.at(1).text, QStringLiteral("Middle."));

    const ParsedTranscriptBody::SpareMemory unfit =
        parsed.keepSpareMemory(ParsedTranscriptBody::makeSpareMemory(1, shown.size() + 1, faultIn));
    EXPECT_FALSE(unfit.body.isNull());
    EXPECT_EQ(unfit.blocks.size(), shown.size() + 1);
}
