#include "models/TranscriptBlock.h"

#include "models/TextLines.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

using Kind = TranscriptBlock::HeadingStyle::Kind;

const QString &untimedSplitHeading()
{
    static const QString heading = QStringLiteral("## [Untimed split]");
    return heading;
}

const QString &sectionPrefix()
{
    static const QString prefix = QStringLiteral("## ");
    return prefix;
}

// The time of a timed heading, between its brackets: digits and colons.
const QString &timedHeadingTime()
{
    static const QString time = QStringLiteral("[0-9:]+");
    return time;
}

// The whole line must be the heading: "[", digits and colons, "]", then white space and the speaker.
QRegularExpressionMatch timedHeadingMatch(const QString &line)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\[()") + timedHeadingTime()
                                                + QStringLiteral(R"()\](?:\s+(.+))?$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(line);
}

bool isUntimedSplitLine(const QString &line)
{
    return line == untimedSplitHeading() || line.startsWith(untimedSplitHeading() + QLatin1Char(' '));
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

struct OpenBlock {
    TranscriptBlock::HeadingStyle headingStyle;
    std::optional<QString> speaker;
    QStringList lines;
    // Where the text's lines stand in the body, and whether they read there exactly as the text joins them: each
    // as written, one line feed between two.
    qsizetype bodyStart = 0;
    qsizetype bodyEnd = 0;
    bool readsAsWritten = true;
};

// The block's text: the stretch of the body it stands in when it reads there as written, so that a long body's
// turns share its memory; else its lines joined anew.
TextSlice blockText(const OpenBlock &open, const QString &body)
{
    if (!open.readsAsWritten)
        return open.lines.join(QLatin1Char('\n')).trimmed();
    qsizetype start = open.bodyStart;
    qsizetype end = open.bodyEnd;
    while (start < end && body.at(start).isSpace())
        ++start;
    while (end > start && body.at(end - 1).isSpace())
        --end;
    return TextSlice::of(body, start, end - start);
}

void finish(OpenBlock &open, const QString &body, QList<TranscriptBlock> &blocks)
{
    TextSlice text = blockText(open, body);
    if (!open.speaker && text.isEmpty())
        return;
    blocks.append(TranscriptBlock{
        .id = blocks.size(),
        .headingStyle = open.headingStyle,
        .speaker = open.speaker,
        .text = std::move(text),
    });
}

// A line of a turn's text that looks like a heading is written with one blank more before it, which keeps it
// text, and reading takes that blank off again (`textLine`): the line stays in its turn exactly as typed, blanks
// before it included, and bodies written before, which put one blank before such a line, read as typed too.
// The body's first line cannot be kept so, since reading trims the whole body: there a lone time ("[12:30]")
// keeps the blank after it instead, which trimming the block's text takes off again.
QString protectedText(QStringView text, bool startsTheBody)
{
    QString written;
    written.reserve(text.size() + 2);
    for (qsizetype lineStart = 0; lineStart < text.size();) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && !isNewlineCharacter(text.at(lineEnd)))
            ++lineEnd;
        const QString line = text.sliced(lineStart, lineEnd - lineStart).toString();
        const bool last = lineEnd == text.size();
        if (lineStart > 0 || !startsTheBody) {
            if (TranscriptBlockParser::isProtectedTextLine(line))
                written += QLatin1Char(' ');
            written += line;
        } else {
            written += line;
            if (last && TranscriptBlockParser::isHeadingLine(line)
                && !TranscriptBlockParser::isHeadingLine(line + QLatin1Char(' ')))
                written += QLatin1Char(' ');
        }
        if (!last)
            written += text.at(lineEnd);
        lineStart = lineEnd + 1;
    }
    return written;
}

// A line of text as the turn holds it: without the blank that writing put before a line that looks like a heading.
QString textLine(const QString &line)
{
    const bool isProtected = line.startsWith(QLatin1Char(' ')) && TranscriptBlockParser::isProtectedTextLine(line);
    return isProtected ? line.sliced(1) : line;
}

