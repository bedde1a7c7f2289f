// Shared by the supporting-file fuzz targets: what every parse must hold, whatever the bytes.
#pragma once

#include "models/TextLines.h"
#include "models/TranscriptBlock.h"
#include "services/ExistingTranscriptImporter.h"
#include "services/SourceArtifactParser.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace fuzzing {

[[noreturn]] inline void fail(const char *what, const QByteArray &input, const QString &detail = {})
{
    std::fprintf(stderr, "%s\n%s\ninput (%lld bytes):\n%s\n", what, detail.toUtf8().constData(),
                 static_cast<long long>(input.size()), input.toHex(' ').constData());
    std::abort();
}

// UTF-8 as the standard defines it, written out independently of Qt's decoder: shortest forms only, no
// surrogates, nothing above U+10FFFF. A NUL byte is no text either.
inline bool isValidUtf8(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype index = 0;
    while (index < size) {
        const unsigned char lead = data[index];
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            ++index;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (index + length > size)
            return false;
        for (int offset = 1; offset < length; ++offset) {
            const unsigned char next = data[index + offset];
            if (next < (offset == 1 ? low : 0x80) || next > (offset == 1 ? high : 0xBF))
                return false;
        }
        index += length;
    }
    return true;
}

inline bool isCanonicalTime(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(R"(^(?:[0-5][0-9]:[0-5][0-9]|[1-9][0-9]*:[0-5][0-9]:[0-5][0-9])$)"));
    return form.match(text).hasMatch();
}

// A turn's text without the leading blank that the body format gives a heading-like line to keep it text
// (reading keeps that blank); applied to both sides, since a cue's own line may begin with a blank.
inline QString withoutProtectingBlanks(const QString &text)
{
    QStringList lines = splitLines(text);
    for (QString &line : lines) {
        if (line.startsWith(QLatin1Char(' ')) && TranscriptBlockParser::isHeadingLine(line.mid(1)))
            line.remove(0, 1);
    }
    return lines.join(QLatin1Char('\n'));
}

// Promotion's structure rule: whatever the cues say, the body they become reads back as exactly one timed
// turn per cue, with the cue's time, its speaker (none for a blank one) and its text.
inline void checkPromotedTurns(const QByteArray &input, const QList<SourceArtifactEntry> &entries,
                               TranscriptImportProvenance::SourceType sourceType)
{
    const QString body = ExistingTranscriptImporter::authoritativeBody(entries, sourceType, input);
    const QList<TranscriptBlock> turns = TranscriptBlockParser::parse(body);
    if (turns.size() != entries.size())
        fail("the promoted body does not read back as one turn per cue", input, body);
    for (qsizetype index = 0; index < turns.size(); ++index) {
        const TranscriptBlock &turn = turns.at(index);
        const SourceArtifactEntry &entry = entries.at(index);
        if (turn.headingStyle.timestampText() != entry.timestamp)
            fail("a promoted turn lost its cue's time", input, body);
        QString author = entry.author.value_or(QString());
        std::ranges::replace_if(author, isNewlineCharacter, QLatin1Char(' '));
        if (turn.speaker != trimmedNonempty(author))
            fail("a promoted turn has another speaker than its cue", input, body);
        if (withoutProtectingBlanks(turn.text.toString()) != withoutProtectingBlanks(entry.text.trimmed()))
            fail("a promoted turn has another text than its cue", input, body);
    }
}

// The text split at white space, as a reader tells words apart.
inline QStringList whitespaceTokens(const QString &text)
{
    QStringList tokens;
    qsizetype start = -1;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        const bool space = index == text.size() || text.at(index).isSpace();
        if (!space && start < 0)
            start = index;
        if (space && start >= 0) {
            tokens.append(text.sliced(start, index - start));
            start = -1;
        }
    }
    return tokens;
}

