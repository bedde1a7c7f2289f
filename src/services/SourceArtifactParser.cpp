#include "services/SourceArtifactParser.h"

#include "models/RelativePath.h"
#include "models/Sha256.h"
#include "models/TextLines.h"
#include "models/TranscriptBlock.h"
#include "models/TranscriptBlockStream.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "services/CaptionCueText.h"
#include "services/PackedStrings.h"
#include "services/SourceArtifactParserHTML.h"
#include "services/SupportingFileText.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace {

using Entries = QList<SourceArtifactEntry>;

// A file's entries as they are read, each numbered by its place. A long file's entries outweigh its text, and
// outlast it in the snapshot: a file names a few people over and over, as a log or a meeting's turns do, so
// they share one copy of each name, and the short strings of every entry are packed together.
class CompactEntries {
public:
    void append(SourceArtifactEntry entry)
    {
        char16_t digits[20];
        char16_t *const end = std::end(digits);
        char16_t *first = end;
        for (qsizetype number = m_entries.size();; number /= 10) {
            *--first = char16_t(u'0' + number % 10);
            if (number < 10)
                break;
        }
        entry.id = m_packed.add(QStringView(first, end));
        if (entry.timestamp)
            entry.timestamp = m_packed.add(*entry.timestamp);
        if (entry.author)
            entry.author = *m_authors.insert(*entry.author);
        entry.text = m_packed.add(entry.text);
        m_entries.append(std::move(entry));
    }

    void setLastText(QStringView text) { m_entries.last().text = m_packed.add(text); }

    bool isEmpty() const { return m_entries.isEmpty(); }

    Entries take() { return std::move(m_entries); }

private:
    Entries m_entries;
    QSet<QString> m_authors;
    PackedStrings m_packed;
};

constexpr QRegularExpression::PatternOptions caseInsensitive =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
constexpr QRegularExpression::PatternOptions caseSensitive = QRegularExpression::UseUnicodePropertiesOption;

// 2^63: whole seconds from here on no longer fit the signed 64-bit count a canonical time is written from.
constexpr double firstUnrepresentableSecond = 9223372036854775808.0;

std::unexpected<Error> malformed(const char *message)
{
    return std::unexpected(malformedCaptionsError(QString::fromLatin1(message)));
}

// A whole piece of a time read as a floating-point number the way a strict number parser reads it: an
// optional sign, decimal or "0x" hexadecimal digits with an optional point (or SubRip's comma) and exponent,
// or the words inf, infinity and nan. No white space, no digits of other scripts. A number beyond the double
// range is no number here either.
std::optional<double> strictNumber(QStringView piece)
{
    if (piece.isEmpty() || std::ranges::any_of(piece, [](QChar character) { return character.unicode() > 0x7f; }))
        return std::nullopt;
    // Every cue has two times: short pieces stay in the string's own buffer.
    std::string bytes(static_cast<std::size_t>(piece.size()), '\0');
    std::ranges::transform(piece, bytes.begin(), [](QChar character) {
        return character == QLatin1Char(',') ? '.' : static_cast<char>(character.unicode());
    });
    const char *begin = bytes.data();
    const char *const end = begin + bytes.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || *begin == '+' || *begin == '-')
        return std::nullopt;
    std::chars_format format = std::chars_format::general;
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        begin += 2;
        if (!std::isxdigit(static_cast<unsigned char>(*begin)) && *begin != '.')
            return std::nullopt;
        format = std::chars_format::hex;
    }
    double value = 0;
    const std::from_chars_result read = std::from_chars(begin, end, value, format);
    if (read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return negative ? -value : value;
}

bool containsLetter(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::ranges::any_of(codePoints, [](uint codePoint) {
        return QChar::isLetter(static_cast<char32_t>(codePoint)) || QChar::isMark(static_cast<char32_t>(codePoint));
    });
}

bool consistsOfNumbers(const QString &text)
{
    // Asked of every cue's first line: an index of ASCII digits needs no look at other scripts.
    if (!text.isEmpty() && std::ranges::all_of(text, [](QChar character) {
            return character >= QLatin1Char('0') && character <= QLatin1Char('9');
        }))
        return true;
    const QList<uint> codePoints = text.toUcs4();
    return !codePoints.isEmpty() && std::ranges::all_of(codePoints, [](uint codePoint) {
        return QChar::isNumber(static_cast<char32_t>(codePoint));
    });
}

