#include "ParsedTranscriptBody.h"

#include <gtest/gtest.h>

#include <ostream>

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
};

class ParsedTranscriptBodyEdit : public testing::TestWithParam<BodyCase> {};

} // namespace

TEST_P(ParsedTranscriptBodyEdit, GivesWhatWritingOutTheChangedBlocksGives)
{
    const ParsedTranscriptBody parsed(GetParam().body);
    ASSERT_EQ(parsed.blocks(), TranscriptBlockParser::parse(GetParam().body));
    for (const TranscriptBlock &block : parsed.blocks()) {
        for (const QString &text : replacementTexts) {
            QList<TranscriptBlock> changed = parsed.blocks();
            changed[block.id].text = text;
            const QString expectedBody = TranscriptBlockParser::serialize(changed);

            ParsedTranscriptBody edited = parsed;
            ASSERT_TRUE(edited.setBlockText(block.id, text));

            EXPECT_EQ(edited.body(), expectedBody) << "block " << block.id << ": " << text.toStdString();
            EXPECT_EQ(edited.blocks(), TranscriptBlockParser::parse(expectedBody))
                << "block " << block.id << ": " << text.toStdString();
            // A second edit builds on the first one's reading.
            QList<TranscriptBlock> changedAgain = edited.blocks();
            changedAgain[0].text = QStringLiteral("Again.");
            ASSERT_TRUE(edited.setBlockText(0, QStringLiteral("Again.")));
            EXPECT_EQ(edited.body(), TranscriptBlockParser::serialize(changedAgain));
            EXPECT_EQ(edited.blocks(), TranscriptBlockParser::parse(edited.body()));
        }
    }
    ParsedTranscriptBody unchanged = parsed;
    EXPECT_FALSE(unchanged.setBlockText(parsed.blocks().size(), QStringLiteral("No such block.")));
    EXPECT_EQ(unchanged.body(), parsed.body());
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ParsedTranscriptBodyEdit,
    testing::Values(
        BodyCase{"AsWritten", QStringLiteral("[00:00] Speaker 1\nHello.\n\n[00:05]\nNo speaker.\n\n"
                                             "## [Untimed split] Speaker 1\n\nMore.\n\n## Notes\n\nText.")},
        BodyCase{"LeadingPassage", QStringLiteral("Before any heading.\n\n[00:00] Speaker 1\nHello.")},
        BodyCase{"WrittenOtherwise", QStringLiteral("  [00:00] Speaker 1\r\nHello.\n\n\n\n[00:05] Speaker 2\nBye.\n")},
        BodyCase{"OneTurn", QStringLiteral("[00:00] Speaker 1\nHello.")}),
    [](const testing::TestParamInfo<BodyCase> &info) { return info.param.name; });
