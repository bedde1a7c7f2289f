#include "QStringPrinting.h"
#include "models/TextLines.h"
#include "models/TranscriptBlockStream.h"

#include <gtest/gtest.h>

namespace {

QList<TranscriptBlock> streamed(const QString &body, qsizetype stretchLength)
{
    TranscriptBlockStream stream(body, stretchLength);
    QList<TranscriptBlock> blocks;
    for (QList<TranscriptBlock> stretch = stream.next(); !stretch.isEmpty(); stretch = stream.next())
        blocks += stretch;
    return blocks;
}

} // namespace

TEST(TranscriptBlockStream, GivesTheBlocksOfTheWholeBodyWhereverItCuts)
{
    // Cuts fall at every heading line the stretch length allows; those where reading a stretch on its own
    // would change its last line (the blank after "[00:05] " or "## ") are passed over.
    const char *bodies[] = {
        "",
        " \n\t\n",
        "Leading text\n\n[00:05] Ana\nHello\n\n[00:10] Bo\nHi\n\n## Agenda\n\n## [Untimed split] Cy\n\nMore",
        "[00:05] Ana\nends in a text line that reads as a heading once trimmed:\n[00:07] \n[00:10] Bo\nHi",
        "## Empty title with its blank:\n## \n[00:10] Bo\nHi",
        "[00:01] A\n\n\n[00:02]\n[00:03] B\nx\r\n\r\n[00:04] C\ry\u2028[00:05] D\u2029z\n   \n",
        "[00:05]\n[00:06]\n[00:07] Cy\n",
        // The body's last line loses its trailing blank when the whole body is read: "##" is text, not a heading.
        "H\n## \n\n",
        // The body's first line loses its indentation when the whole body is read.
        "\t[0:30] \n[00:02]\nx",
        // A text line that reads as a heading once its protecting blank is gone, " ## ", is "## " as text; trimmed
        // at a stretch's end, " ##" would keep its blank.
        "## Notes\nA line\n ## \n[00:02] B\nx",
    };
    for (const char *body : bodies) {
        const QString text = QString::fromUtf8(body);
        const QList<TranscriptBlock> whole = TranscriptBlockParser::parse(text);
        for (const qsizetype stretchLength : {1, 3, 11, 1000}) {
            EXPECT_EQ(streamed(text, stretchLength), whole) << body << " in stretches of " << stretchLength;
            // Given in pieces of a line or a few, each ending with its line break.
            for (const qsizetype linesPerPiece : {1, 2, 5}) {
                QStringList pieces{QString()};
                qsizetype lines = 0;
                for (const QChar character : text) {
                    pieces.last() += character;
                    if (isNewlineCharacter(character) && ++lines % linesPerPiece == 0)
                        pieces.append(QString());
                }
                TranscriptBlockStream stream([&pieces]() -> std::optional<QString> {
                    return pieces.isEmpty() ? std::nullopt : std::optional(pieces.takeFirst());
                }, stretchLength);
                QList<TranscriptBlock> blocks;
                for (QList<TranscriptBlock> stretch = stream.next(); !stretch.isEmpty(); stretch = stream.next())
                    blocks += stretch;
                EXPECT_EQ(blocks, whole) << body << " in stretches of " << stretchLength << " from pieces of "
                                         << linesPerPiece << " lines";
            }
        }
    }
}

TEST(TranscriptBlockStream, ReadsALongBodyInStretchesOfAboutTheGivenLength)
{
    QString body;
    for (int turn = 0; turn < 1000; ++turn)
        body += QStringLiteral("[%1:00] Speaker %2\nWords of turn %2.\n\n").arg(turn % 60, 2, 10, QLatin1Char('0')).arg(turn);
    TranscriptBlockStream stream(body, 2000);
    qsizetype stretches = 0;
    qsizetype blocks = 0;
    for (QList<TranscriptBlock> stretch = stream.next(); !stretch.isEmpty(); stretch = stream.next()) {
        ++stretches;
        EXPECT_EQ(stretch.first().id, blocks);
        blocks += stretch.size();
    }
    EXPECT_EQ(blocks, 1000);
    EXPECT_GE(stretches, body.size() / 2100);
    EXPECT_LE(stretches, body.size() / 2000 + 1);
}