// The text of each capture group of the first match, trimmed of blanks. A group that took no part in the
// match is left out, so the list can be shorter than the pattern's group count: callers that need every
// group check the count.
QStringList captures(const QRegularExpression &pattern, const QString &text)
{
    QStringList captured;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return captured;
    for (int group = 1; group <= pattern.captureCount(); ++group) {
        if (match.capturedStart(group) >= 0)
            captured.append(trimmedOfBlanks(match.captured(group)));
    }
    return captured;
}

// A name as a line gives it before its text: 1 to 80 characters without a colon that hold a letter and look like
// neither a web address nor a path, so that "HTTP status", "Notes/plan" and "12" name nobody.
bool isSpeakerName(const QString &name)
{
    return !name.isEmpty() && name.size() <= 80 && !name.contains(QLatin1Char(':')) && !name.contains(QLatin1Char('\n'))
        && containsLetter(name) && !name.toLower().startsWith(QLatin1String("http")) && !name.contains(QLatin1Char('/'));
}

struct SpeakerPrefix {
    QString author;
    QString text;
};

// "Name: text", with at least one blank after the colon.
std::optional<SpeakerPrefix> speakerPrefix(const QString &text)
{
    if (!text.contains(QLatin1Char(':')))
        return std::nullopt;
    // The name stays on the first line; the text may go on over the line breaks of a SubRip "\N".
    static const QRegularExpression pattern(QStringLiteral(R"(^([^:\n]{1,80}):[ \t]+(.+)$)"),
                                            caseInsensitive | QRegularExpression::DotMatchesEverythingOption);
    const QStringList captured = captures(pattern, text);
    if (captured.size() != 2 || !isSpeakerName(captured.first()))
        return std::nullopt;
    return SpeakerPrefix{captured.at(0), captured.at(1)};
}

std::optional<QString> canonicalTimeOf(const QString &text,
                                       SourceArtifactParser::MinuteRange minutes = SourceArtifactParser::MinuteRange::belowAnHour)
{
    const std::optional<double> seconds = SourceArtifactParser::timestampSeconds(text, minutes);
    return seconds ? std::optional(SourceArtifactParser::canonicalTimestamp(*seconds)) : std::nullopt;
}

// The cue time ends at the first blank: WebVTT cue settings ("align:start line:0") follow it.
QString endTimeText(const QString &piece)
{
    const QString trimmed = trimmedOfBlanks(piece);
    const auto blank = std::ranges::find_if(trimmed, isBlankCharacter);
    return trimmed.left(blank - trimmed.begin());
}

bool holdsArrow(QStringView line)
{
    return line.contains(QLatin1String("-->"));
}

// One arrow between two readable times: only such a line starts a cue once a cue's text has begun, so that
// text with an arrow in it ("Click File --> Save") stays text.
bool isReadableTimingLine(const QString &line)
{
    const qsizetype arrow = line.indexOf(QLatin1String("-->"));
    if (arrow < 0 || line.indexOf(QLatin1String("-->"), arrow + 3) >= 0)
        return false;
    return SourceArtifactParser::timestampSeconds(trimmedOfBlanks(line.left(arrow)))
        && SourceArtifactParser::timestampSeconds(endTimeText(line.sliced(arrow + 3)));
}

// Where a block's timing line belongs, a line is one when it reads as a timing, or when the time before its arrow
// is written as captions write their times, with a fraction of a second ("00:03.000", "00:00:01,000"): then a
// bad time in it fails the file. "12:00 --> lunch break" or "3: File --> Export" is text.
bool claimsCueTiming(const QString &line)
{
    const qsizetype arrow = line.indexOf(QLatin1String("-->"));
    if (arrow < 1)
        return false;
    const QStringView start = QStringView(line).first(arrow).trimmed();
    const qsizetype pieces = start.count(QLatin1Char(':')) + 1;
    if (pieces < 2 || pieces > 3)
        return isReadableTimingLine(line);
    for (const QStringView piece : start.tokenize(QLatin1Char(':'))) {
        if (!strictNumber(piece.trimmed()))
            return isReadableTimingLine(line);
    }
    const QStringView seconds = start.sliced(start.lastIndexOf(QLatin1Char(':')) + 1);
    return seconds.contains(QLatin1Char('.')) || seconds.contains(QLatin1Char(',')) || isReadableTimingLine(line);
}

