#pragma once

#include "models/SourceArtifact.h"
#include "services/PackedStrings.h"
#include "services/SourceArtifactParser.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

// What the readers of the supporting files' formats share: the entries as they are read, and the speakers' names
// and the times that lines of captions, chats and text files open with.
namespace SourceArtifactReading {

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

// A whole piece of a time read as a floating-point number the way a strict number parser reads it: an
// optional sign, decimal or "0x" hexadecimal digits with an optional point (or SubRip's comma) and exponent,
// or the words inf, infinity and nan. No white space, no digits of other scripts. A number beyond the double
// range is no number here either.
std::optional<double> strictNumber(QStringView piece);

// A name as a line gives it before its text: 1 to 80 characters without a colon that hold a letter and look like
// neither a web address nor a path, so that "HTTP status", "Notes/plan" and "12" name nobody.
bool isSpeakerName(const QString &name);

// A line's speaker and what they say, as "Name: text" gives them.
struct SpeakerPrefix {
    QString author;
    QString text;
};

// "Name: text", with at least one blank after the colon.
std::optional<SpeakerPrefix> speakerPrefix(const QString &text);

// The canonical form of a time ("mm:ss" or "h:mm:ss"); none when the text is no time.
std::optional<QString> canonicalTimeOf(
    const QString &text, SourceArtifactParser::MinuteRange minutes = SourceArtifactParser::MinuteRange::belowAnHour);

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

std::optional<LineTime> lineTime(QStringView line);

} // namespace SourceArtifactReading
