#include "services/SourceArtifactParserCaptions.h"

#include "services/SourceArtifactParserCommon.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>

using namespace SourceArtifactReading;

namespace {

std::unexpected<Error> malformed(const char *message)
{
    return std::unexpected(malformedCaptionsError(QString::fromLatin1(message)));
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

} // namespace

// A caption file's text, a piece at a time: a long file's text never stands whole beside its cues.
Result<Entries> SourceArtifactReading::captionEntries(TextPieces pieces, CaptionMarkup markup)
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