// Reading trims the whole body, so white space at its very end is lost. Where that white space is what
// decides whether the last line is a heading (the blank after a "[12:30]" that is all the leading text, the one
// after an empty section title "## "), the body ends with a heading that makes no block: the line before it is then
// read as written, and the heading itself adds nothing.
QString withLastLineKept(QString body)
{
    qsizetype contentEnd = body.size();
    while (contentEnd > 0 && body.at(contentEnd - 1).isSpace())
        --contentEnd;
    qsizetype lineStart = contentEnd;
    while (lineStart > 0 && !isNewlineCharacter(body.at(lineStart - 1)))
        --lineStart;
    qsizetype lineEnd = contentEnd;
    while (lineEnd < body.size() && !isNewlineCharacter(body.at(lineEnd)))
        ++lineEnd;
    const QString written = body.sliced(lineStart, lineEnd - lineStart);
    const QString read = body.sliced(lineStart, contentEnd - lineStart);
    if (TranscriptBlockParser::isHeadingLine(written) != TranscriptBlockParser::isHeadingLine(read))
        body += QStringLiteral("\n\n") + untimedSplitHeading();
    return body;
}

// Every match of the heading pattern with the new label between its two groups. The label goes in as plain
// text: no character of a name is read as a group reference or an escape.
QString withHeadingLabel(const QString &text, const QRegularExpression &heading, const QString &newLabel)
{
    QString result;
    qsizetype copiedUpTo = 0;
    QRegularExpressionMatchIterator matches = heading.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).sliced(copiedUpTo, match.capturedStart() - copiedUpTo);
        result += match.capturedView(1);
        result += newLabel;
        result += match.capturedView(2);
        copiedUpTo = match.capturedEnd();
    }
    if (copiedUpTo == 0)
        return text;
    result += QStringView(text).sliced(copiedUpTo);
    return result;
}

} // namespace

bool TranscriptBlockParser::isHeadingLine(const QString &line)
{
    return line.startsWith(sectionPrefix())
        || (line.startsWith(QLatin1Char('[')) && timedHeadingMatch(line).hasMatch());
}

std::optional<TranscriptBlockParser::TimedHeading> TranscriptBlockParser::timedHeading(const QString &line)
{
    if (!line.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const QRegularExpressionMatch match = timedHeadingMatch(line);
    if (!match.hasMatch())
        return std::nullopt;
    return TimedHeading{match.captured(1), nonEmpty(match.captured(2).trimmed())};
}

bool TranscriptBlockParser::isProtectedTextLine(const QString &line)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start) == QLatin1Char(' '))
        ++start;
    if (start == line.size() || (line.at(start) != QLatin1Char('[') && line.at(start) != QLatin1Char('#')))
        return false;
    return isHeadingLine(start == 0 ? line : line.sliced(start));
}