// The words that promoting a text file must keep, in their order: runs of letters, marks and digits. Left out
// are the times that promotion moves into turn headings in their canonical form ("12:30.5" becomes
// "[12:30]", "[10:02 PM]" "[22:02]") or drops as unreadable ("[5] Bob" becomes Bob's section), the punctuation
// it takes off a speaker's name ("Ana:"), and the words of the "[Untimed split]" mark wherever they stand: in
// the body format it marks a turn, and one without speaker or text is no turn at all.
inline QStringList wordsOutsideTimes(const QString &text)
{
    static const QRegularExpression time(
        QStringLiteral(R"(^(?:\[[0-9:]*\]|\[?[0-9]+:[0-9]+(?::[0-9]+)*(?:[.,][0-9]*)?(?:[AaPp][Mm])?\]?)$)"));
    // The mark of a 12-hour time, written apart from it and before the bracket that closes it ("[10:02 AM]"): after
    // the bracket ("[00:00] Am") it is a word.
    static const QRegularExpression meridiem(QStringLiteral(R"(^[AaPp][Mm]\]?$)"));
    QStringList words;
    const auto keep = [&](QString &word) {
        if (!word.isEmpty() && word != QLatin1String("Untimed") && word != QLatin1String("split"))
            words.append(word);
        word.clear();
    };
    bool afterTime = false;
    for (const QString &token : whitespaceTokens(text)) {
        const bool isTime = time.match(token).hasMatch();
        if (isTime || (std::exchange(afterTime, false) && meridiem.match(token).hasMatch())) {
            afterTime = isTime && !token.endsWith(QLatin1Char(']'));
            continue;
        }
        QString word;
        for (const uint codePoint : token.toUcs4()) {
            const char32_t character = static_cast<char32_t>(codePoint);
            if (QChar::isLetterOrNumber(character) || QChar::isMark(character))
                word += QString::fromUcs4(&character, 1);
            else
                keep(word);
        }
        keep(word);
    }
    return words;
}

// What promoting a plain text file of these bytes gives: its text as read (without the byte-order mark that
// told the encoding) and the transcript body; none when the file cannot be promoted.
struct PromotedText {
    QString text;
    QString body;
};

inline std::optional<PromotedText> promotedText(const QByteArray &bytes)
{
    const Result<QList<SourceArtifactEntry>> entries =
        SourceArtifactParser().parse(bytes, QStringLiteral("txt"), SourceArtifactKind::text);
    if (!entries || entries->isEmpty())
        return std::nullopt;
    QString text = SourceArtifactParser::utf8Text(bytes).value_or(QString());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return PromotedText{text, ExistingTranscriptImporter::authoritativeBody(
                                  *entries, TranscriptImportProvenance::SourceType::text, bytes)};
}

// Promotion keeps every word of the text file, and its body reads in the body format with the same words.
inline void checkPromotionKeepsWords(const QByteArray &input, const PromotedText &promoted)
{
    const QStringList words = wordsOutsideTimes(promoted.text);
    if (wordsOutsideTimes(promoted.body) != words)
        fail("promoting the text lost or changed words", input, promoted.body);
    QString read;
    for (const TranscriptBlock &block : TranscriptBlockParser::parse(promoted.body))
        read += block.speaker.value_or(QString()) + QLatin1Char('\n') + block.text.toString() + QLatin1Char('\n');
    if (wordsOutsideTimes(read) != words)
        fail("the promoted body reads back with other words", input, promoted.body);
}

