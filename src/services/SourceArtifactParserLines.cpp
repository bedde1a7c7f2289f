#include "services/SourceArtifactParserLines.h"

#include "services/SourceArtifactParserCommon.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

using namespace SourceArtifactReading;

namespace {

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

} // namespace

Entries SourceArtifactReading::lineEntries(TextPieces pieces, SourceArtifactKind kind)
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