// One cue: its timing line and its text, the lines of each paragraph joined by blanks and the paragraphs by
// line breaks. A bad timing fails the whole file, so a half-read caption file never passes for a complete one.
VoidResult appendCue(const QString &timingLine, const QString &rawText, CaptionMarkup markup, CompactEntries &entries)
{
    const qsizetype arrow = timingLine.indexOf(QLatin1String("-->"));
    if (timingLine.indexOf(QLatin1String("-->"), arrow + 3) >= 0)
        return malformed("Invalid cue timing.");
    const std::optional<double> start = SourceArtifactParser::timestampSeconds(trimmedOfBlanks(timingLine.left(arrow)));
    const std::optional<double> end = SourceArtifactParser::timestampSeconds(endTimeText(timingLine.sliced(arrow + 3)));
    if (!start || !end || *start > *end)
        return malformed("Invalid cue timestamp.");

    if (rawText.isEmpty())
        return {};
    const CaptionCueText cue = readCaptionCueText(rawText, markup);
    std::optional<QString> author = cue.voice;
    QString text = cue.text;
    // A voice tag names the speaker better than a prefix does; the prefix then stays part of the text.
    if (const std::optional<SpeakerPrefix> prefix = speakerPrefix(cue.text); prefix && !cue.voice) {
        author = prefix->author;
        text = prefix->text;
    }
    if (text.isEmpty())
        return {};
    entries.append(SourceArtifactEntry{
        .id = {},
        .timestamp = SourceArtifactParser::canonicalTimestamp(*start),
        .author = author,
        .text = text,
    });
    return {};
}

// The cue being read. Its text may go on in the blocks after it that are no cues, so it becomes an entry only
// once the next cue starts or the file ends.
struct OpenCue {
    QString timingLine;
    QString text;
    bool inParagraph = false;

    void addLine(QStringView line)
    {
        if (!text.isEmpty())
            text += inParagraph ? QLatin1Char(' ') : QLatin1Char('\n');
        text += line;
        inParagraph = true;
    }
};

// A WebVTT comment block: its words are the writer's, not the meeting's.
bool opensNote(QStringView line)
{
    return line.startsWith(QLatin1String("NOTE"))
        && (line.size() == 4 || line.at(4) == QLatin1Char(' ') || line.at(4) == QLatin1Char('\t'));
}

// The names the cues carry above their timing lines: SubRip's indexes, which count up from 1, and in WebVTT numbers
// or words. Inside a block, where a line above a timing line may as well be the last line of the cue before, it
// names the next cue only when it goes on as the file's names go: the number after the last one, or a word where
// the last name was a word.
class CueNames {
public:
    explicit CueNames(CaptionMarkup markup)
        : m_markup(markup)
    {
    }

    // A line right above a timing line that opens its block: a name wherever the format allows one there.
    bool takeOpeningName(const QString &line)
    {
        const bool name = m_markup == CaptionMarkup::webVTT ? !holdsArrow(line) : consistsOfNumbers(line);
        if (name)
            m_last = line;
        return name;
    }

    // A line right above a timing line inside a block.
    bool takeNextName(const QString &line)
    {
        if (!m_last)
            return false;
        bool next = false;
        if (consistsOfNumbers(line)) {
            bool lineIsNumber = false;
            bool lastIsNumber = false;
            const qlonglong number = line.toLongLong(&lineIsNumber);
            const qlonglong last = m_last->toLongLong(&lastIsNumber);
            next = lineIsNumber && lastIsNumber && number - 1 == last;
        } else {
            next = m_markup == CaptionMarkup::webVTT && !holdsArrow(line) && !consistsOfNumbers(*m_last);
        }
        if (next)
            m_last = line;
        return next;
    }

private:
    CaptionMarkup m_markup;
    std::optional<QString> m_last;
};

// Reads caption text into cues a piece at a time. The text is made of blocks, each normally one cue: an optional
// identifier, the timing line, then the text. Blocks end at an empty line ("\n\n"), lines at every line break; a
// block may run on from one piece into the next. Some writers leave out the empty line between cues, so a timing
// line inside a block starts the next cue rather than becoming text of the one before; an empty line inside a
// cue's text leaves the rest of it a block that is no cue, which stays the cue's text. Only WebVTT's header and
// NOTE blocks, and whatever stands before the first cue (a STYLE or REGION block, a title), give nothing.
class CaptionReader {
public:
    explicit CaptionReader(CaptionMarkup markup)
        : m_markup(markup)
        , m_names(markup)
        , m_inHeader(markup == CaptionMarkup::webVTT)
        , m_headerChecked(markup != CaptionMarkup::webVTT)
    {
    }