// One cue whose text lines are the input's lines, less the blank ones and those that read as timing lines,
// which are the only ones allowed to end a cue: any such text, arrows and all, must give that one cue.
inline QByteArray framedCue(const std::uint8_t *data, std::size_t size, bool webVTT)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The parser drops NULs' files and, in WebVTT, every byte-order mark, which could join two pieces of a
    // line into a time.
    text.remove(QChar(0));
    text.remove(QChar(0xFEFF));
    QStringList kept;
    for (const QString &line : splitLines(text)) {
        const QString trimmed = line.trimmed();
        const QStringList times = trimmed.split(QStringLiteral("-->"));
        const bool readsAsTiming = times.size() == 2
            && SourceArtifactParser::timestampSeconds(trimmedOfBlanks(times.at(0)))
            && SourceArtifactParser::timestampSeconds(trimmedOfBlanks(times.at(1)).section(QLatin1Char(' '), 0, 0)
                                                          .section(QLatin1Char('\t'), 0, 0));
        if (!trimmed.isEmpty() && !readsAsTiming)
            kept.append(line);
    }
    return (webVTT ? QByteArrayLiteral("WEBVTT\n\n00:01.000 --> 00:02.000\n")
                   : QByteArrayLiteral("1\n00:00:01,000 --> 00:00:02,000\n"))
        + kept.join(QLatin1Char('\n')).toUtf8();
}

inline void checkFramedCue(const std::uint8_t *data, std::size_t size, bool webVTT)
{
    const QByteArray file = framedCue(data, size, webVTT);
    const Result<QList<SourceArtifactEntry>> parsed =
        SourceArtifactParser().parse(file, webVTT ? QStringLiteral("vtt") : QStringLiteral("srt"), SourceArtifactKind::captions);
    if (!parsed) {
        // Text that is all markup leaves the cue empty.
        if (parsed.error().message != QLatin1String("Caption parsing failed: No valid caption cues found."))
            fail("text under a good timing line failed the file", file, parsed.error().message);
        return;
    }
    if (parsed->size() != 1 || parsed->first().timestamp != QLatin1String("00:01"))
        fail("text under a good timing line did not give exactly its cue", file, QString::number(parsed->size()));
    checkPromotedTurns(file, *parsed, webVTT ? TranscriptImportProvenance::SourceType::vtt
                                             : TranscriptImportProvenance::SourceType::srt);
}

// Runs the parser and checks the result against the rules every file kind shares: exactly the invalid UTF-8
// inputs fail as such, a failure is one of `allowedFailures`, entries are numbered from 0, and each time is in
// canonical form and reads back as itself. Gives the entries of a successful parse.
inline QList<SourceArtifactEntry> checkParse(const std::uint8_t *data, std::size_t size, const QString &extension, SourceArtifactKind kind,
                       const QStringList &allowedFailures, bool everyEntryTimed)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const Result<QList<SourceArtifactEntry>> parsed = SourceArtifactParser().parse(input, extension, kind);
    const bool validUtf8 = isValidUtf8(input);
    if (!parsed) {
        const QString &message = parsed.error().message;
        if (parsed.error().is(SourceArtifactParserError::notUTF8) == validUtf8)
            fail("the UTF-8 check disagrees with the definition", input, message);
        if (validUtf8 && !allowedFailures.contains(message))
            fail("an unexpected failure", input, message);
        return {};
    }
    if (!validUtf8)
        fail("invalid UTF-8 was accepted", input);
    if (parsed->isEmpty())
        fail("a parse succeeded without entries", input);
    for (qsizetype index = 0; index < parsed->size(); ++index) {
        const SourceArtifactEntry &entry = parsed->at(index);
        if (entry.id != QString::number(index))
            fail("entries are not numbered in order", input, entry.id);
        if (everyEntryTimed && (!entry.timestamp || entry.text.isEmpty()))
            fail("a caption entry without a time or text", input, entry.text);
        if (!entry.timestamp)
            continue;
        if (!isCanonicalTime(*entry.timestamp))
            fail("a time not in canonical form", input, *entry.timestamp);
        // Times beyond a few thousand years lose their seconds in a double; below that they must read back.
        const std::optional<double> seconds = SourceArtifactParser::timestampSeconds(*entry.timestamp);
        if (entry.timestamp->size() < 12
            && (!seconds || SourceArtifactParser::canonicalTimestamp(*seconds) != *entry.timestamp))
            fail("a canonical time does not read back as itself", input, *entry.timestamp);
    }
    return *parsed;
}

} // namespace fuzzing
