#include "services/SourceArtifactParser.h"

#include "models/RelativePath.h"
#include "models/Sha256.h"
#include "models/TextLines.h"
#include "models/TranscriptBlock.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "services/CaptionCueText.h"
#include "services/SourceArtifactParserHTML.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using Entries = QList<SourceArtifactEntry>;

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

QStringList trimmedNonEmptyLines(QStringView text)
{
    QStringList kept;
    qsizetype lineStart = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index < text.size() && !isNewlineCharacter(text.at(index)))
            continue;
        const QStringView trimmed = text.sliced(lineStart, index - lineStart).trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed.toString());
        lineStart = index + 1;
    }
    return kept;
}

struct SpeakerPrefix {
    QString author;
    QString text;
};

// "Name: text" names a speaker only when the name holds a letter and looks like neither a web address nor a
// path, so "HTTP status: ok", "Notes/plan: final" and "12: 30" stay plain text.
std::optional<SpeakerPrefix> speakerPrefix(const QString &text)
{
    if (!text.contains(QLatin1Char(':')))
        return std::nullopt;
    // The name stays on the first line; the text may go on over the line breaks of a SubRip "\N".
    static const QRegularExpression pattern(QStringLiteral(R"(^([^:\n]{1,80}):[ \t]+(.+)$)"),
                                            caseInsensitive | QRegularExpression::DotMatchesEverythingOption);
    const QStringList captured = captures(pattern, text);
    if (captured.size() != 2)
        return std::nullopt;
    const QString &name = captured.first();
    if (!containsLetter(name) || name.toLower().startsWith(QLatin1String("http")) || name.contains(QLatin1Char('/')))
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

bool holdsArrow(const QString &line)
{
    return line.contains(QLatin1String("-->"));
}

// Where a block's timing line belongs, a line with an arrow is one when it starts as a time does, a digit with
// a colon after it before the arrow: then a bad time in it fails the file. "Click File --> Save" or "A --> B"
// opening a block is no timing line, and the block is no cue, skipped as a browser skips it.
bool startsLikeTimingLine(const QString &line)
{
    const qsizetype arrow = line.indexOf(QLatin1String("-->"));
    if (arrow < 1 || line.front() < QLatin1Char('0') || line.front() > QLatin1Char('9'))
        return false;
    return QStringView(line).first(arrow).contains(QLatin1Char(':'));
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

// One cue: its timing line and the lines of text under it. A bad timing fails the whole file, so a
// half-read caption file never passes for a complete one.
VoidResult appendCue(const QString &timingLine, const QStringList &textLines, CaptionMarkup markup, Entries &entries)
{
    const qsizetype arrow = timingLine.indexOf(QLatin1String("-->"));
    if (timingLine.indexOf(QLatin1String("-->"), arrow + 3) >= 0)
        return malformed("Invalid cue timing.");
    const std::optional<double> start = SourceArtifactParser::timestampSeconds(trimmedOfBlanks(timingLine.left(arrow)));
    const std::optional<double> end = SourceArtifactParser::timestampSeconds(endTimeText(timingLine.sliced(arrow + 3)));
    if (!start || !end || *start > *end)
        return malformed("Invalid cue timestamp.");

    const QString rawText = textLines.join(QLatin1Char(' '));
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
    // Cues mostly repeat the speaker of the cue before: sharing that name keeps a long file's entries small.
    if (author && !entries.isEmpty() && entries.last().author == author)
        author = entries.last().author;
    entries.append(SourceArtifactEntry{
        .id = QString::number(entries.size()),
        .timestamp = SourceArtifactParser::canonicalTimestamp(*start),
        .author = author,
        .text = text,
    });
    return {};
}

// A line right above a timing line that names the next cue rather than ending the text of this one: in
// WebVTT any line without an arrow (a word identifier such as "ae4b1b9a-.../13-0"), in SubRip the index.
bool isCueIdentifier(const QString &line, CaptionMarkup markup)
{
    return markup == CaptionMarkup::webVTT ? !holdsArrow(line) : consistsOfNumbers(line);
}

// Caption blocks, each normally one cue: an optional numeric index or identifier, the timing line, then the
// text. Blocks end at an empty line ("\n\n"); they are read one at a time from the text, which may be long.
// Some writers leave out the empty line between cues, so a timing line inside a block starts the next cue
// rather than becoming text of the one before.
Result<Entries> parseTimedBlocks(QStringView text, CaptionMarkup markup)
{
    Entries entries;
    // Whether a line right above a timing line inside a block is the next cue's identifier or the last line of
    // this cue's text is the writer's habit, seen at the file's first cue: with no identifier there, a cue's
    // last line is never taken for one.
    std::optional<bool> cuesCarryIdentifiers;
    for (qsizetype blockStart = 0; blockStart <= text.size();) {
        qsizetype blockEnd = text.indexOf(QLatin1String("\n\n"), blockStart);
        if (blockEnd < 0)
            blockEnd = text.size();
        QStringList lines = trimmedNonEmptyLines(text.sliced(blockStart, blockEnd - blockStart));
        blockStart = blockEnd + 2;
        if (lines.isEmpty())
            continue;
        const bool indexed = consistsOfNumbers(lines.first());
        if (indexed)
            lines.removeFirst();
        // The timing line stands first or under a cue identifier; further down only a readable timing line
        // starts a cue. No timing line: a header, NOTE or STYLE block, or a stray one, which gives nothing.
        const auto timingPlace = lines.begin() + std::min<qsizetype>(lines.size(), 2);
        auto timing = std::find_if(lines.begin(), timingPlace, startsLikeTimingLine);
        if (timing == timingPlace)
            timing = std::find_if(timingPlace, lines.end(), isReadableTimingLine);
        if (timing == lines.end())
            continue;
        if (!cuesCarryIdentifiers)
            cuesCarryIdentifiers = indexed || timing != lines.begin();
        while (timing != lines.end()) {
            const auto nextTiming = std::find_if(timing + 1, lines.end(), isReadableTimingLine);
            // The line above the next timing line is that cue's identifier only when this cue has other text:
            // a cue of a single number (a countdown's "3") keeps it.
            auto textEnd = nextTiming;
            if (*cuesCarryIdentifiers && nextTiming != lines.end() && nextTiming - timing > 2
                && isCueIdentifier(*(nextTiming - 1), markup))
                --textEnd;
            if (VoidResult appended = appendCue(*timing, QStringList(timing + 1, textEnd), markup, entries); !appended)
                return std::unexpected(appended.error());
            timing = nextTiming;
        }
    }
    if (entries.isEmpty())
        return malformed("No valid caption cues found.");
    return entries;
}

// Both take the text over: it is changed in place rather than copied.
Result<Entries> parseVTT(QString text)
{
    text.remove(QChar(0xFEFF));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!QStringView(text).trimmed().startsWith(QLatin1String("WEBVTT")))
        return malformed("Missing WEBVTT header.");
    // The header block goes, with anything written right under it.
    const qsizetype headerEnd = text.indexOf(QLatin1String("\n\n"));
    if (headerEnd < 0)
        return malformed("No valid caption cues found.");
    return parseTimedBlocks(QStringView(text).sliced(headerEnd + 2), CaptionMarkup::webVTT);
}

Result<Entries> parseSRT(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return parseTimedBlocks(text, CaptionMarkup::subRip);
}

// A heading line "[mm:ss] Name" directly followed by a line of text: the text is in the body format and is
// read as turns rather than line by line.
bool looksLikeStructuredTranscript(const QString &text)
{
    static const QRegularExpression heading(QStringLiteral(R"(^\[[0-9:]+\](?:[ \t]+[^:]+)?$)"), caseSensitive);
    static const QRegularExpression headingStart(QStringLiteral(R"(^\[[0-9:]+\])"), caseSensitive);
    const QStringList lines = splitLines(text);
    for (qsizetype index = 0; index + 1 < lines.size(); ++index) {
        if (!heading.match(trimmedOfBlanks(lines.at(index))).hasMatch())
            continue;
        const QString next = trimmedOfBlanks(lines.at(index + 1));
        if (!next.isEmpty() && !headingStart.match(next).hasMatch())
            return true;
    }
    return false;
}

std::optional<Entries> structuredEntries(const QString &text)
{
    const std::optional<QList<TranscriptBlock>> blocks = SourceArtifactParser::bodyFormatBlocks(text);
    if (!blocks)
        return std::nullopt;
    Entries entries;
    entries.reserve(blocks->size());
    for (const TranscriptBlock &block : *blocks) {
        const std::optional<QString> time = block.headingStyle.timestampText();
        entries.append(SourceArtifactEntry{
            .id = QString::number(entries.size()),
            .timestamp = time ? canonicalTimeOf(*time, SourceArtifactParser::MinuteRange::unbounded) : std::nullopt,
            .author = block.speaker,
            .text = block.text.toString(),
        });
    }
    return entries;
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

// The canonical time of a chat line's clock time; a 12-hour one ("10:02 PM") is read on the 24-hour clock, as
// the other lines of a log write it. A mark after an hour that no 12-hour clock shows ("13:00 PM") changes
// nothing.
std::optional<QString> chatTimestamp(const QRegularExpressionMatch &time)
{
    const QString meridiem = time.captured(3).toLower();
    int hours = time.captured(1).toInt();
    if (!meridiem.isEmpty() && hours >= 1 && hours <= 12)
        hours = hours % 12 + (meridiem == QLatin1String("pm") ? 12 : 0);
    return canonicalTimeOf(QString::number(hours) + QLatin1Char(':') + time.captured(2));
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

const QRegularExpression &chatTimePrefix()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\[?([0-9]{1,2}):([0-9]{2}(?::[0-9]{2})?)(?:\s*([AaPp][Mm])\b)?\]?\s*)"), caseSensitive);
    return pattern;
}

std::optional<ChatLine> chatLine(const QString &line)
{
    const QRegularExpressionMatch time = chatTimePrefix().match(line);
    if (!time.hasMatch())
        return std::nullopt;
    const qsizetype colon = line.indexOf(QLatin1Char(':'), time.capturedEnd());
    std::optional<QString> timestamp = chatTimestamp(time);
    if (colon < 0 || !timestamp)
        return std::nullopt;
    QStringView sender = QStringView(line).sliced(time.capturedEnd(), colon - time.capturedEnd());
    bool named = true;
    if (sender.startsWith(QLatin1String("from"), Qt::CaseInsensitive) && sender.size() > 4 && sender.at(4).isSpace()
        && !sender.sliced(4).trimmed().isEmpty()) {
        sender = sender.sliced(4).trimmed();
        named = !opensRecipient(sender, 0);
    }
    const QString author = named ? trimmedOfBlanks(sender.first(senderEnd(sender)).toString()) : QString();
    if (named && author.isEmpty())
        return std::nullopt;
    return ChatLine{.timestamp = std::move(*timestamp),
                    .author = named ? std::optional(author) : std::nullopt,
                    .message = trimmedOfBlanks(line.sliced(colon + 1))};
}

// One chat message from the line at `index`: a message under its sender's line takes every line down to the
// next one that starts with a time, and `index` moves to its last line. None when the line is no message.
std::optional<SourceArtifactEntry> chatMessage(const QStringList &lines, qsizetype &index, qsizetype id)
{
    std::optional<ChatLine> chat = chatLine(lines.at(index));
    if (!chat)
        return std::nullopt;
    if (chat->message.isEmpty()) {
        qsizetype end = index + 1;
        while (end < lines.size() && !chatTimePrefix().match(lines.at(end)).hasMatch())
            ++end;
        if (end == index + 1)
            return std::nullopt;
        chat->message = QStringList(lines.begin() + index + 1, lines.begin() + end).join(QLatin1Char('\n'));
        index = end - 1;
    }
    return SourceArtifactEntry{
        .id = QString::number(id), .timestamp = std::move(chat->timestamp), .author = chat->author, .text = chat->message};
}

SourceArtifactEntry lineEntry(const QString &line, qsizetype id)
{
    static const QRegularExpression timedLine(
        QStringLiteral(R"(^\[?([0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?(?:[.,][0-9]{1,3})?)\]?[ \t]+(.+)$)"), caseInsensitive);

    SourceArtifactEntry entry{.id = QString::number(id), .timestamp = {}, .author = {}, .text = line};
    const QStringList captured = captures(timedLine, line);
    if (captured.size() == 2) {
        if (std::optional<QString> time = canonicalTimeOf(captured.at(0))) {
            entry.timestamp = std::move(time);
            const std::optional<SpeakerPrefix> prefix = speakerPrefix(captured.at(1));
            entry.author = prefix ? std::optional(prefix->author) : std::nullopt;
            entry.text = prefix ? prefix->text : captured.at(1);
        }
    }
    return entry;
}

Result<Entries> parseText(const QString &text, SourceArtifactKind kind)
{
    const QStringList lines = trimmedNonEmptyLines(text);
    if (lines.isEmpty())
        return std::unexpected(Error::from(SourceArtifactParserError::emptyText));
    if (std::optional<Entries> entries = structuredEntries(text))
        return *entries;
    Entries entries;
    entries.reserve(lines.size());
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (kind == SourceArtifactKind::chat) {
            if (std::optional<SourceArtifactEntry> message = chatMessage(lines, index, entries.size())) {
                entries.append(std::move(*message));
                continue;
            }
        }
        entries.append(lineEntry(lines.at(index), entries.size()));
    }
    return entries;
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
    std::optional<QString> decoded = utf8Text(data);
    data = QByteArray();
    if (!decoded)
        return std::unexpected(Error::from(SourceArtifactParserError::notUTF8));
    QString text = std::move(*decoded);
    // A leading byte-order mark tells the encoding; it is no part of the first timing line or entry.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    if (fileExtension == QLatin1String("vtt"))
        return parseVTT(std::move(text));
    if (fileExtension == QLatin1String("srt"))
        return parseSRT(std::move(text));
    if (fileExtension == QLatin1String("html") || fileExtension == QLatin1String("htm"))
        return parseText(plainTextFromHTML(text), kind);
    return parseText(text, kind);
}

std::optional<QString> SourceArtifactParser::utf8Text(const QByteArray &data)
{
    // No text file holds a NUL byte, while UTF-16 without a byte-order mark is full of them and would
    // otherwise pass for UTF-8 with a NUL after every letter.
    if (data.contains('\0'))
        return std::nullopt;
    // Decoding replaces every invalid sequence, so a text that does not encode back to the very same bytes
    // was not UTF-8. A byte-order mark is kept as a character: the plain decoder would drop it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(data);
    if (text.toUtf8() != data)
        return std::nullopt;
    return text;
}

std::optional<QList<TranscriptBlock>> SourceArtifactParser::bodyFormatBlocks(const QString &text)
{
    if (!looksLikeStructuredTranscript(text))
        return std::nullopt;
    QList<TranscriptBlock> blocks = TranscriptBlockParser::parse(text);
    const bool timed = std::ranges::any_of(blocks, [](const TranscriptBlock &block) {
        return block.headingStyle.kind() == TranscriptBlock::HeadingStyle::Kind::timestamp;
    });
    return timed ? std::optional(std::move(blocks)) : std::nullopt;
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