    // A piece of the text, less its byte-order marks in WebVTT, with a carriage return and line feed as one line
    // feed.
    VoidResult read(QStringView piece)
    {
        qsizetype start = 0;
        if (!m_headerChecked) {
            // The text's first characters that are no white space must say what it is.
            const auto content = std::find_if(piece.begin(), piece.end(), [](QChar character) { return !character.isSpace(); });
            if (content != piece.end()) {
                if (!piece.sliced(content - piece.begin()).startsWith(QLatin1String("WEBVTT")))
                    return malformed("Missing WEBVTT header.");
                m_headerChecked = true;
            }
        }
        if (m_lineFeedPending && piece.startsWith(QLatin1Char('\n'))) {
            endBlock();
            start = 1;
        }
        m_lineFeedPending = false;
        for (;;) {
            const qsizetype separator = piece.indexOf(QLatin1String("\n\n"), start);
            const qsizetype end = separator < 0 ? piece.size() : separator;
            if (!m_inHeader) {
                forEachLine(piece.sliced(start, end - start), [&](QStringView line) {
                    if (m_failure)
                        return;
                    if (const QStringView trimmed = line.trimmed(); !trimmed.isEmpty())
                        readLine(trimmed.toString());
                });
                if (m_failure)
                    return std::unexpected(*m_failure);
            }
            if (separator < 0)
                break;
            endBlock();
            start = separator + 2;
        }
        m_lineFeedPending = start < piece.size() && piece.endsWith(QLatin1Char('\n'));
        return {};
    }

    Result<Entries> finish()
    {
        if (!m_headerChecked)
            return malformed("Missing WEBVTT header.");
        endBlock();
        if (m_cue) {
            if (VoidResult appended = appendCue(m_cue->timingLine, m_cue->text, m_markup, m_entries); !appended)
                return std::unexpected(appended.error());
        }
        if (m_entries.isEmpty())
            return malformed("No valid caption cues found.");
        return m_entries.take();
    }

private:
    // The header block goes, with anything written right under the header line.
    void endBlock()
    {
        if (m_inHeader) {
            m_inHeader = false;
            return;
        }
        if (!m_heldBack.isEmpty())
            keepAsText(m_heldBack);
        m_heldBack.clear();
        m_position = 0;
        m_timingPlace = 2;
        m_cueBegun = false;
        m_skippingNote = false;
        if (m_cue)
            m_cue->inParagraph = false;
    }

    void keepAsText(const QString &line)
    {
        if (m_cue) {
            m_cue->addLine(line);
            ++m_cueLines;
        }
    }

    void readLine(const QString &line)
    {
        const qsizetype position = m_position++;
        if (position == 0 && m_markup == CaptionMarkup::webVTT && opensNote(line))
            m_skippingNote = true;
        if (m_skippingNote)
            return;
        // The timing line stands first, under an identifier, or under a SubRip index and an identifier; further
        // down, and once a cue's text has begun, only a readable timing line starts a cue.
        if (position == 0 && consistsOfNumbers(line))
            ++m_timingPlace;
        const bool timing = !m_cueBegun && position < m_timingPlace ? claimsCueTiming(line) : isReadableTimingLine(line);
        if (!timing) {
            if (!m_heldBack.isEmpty())
                keepAsText(m_heldBack);
            m_heldBack = line;
            return;
        }
        if (!m_heldBack.isEmpty()) {
            // A cue of a single number (a countdown's "3") keeps it.
            const bool named = !m_cueBegun && position == 1 ? m_names.takeOpeningName(m_heldBack)
                                                           : (!m_cueBegun || m_cueLines > 0) && m_names.takeNextName(m_heldBack);
            if (!named)
                keepAsText(m_heldBack);
            m_heldBack.clear();
        }
        if (m_cue) {
            if (VoidResult appended = appendCue(m_cue->timingLine, m_cue->text, m_markup, m_entries); !appended) {
                m_failure = appended.error();
                return;
            }
        }
        m_cue = OpenCue{line, {}, false};
        m_cueBegun = true;
        m_cueLines = 0;
    }