QList<TranscriptBlock> TranscriptBlockParser::parse(const QString &body)
{
    QList<TranscriptBlock> blocks;
    // Read a line at a time from the body itself: a trimmed copy of a long body, or all its lines at once, would
    // hold the meeting several times over while it is read.
    const QStringView trimmed = QStringView(body).trimmed();
    if (trimmed.isEmpty())
        return blocks;

    // A long meeting names a few speakers over and over: its turns share one copy of each name.
    QSet<QString> speakers;
    const auto shared = [&speakers](const QString &speaker) { return nonEmpty(*speakers.insert(speaker)); };
    // Where the trimmed body stands in the body, which the turns' texts share.
    const qsizetype trimmedStart = trimmed.data() - body.data();
    OpenBlock open;
    for (qsizetype lineStart = 0; lineStart <= trimmed.size();) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < trimmed.size() && !isNewlineCharacter(trimmed.at(lineEnd)))
            ++lineEnd;
        const QString line = trimmed.sliced(lineStart, lineEnd - lineStart).toString();
        const qsizetype bodyLineStart = trimmedStart + lineStart;
        lineStart = lineEnd + 1;
        if (line.startsWith(QLatin1Char('['))) {
            const QRegularExpressionMatch match = timedHeadingMatch(line);
            if (match.hasMatch()) {
                finish(open, body, blocks);
                open = OpenBlock{TranscriptBlock::HeadingStyle::timestamp(match.captured(1)),
                                 shared(match.captured(2).trimmed()), {}};
                continue;
            }
        }
        if (isUntimedSplitLine(line)) {
            finish(open, body, blocks);
            open = OpenBlock{TranscriptBlock::HeadingStyle::derivedSplit(),
                             shared(line.mid(untimedSplitHeading().size()).trimmed()), {}};
        } else if (line.startsWith(sectionPrefix())) {
            finish(open, body, blocks);
            // An empty section title stays a title: a section heading always makes a block.
            open = OpenBlock{TranscriptBlock::HeadingStyle::section(), line.mid(sectionPrefix().size()).trimmed(), {}};
        } else {
            QString read = textLine(line);
            if (open.lines.isEmpty())
                open.bodyStart = bodyLineStart;
            else if (body.at(open.bodyEnd) != QLatin1Char('\n'))
                open.readsAsWritten = false;
            open.readsAsWritten = open.readsAsWritten && read.size() == line.size();
            open.bodyEnd = bodyLineStart + line.size();
            open.lines.append(std::move(read));
        }
    }
    finish(open, body, blocks);
    return blocks;
}

QString TranscriptBlockParser::serializeBlock(const TranscriptBlock &block)
{
    const Kind kind = block.headingStyle.kind();
    const QString text = protectedText(block.text.view().trimmed(), kind == Kind::none);
    const QString speakerSuffix = block.speaker ? QLatin1Char(' ') + *block.speaker : QString();
    switch (kind) {
    case Kind::timestamp:
        return QLatin1Char('[') + *block.headingStyle.timestampText() + QLatin1Char(']') + speakerSuffix
            + QLatin1Char('\n') + text;
    case Kind::derivedSplit:
        return untimedSplitHeading() + speakerSuffix + QStringLiteral("\n\n") + text;
    case Kind::section: {
        const QString title = block.speaker.value_or(QStringLiteral("Speaker"));
        QString heading = sectionPrefix() + title;
        // A section titled "[Untimed split] Bob" would read back as Bob's untimed turn; a second blank
        // keeps it a section and is trimmed off its title again.
        if (isUntimedSplitLine(heading))
            heading = sectionPrefix() + QLatin1Char(' ') + title;
        return heading + QStringLiteral("\n\n") + text;
    }
    case Kind::none:
        break;
    }
    return text;
}

QString TranscriptBlockParser::serialize(const QList<TranscriptBlock> &blocks)
{
    QStringList written;
    written.reserve(blocks.size());
    for (const TranscriptBlock &block : blocks)
        written.append(serializeBlock(block));
    return withLastLineKept(written.join(QStringLiteral("\n\n")));
}

QString TranscriptBlockParser::replacingSpeakerLabel(const QString &oldLabel, const QString &newLabel,
                                                     const QString &body)
{
    // The start of each kind of heading: a timed turn, an untimed split turn, a section. Only blanks may
    // follow it before the label, so a text line below a heading without a speaker is never taken for one.
    const QString headingStarts[] = {
        QStringLiteral(R"(\[)") + timedHeadingTime() + QStringLiteral(R"(\]\h+)"),
        QRegularExpression::escape(untimedSplitHeading()) + QStringLiteral(R"(\h+)"),
        QRegularExpression::escape(sectionPrefix().trimmed()) + QStringLiteral(R"(\h+)"),
    };
    QString text = body;
    for (const QString &headingStart : headingStarts) {
        // Lines end at every line break the body grammar knows, not only at a line feed.
        const QRegularExpression heading(QStringLiteral("(*ANY)^(") + headingStart + QLatin1Char(')')
                                             + QRegularExpression::escape(oldLabel) + QStringLiteral(R"((\s*)$)"),
                                         QRegularExpression::MultilineOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
        if (heading.isValid())
            text = withHeadingLabel(text, heading, newLabel);
    }
    return text;
}
