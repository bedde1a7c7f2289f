#include "services/SourceArtifactParserBody.h"

#include "models/TranscriptBlockStream.h"
#include "services/SourceArtifactParserCommon.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <utility>

using namespace SourceArtifactReading;

namespace {

// Whether a text is in the body format, read with the body grammar's own headings: somewhere a timed heading has
// a line of text right under it, and no heading that reads "Name: text" stands alone or over a line with a time of
// its own, as the lines of a file that gives each speaker's words after the time do ("[10:02:03] Ana: see you").
// Given the text's lines one at a time, as the grammar splits them.
class BodyFormatTest {
public:
    void read(QStringView line)
    {
        // The grammar trims a body as a whole: the lines before its first content are none, that first line loses
        // its indentation, and the last content line the white space at its end, which may decide whether it is a
        // heading; so a line is judged once the next one with content shows that it is not the last.
        if (!m_held) {
            const auto content = std::find_if(line.begin(), line.end(), [](QChar character) { return !character.isSpace(); });
            if (content != line.end())
                m_held = line.sliced(content - line.begin()).toString();
            return;
        }
        if (line.trimmed().isEmpty()) {
            ++m_emptyLinesAfterHeld;
            return;
        }
        judge(*m_held);
        for (; m_emptyLinesAfterHeld > 0; --m_emptyLinesAfterHeld)
            judge(QString());
        m_held = line.toString();
    }

    bool holds()
    {
        if (m_held) {
            QStringView last = *m_held;
            while (!last.isEmpty() && last.back().isSpace())
                last.chop(1);
            judge(last.toString());
        }
        return m_holds && m_textUnderHeading && m_above != Above::inlineHeading;
    }

private:
    void judge(const QString &line)
    {
        // The Markdown export sets a blank line between a heading and its text: one such line still leaves the
        // text under the heading.
        if (line.isEmpty() && m_above != Above::line && !m_blankUnderHeading) {
            m_blankUnderHeading = true;
            return;
        }
        m_blankUnderHeading = false;
        const std::optional<TranscriptBlockParser::TimedHeading> heading = TranscriptBlockParser::timedHeading(line);
        if (m_above != Above::line) {
            const bool isText = !heading && !QStringView(line).trimmed().isEmpty() && !TranscriptBlockParser::isHeadingLine(line);
            m_textUnderHeading = m_textUnderHeading || isText;
            if (m_above == Above::inlineHeading && !(isText && !lineTime(line)))
                m_holds = false;
        }
        m_above = !heading                                              ? Above::line
            : heading->speaker && speakerPrefix(*heading->speaker) ? Above::inlineHeading
                                                                     : Above::heading;
    }

    // What the line judged last was: a timed heading, one whose speaker reads "Name: text", or anything else.
    enum class Above { line, heading, inlineHeading };
    Above m_above = Above::line;
    bool m_blankUnderHeading = false;
    bool m_textUnderHeading = false;
    bool m_holds = true;
    std::optional<QString> m_held;
    qsizetype m_emptyLinesAfterHeld = 0;
};

// The text a piece at a time, with a carriage return and line feed as one line end, as a text file's lines end
// (a lone carriage return still ends a line, as it does in a body).
std::function<std::optional<QString>()> bodyPieces(TextPieces pieces)
{
    return [pieces = std::move(pieces)]() mutable {
        std::optional<QString> piece = pieces.next();
        if (piece)
            piece->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return piece;
    };
}

} // namespace

bool SourceArtifactReading::readsAsBody(TextPieces pieces)
{
    BodyFormatTest test;
    const auto next = bodyPieces(std::move(pieces));
    for (std::optional<QString> piece = next(); piece; piece = next())
        forEachLine(*piece, [&test](QStringView line) { test.read(line); });
    return test.holds();
}

Entries SourceArtifactReading::bodyEntries(TextPieces pieces)
{
    CompactEntries entries;
    // Whether the last entry is a timed turn's heading that has no text yet.
    bool headingAwaitsText = false;
    TranscriptBlockStream blocks(bodyPieces(std::move(pieces)));
    for (QList<TranscriptBlock> stretch = blocks.next(); !stretch.isEmpty(); stretch = blocks.next()) {
        for (TranscriptBlock &block : stretch) {
            // The Markdown export sets a turn's text a blank line below its heading, so that a viewer keeps the
            // heading a line of its own: read back, that text is still the turn's.
            const bool untitled = block.headingStyle.kind() == TranscriptBlock::HeadingStyle::Kind::none;
            if (std::exchange(headingAwaitsText, false) && untitled) {
                entries.setLastText(block.text.view());
                continue;
            }
            headingAwaitsText =
                block.headingStyle.kind() == TranscriptBlock::HeadingStyle::Kind::timestamp && block.text.isEmpty();
            const std::optional<QString> time = block.headingStyle.timestampText();
            entries.append(SourceArtifactEntry{
                .id = {},
                .timestamp = time ? canonicalTimeOf(*time, SourceArtifactParser::MinuteRange::unbounded) : std::nullopt,
                .author = std::move(block.speaker),
                .text = block.text.toString(),
            });
        }
    }
    return entries.take();
}

std::optional<QList<TranscriptBlock::HeadingStyle::Kind>> SourceArtifactReading::bodyHeadings(TextPieces pieces)
{
    if (!readsAsBody(pieces))
        return std::nullopt;
    QList<TranscriptBlock::HeadingStyle::Kind> headings;
    TranscriptBlockStream blocks(bodyPieces(std::move(pieces)));
    for (QList<TranscriptBlock> stretch = blocks.next(); !stretch.isEmpty(); stretch = blocks.next()) {
        for (const TranscriptBlock &block : std::as_const(stretch))
            headings.append(block.headingStyle.kind());
    }
    return headings;
}