    CaptionMarkup m_markup;
    CueNames m_names;
    bool m_inHeader;
    bool m_headerChecked;
    CompactEntries m_entries;
    std::optional<OpenCue> m_cue;
    std::optional<Error> m_failure;
    // Whether the last piece ended with a line feed that an empty line at the start of the next one makes a block's
    // end.
    bool m_lineFeedPending = false;
    // The block being read: its lines so far, whether a cue started in it and how many lines of text that cue has,
    // and the line read last, held back until the next one shows whether it names a cue.
    qsizetype m_position = 0;
    qsizetype m_timingPlace = 2;
    bool m_cueBegun = false;
    qsizetype m_cueLines = 0;
    bool m_skippingNote = false;
    QString m_heldBack;
};

// A caption file's text, a piece at a time: a long file's text never stands whole beside its cues.
Result<Entries> parseCaptions(TextPieces pieces, CaptionMarkup markup)
{
    CaptionReader reader(markup);
    for (std::optional<QString> piece = pieces.next(); piece; piece = pieces.next()) {
        if (markup == CaptionMarkup::webVTT)
            piece->remove(QChar(0xFEFF));
        piece->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (VoidResult read = reader.read(*piece); !read)
            return std::unexpected(read.error());
    }
    return reader.finish();
}

// Whether a recipient begins at `word` of a chat sender: "to", blanks, and at least one more character.
bool opensRecipient(QStringView sender, qsizetype word)
{
    if (!sender.sliced(word).startsWith(QLatin1String("to"), Qt::CaseInsensitive))
        return false;
    qsizetype rest = word + 2;
    while (rest < sender.size() && sender.at(rest).isSpace())
        ++rest;
    const qsizetype blanks = rest - (word + 2);
    return blanks > 0 && (rest < sender.size() || blanks > 1);
}

// The first " to " that begins a recipient ("Ana to Everyone"), or the end of the sender when none does.
qsizetype senderEnd(QStringView sender)
{
    const qsizetype size = sender.size();
    qsizetype index = 1;
    while (index < size) {
        if (!sender.at(index).isSpace()) {
            ++index;
            continue;
        }
        qsizetype word = index;
        while (word < size && sender.at(word).isSpace())
            ++word;
        if (opensRecipient(sender, word))
            return index;
        index = word;
    }
    return size;
}

// The time a line of a text or chat file opens with, as the meeting tools write it: "12:30", "[10:02:03]",
// "12:30.5", "10:02 PM", or the time range the speech-to-text tool prints before each piece
// ("[00:00:00.000 --> 00:00:04.240]"), whose start is the time. A 12-hour time is read on the 24-hour clock, as
// the other lines of a log write it; a mark after an hour that no 12-hour clock shows ("13:00 PM") changes
// nothing. `rest` is where the line goes on after the blanks that follow the time.
struct LineTime {
    QString timestamp;
    qsizetype rest = 0;
    bool blankFollows = false;
};

std::optional<LineTime> lineTime(QStringView line)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\[?([0-9]{1,2}):([0-9]{2}(?::[0-9]{2})?)(?:[.,][0-9]{1,3})?(?:\s*([AaPp][Mm])\b)?)"
                       R"((?:\s*-->\s*[0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?(?:[.,][0-9]{1,3})?)?\]?)"),
        caseSensitive);
    if (line.isEmpty() || (line.front() != QLatin1Char('[') && !line.front().isDigit()))
        return std::nullopt;
    const QRegularExpressionMatch time = pattern.match(line);
    if (!time.hasMatch())
        return std::nullopt;
    const QString meridiem = time.captured(3).toLower();
    int hours = time.captured(1).toInt();
    if (!meridiem.isEmpty() && hours >= 1 && hours <= 12)
        hours = hours % 12 + (meridiem == QLatin1String("pm") ? 12 : 0);
    std::optional<QString> timestamp = canonicalTimeOf(QString::number(hours) + QLatin1Char(':') + time.captured(2));
    if (!timestamp)
        return std::nullopt;
    qsizetype rest = time.capturedEnd();
    while (rest < line.size() && isBlankCharacter(line.at(rest)))
        ++rest;
    return LineTime{std::move(*timestamp), rest, rest > time.capturedEnd()};
}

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

