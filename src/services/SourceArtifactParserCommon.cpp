/*
 * Takes numbers, speaker names and times out of short text, and answers a text that doesn't fit
 * with an empty optional rather than an error. Speaker prefixes and line times go through a
 * regular expression first and then a second test in code: speakerPrefix hands its name to
 * isSpeakerName, and lineTime hands its rebuilt time to canonicalTimeOf, which leaves the verdict
 * to SourceArtifactParser. strictNumber uses no pattern and scans with std::from_chars. Nothing is
 * kept between calls but the patterns, each built on first use, so the functions can be called in
 * any order.
 */
#include "services/SourceArtifactParserCommon.h"

#include "services/SupportingFileText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace {

constexpr QRegularExpression::PatternOptions caseInsensitive =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
// Unicode properties widen \s, \b and \d beyond ASCII, so the patterns below spell digits as
// [0-9].
constexpr QRegularExpression::PatternOptions caseSensitive = QRegularExpression::UseUnicodePropertiesOption;

bool containsLetter(const QString &text)
{
    // Whole code points, because a letter outside the basic plane is two QChars, neither of which
    // is a letter alone.
    const QList<uint> codePoints = text.toUcs4();
    return std::ranges::any_of(codePoints, [](uint codePoint) {
        return QChar::isLetter(static_cast<char32_t>(codePoint)) || QChar::isMark(static_cast<char32_t>(codePoint));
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

} // namespace

namespace SourceArtifactReading {

std::optional<double> strictNumber(QStringView piece)
{
    // Must come before the narrowing to char below, which would turn U+0131 into the digit "1".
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
    // std::from_chars takes no "+", so the sign is read here. It does take a "-", so a second sign
    // is refused below, or "+-5" would pass.
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || *begin == '+' || *begin == '-')
        return std::nullopt;
    std::chars_format format = std::chars_format::general;
    // std::from_chars knows no "0x" either: "-0x1.8" is read as hexadecimal "1.8" and gives -1.5.
    // The test after the prefix keeps out "0x-1" and "0xinf", which it would accept.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        begin += 2;
        if (!std::isxdigit(static_cast<unsigned char>(*begin)) && *begin != '.')
            return std::nullopt;
        format = std::chars_format::hex;
    }
    double value = 0;
    const std::from_chars_result read = std::from_chars(begin, end, value, format);
    // Stopping short of the end is a failure too: "1,2,3" has become "1.2.3", and reading stops at
    // the second point.
    if (read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return negative ? -value : value;
}

bool isSpeakerName(const QString &name)
{
    // The length counts UTF-16 units, so a character outside the basic plane counts twice here but
    // once in speakerPrefix's pattern.
    return !name.isEmpty() && name.size() <= 80 && !name.contains(QLatin1Char(':')) && !name.contains(QLatin1Char('\n'))
        && containsLetter(name) && !name.toLower().startsWith(QLatin1String("http")) && !name.contains(QLatin1Char('/'));
}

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

std::optional<QString> canonicalTimeOf(const QString &text, SourceArtifactParser::MinuteRange minutes)
{
    const std::optional<double> seconds = SourceArtifactParser::timestampSeconds(text, minutes);
    return seconds ? std::optional(SourceArtifactParser::canonicalTimestamp(*seconds)) : std::nullopt;
}

std::optional<LineTime> lineTime(QStringView line)
{
    // The fraction and the end of a range are matched but not captured, which drops them from the
    // time while still moving the match past them. The \b keeps the "Am" of "10:02 Amy" from being
    // read as a mark.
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
    // The remainder sends 12 to 0 before the half day is added: "12:05 AM" becomes 0:05, "12:05
    // PM" 12:05 and "1:30 PM" 13:30.
    if (!meridiem.isEmpty() && hours >= 1 && hours <= 12)
        hours = hours % 12 + (meridiem == QLatin1String("pm") ? 12 : 0);
    std::optional<QString> timestamp = canonicalTimeOf(QString::number(hours) + QLatin1Char(':') + time.captured(2));
    if (!timestamp)
        return std::nullopt;
    qsizetype rest = time.capturedEnd();
    while (rest < line.size() && isBlankCharacter(line.at(rest)))
        ++rest;
    // For "[10:02:03] Ana" the match ends at 10 and `rest` is 11. For "12:305" the match stops
    // after "12:30" with no blank behind it, and `blankFollows` lets callers tell that from a real
    // opening time.
    return LineTime{std::move(*timestamp), rest, rest > time.capturedEnd()};
}

} // namespace SourceArtifactReading