bool readsAsBody(TextPieces pieces)
{
    BodyFormatTest test;
    const auto next = bodyPieces(std::move(pieces));
    for (std::optional<QString> piece = next(); piece; piece = next())
        forEachLine(*piece, [&test](QStringView line) { test.read(line); });
    return test.holds();
}

// A text file's turns in the body format, one entry each, read a stretch of the text at a time.
Entries bodyEntries(TextPieces pieces)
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

// A chat line "[10:02:03] From Ana to Everyone: see you": its time, the sender without a "From" before it or
// a " to" recipient after it, and the message after the first colon, empty when the message is written on
// the lines below. Taken apart by hand: as one pattern, a line with many " to " and no message after a colon
// costs time quadratic in its length.
struct ChatLine {
    QString timestamp;
    // None when the line names only a recipient ("From  to Everyone:").
    std::optional<QString> author;
    QString message;
};

std::optional<ChatLine> chatLine(QStringView line)
{
    std::optional<LineTime> time = lineTime(line);
    if (!time)
        return std::nullopt;
    const qsizetype colon = line.indexOf(QLatin1Char(':'), time->rest);
    if (colon < 0)
        return std::nullopt;
    QStringView sender = line.sliced(time->rest, colon - time->rest);
    bool named = true;
    if (sender.startsWith(QLatin1String("from"), Qt::CaseInsensitive) && sender.size() > 4 && sender.at(4).isSpace()
        && !sender.sliced(4).trimmed().isEmpty()) {
        sender = sender.sliced(4).trimmed();
        named = !opensRecipient(sender, 0);
    }
    const QString author = named ? trimmedOfBlanks(sender.first(senderEnd(sender)).toString()) : QString();
    if (named && author.isEmpty())
        return std::nullopt;
    return ChatLine{.timestamp = std::move(time->timestamp),
                    .author = named ? std::optional(author) : std::nullopt,
                    .message = trimmedOfBlanks(line.sliced(colon + 1).toString())};
}

// A line that gives its time and who speaks, and leaves what they say to the lines under it: a name alone
// ("00:00:03 Ana Lopez", "[9:58 AM] Ana Lopez"), a name and a colon ("00:01:10 Bo:"), and in a chat log a
// sender's line ("09:58:10 From Ana Lopez to Everyone:").
struct Heading {
    QString timestamp;
    std::optional<QString> author;
    // A name alone could as well be a line's own short text: it heads only text that names no speaker of its own.
    bool nameAlone = false;
};

std::optional<Heading> headingOf(QStringView line, SourceArtifactKind kind)
{
    if (kind == SourceArtifactKind::chat) {
        if (std::optional<ChatLine> chat = chatLine(line); chat && chat->message.isEmpty())
            return Heading{std::move(chat->timestamp), std::move(chat->author), false};
    }
    std::optional<LineTime> time = lineTime(line);
    if (!time || !time->blankFollows || time->rest == line.size())
        return std::nullopt;
    QString rest = trimmedOfBlanks(line.sliced(time->rest).toString());
    if (rest.endsWith(QLatin1Char(':'))) {
        rest = trimmedOfBlanks(rest.chopped(1));
        return isSpeakerName(rest) ? std::optional(Heading{std::move(time->timestamp), std::move(rest), false})
                                   : std::nullopt;
    }
    static const QString sentenceEnds = QStringLiteral(".!?,;\u2026");
    if (!isSpeakerName(rest) || sentenceEnds.contains(rest.back()))
        return std::nullopt;
    return Heading{std::move(time->timestamp), std::move(rest), true};
}

// A line under a heading ends what it heads when it starts with a time of its own, unless it is indented under
// the heading, as a chat log indents the lines of a message ("\t10:00 intro").
bool endsHeadedText(const TextLine &heading, const TextLine &line)
{
    return line.indentation <= heading.indentation && lineTime(line.text);
}

SourceArtifactEntry lineEntry(QStringView line)
{
    SourceArtifactEntry entry{.id = {}, .timestamp = {}, .author = {}, .text = line.toString()};
    std::optional<LineTime> time = lineTime(line);
    if (!time || !time->blankFollows || time->rest == line.size())
        return entry;
    entry.timestamp = std::move(time->timestamp);
    const QString rest = line.sliced(time->rest).toString();
    const std::optional<SpeakerPrefix> prefix = speakerPrefix(rest);
    entry.author = prefix ? std::optional(prefix->author) : std::nullopt;
    entry.text = prefix ? prefix->text : rest;
    return entry;
}

// A text or chat file read line by line: each line one entry, but a heading and the lines it heads one together.
Entries lineEntries(TextPieces pieces, SourceArtifactKind kind)
{
    CompactEntries entries;
    NonEmptyLines lines(std::move(pieces));
    std::optional<TextLine> line = lines.next();
    while (line) {
        std::optional<TextLine> next = lines.next();
        std::optional<Heading> heading = headingOf(line->text, kind);
        if (heading && next && !endsHeadedText(*line, *next)
            && !(heading->nameAlone && speakerPrefix(next->text))) {
            QString headed = next->text;
            for (next = lines.next(); next && !endsHeadedText(*line, *next); next = lines.next()) {
                headed += QLatin1Char('\n');
                headed += next->text;
            }
            entries.append(SourceArtifactEntry{.id = {},
                                               .timestamp = std::move(heading->timestamp),
                                               .author = std::move(heading->author),
                                               .text = std::move(headed)});
        } else if (std::optional<ChatLine> chat = kind == SourceArtifactKind::chat ? chatLine(line->text) : std::nullopt;
                   chat && !chat->message.isEmpty()) {
            entries.append(SourceArtifactEntry{.id = {},
                                               .timestamp = std::move(chat->timestamp),
                                               .author = std::move(chat->author),
                                               .text = std::move(chat->message)});
        } else {
            entries.append(lineEntry(line->text));
        }
        line = std::move(next);
    }
    return entries.take();
}

// The text is read twice, a piece at a time: once for its format, once for its entries.
Result<Entries> parseText(const TextPieces &text, SourceArtifactKind kind)
{
    if (!NonEmptyLines(text).next())
        return std::unexpected(Error::from(SourceArtifactParserError::emptyText));
    if (readsAsBody(text))
        return bodyEntries(text);
    return lineEntries(text, kind);
}

} // namespace

QString describe(SourceArtifactParserError error)
{
    switch (error) {
    case SourceArtifactParserError::malformedCaptions:
        return QStringLiteral("Caption parsing failed: ");
    case SourceArtifactParserError::notUTF8:
        return QStringLiteral("This source is not valid UTF-8 text.");
    case SourceArtifactParserError::emptyText:
        return QStringLiteral("This source file is empty.");
    }
    return {};
}

Error malformedCaptionsError(const QString &message)
{
    return Error::from(SourceArtifactParserError::malformedCaptions,
                       describe(SourceArtifactParserError::malformedCaptions) + message);
}

QList<SourceArtifact> SourceArtifactParser::snapshotArtifacts(const MeetingRecording &recording,
                                                              const QDateTime &now) const
{
    QList<SourceArtifact> artifacts;
    for (const RecordingAsset &asset : recording.existingTranscriptAssets())
        artifacts.append(snapshot(asset, recording.folderPath, now));
    return artifacts;
}

QString SourceArtifactParser::artifactID(const RecordingAsset &asset, const QString &recordingFolderPath)
{
    return SourceArtifact::identifier(relativePathWithin(asset.path, recordingFolderPath),
                                      sourceArtifactKind(asset.kind));
}

SourceArtifact SourceArtifactParser::snapshot(const RecordingAsset &asset, const QString &recordingFolderPath,
                                              const QDateTime &now) const
{
    return snapshot(asset, recordingFolderPath, now, readFileContents(asset.path, largestFileSize).value_or(QByteArray()));
}

SourceArtifact SourceArtifactParser::snapshot(const RecordingAsset &asset, const QString &recordingFolderPath,
                                              const QDateTime &now, QByteArray bytes) const
{
    const QString relativePath = relativePathWithin(asset.path, recordingFolderPath);
    const SourceArtifactKind kind = sourceArtifactKind(asset.kind);
    const Result<QDateTime> modified = fileModificationDate(asset.path);

    SourceArtifact artifact{
        .id = SourceArtifact::identifier(relativePath, kind),
        .kind = kind,
        .originalFileName = asset.fileName,
        .originalPath = asset.path,
        .relativePath = relativePath,
        .snapshotAt = now,
        .sourceModifiedAt = modified ? std::optional(*modified) : std::nullopt,
        .byteCount = bytes.size(),
        .sha256 = sha256Hex(bytes),
        .parserVersion = SourceArtifact::currentParserVersion,
        .entries = {},
        .parseError = std::nullopt,
    };
    if (Result<Entries> entries = parse(std::move(bytes), QFileInfo(asset.path).suffix().toLower(), kind))
        artifact.entries = std::move(*entries);
    else
        artifact.parseError = entries.error().message;
    return artifact;
}

Result<QList<SourceArtifactEntry>> SourceArtifactParser::parse(QByteArray data, const QString &fileExtension,
                                                               SourceArtifactKind kind) const
{
    if (!isUtf8Text(data))
        return std::unexpected(Error::from(SourceArtifactParserError::notUTF8));
    // Read a piece at a time from the bytes, which a long file is held as rather than as its text beside its
    // entries. A leading byte-order mark tells the encoding; it is no part of the first timing line or entry.
    if (fileExtension == QLatin1String("vtt"))
        return parseCaptions(TextPieces(std::move(data)), CaptionMarkup::webVTT);
    if (fileExtension == QLatin1String("srt"))
        return parseCaptions(TextPieces(std::move(data)), CaptionMarkup::subRip);
    if (fileExtension == QLatin1String("html") || fileExtension == QLatin1String("htm")) {
        QString page = utf8Text(std::exchange(data, {})).value_or(QString());
        if (page.startsWith(QChar(0xFEFF)))
            page.remove(0, 1);
        return parseText(TextPieces(plainTextFromHTML(page)), kind);
    }
    return parseText(TextPieces(std::move(data)), kind);
}

std::optional<QString> SourceArtifactParser::utf8Text(const QByteArray &data)
{
    if (!isUtf8Text(data))
        return std::nullopt;
    // A byte-order mark is kept as a character: the plain decoder would drop it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(data);
}

std::optional<QList<TranscriptBlock::HeadingStyle::Kind>> SourceArtifactParser::bodyFormatHeadings(const QByteArray &data)
{
    const TextPieces text(data);
    if (!isUtf8Text(data) || !readsAsBody(text))
        return std::nullopt;
    QList<TranscriptBlock::HeadingStyle::Kind> headings;
    TranscriptBlockStream blocks(bodyPieces(text));
    for (QList<TranscriptBlock> stretch = blocks.next(); !stretch.isEmpty(); stretch = blocks.next()) {
        for (const TranscriptBlock &block : std::as_const(stretch))
            headings.append(block.headingStyle.kind());
    }
    return headings;
}

std::optional<double> SourceArtifactParser::timestampSeconds(const QString &text, MinuteRange minuteRange)
{
    if (text.count(QLatin1Char(':')) + 1 > 3)
        return std::nullopt;
    QVarLengthArray<double, 3> values;
    for (const QStringView piece : QStringView(text).tokenize(QLatin1Char(':'))) {
        const std::optional<double> value = strictNumber(piece);
        if (!value)
            return std::nullopt;
        values.append(*value);
    }
    if (values.size() != 2 && values.size() != 3)
        return std::nullopt;
    const auto withinMinute = [](double value) { return value >= 0 && value < 60; };
    const double seconds = values.back();
    const double minutes = values.at(values.size() - 2);
    const bool minutesMayPassTheHour = values.size() == 2 && minuteRange == MinuteRange::unbounded;
    if (!(minutesMayPassTheHour ? minutes >= 0 : withinMinute(minutes)) || !withinMinute(seconds))
        return std::nullopt;
    double total = minutes * 60 + seconds;
    if (values.size() == 3) {
        const double hours = values.first();
        if (!(hours >= 0))
            return std::nullopt;
        total += hours * 3600;
    }
    // An infinite hour count, or one so large that its seconds overflow a 64-bit count, has no canonical
    // form; such a time is unreadable like any other malformed one.
    if (!std::isfinite(total) || std::floor(total) >= firstUnrepresentableSecond)
        return std::nullopt;
    return total;
}

QString SourceArtifactParser::canonicalTimestamp(double seconds)
{
    const double whole = std::floor(seconds);
    qint64 total = 0;
    if (whole >= firstUnrepresentableSecond)
        total = std::numeric_limits<qint64>::max();
    else if (whole > 0)
        total = static_cast<qint64>(whole);
    // Written for every entry, so through the C library rather than QString's own formatting.
    char written[32];
    if (total < 3600)
        std::snprintf(written, sizeof written, "%02lld:%02lld", total / 60, total % 60);
    else
        std::snprintf(written, sizeof written, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return QString::fromLatin1(written);
}
