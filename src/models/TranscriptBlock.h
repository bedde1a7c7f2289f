#pragma once

#include "models/TextSlice.h"

#include <QList>
#include <QString>

#include <optional>

// One turn, section or leading passage of a transcript body. Blocks live only in memory: the body text is
// what gets stored, and the parser below turns one into the other.
struct TranscriptBlock {
    // How a block is headed. A timed heading carries its time exactly as written between the brackets.
    class HeadingStyle {
    public:
        enum class Kind { timestamp, derivedSplit, section, none };

        HeadingStyle() = default;
        static HeadingStyle timestamp(QString time) { return HeadingStyle(Kind::timestamp, std::move(time)); }
        static HeadingStyle derivedSplit() { return HeadingStyle(Kind::derivedSplit, {}); }
        static HeadingStyle section() { return HeadingStyle(Kind::section, {}); }
        static HeadingStyle none() { return HeadingStyle(Kind::none, {}); }

        Kind kind() const { return m_kind; }
        // The time text of a timed heading; none for every other kind.
        std::optional<QString> timestampText() const
        {
            return m_kind == Kind::timestamp ? std::optional<QString>(m_time) : std::nullopt;
        }

        // Only a timed heading has a time, so comparing both members compares the case and its text.
        bool operator==(const HeadingStyle &) const = default;

    private:
        HeadingStyle(Kind kind, QString time)
            : m_kind(kind)
            , m_time(std::move(time))
        {
        }

        Kind m_kind = Kind::none;
        QString m_time;
    };

    // The block's position in the list the parser returned, from 0.
    qsizetype id = 0;
    HeadingStyle headingStyle;
    // The speaker shown in the heading; a section's title.
    std::optional<QString> speaker;
    // Trimmed of white space and line breaks at both ends; may be empty. A block read from a body shares the
    // body's memory wherever its text stands in the body as it reads.
    TextSlice text;

    bool operator==(const TranscriptBlock &) const = default;
};

// The transcript body grammar: "[mm:ss] Speaker" opens a timed turn, "## [Untimed split] Speaker" an untimed
// turn split off an earlier one, any other "## " line a section; every other line is text of the current
// block. A blank before a line of text that would otherwise read as a heading is what keeps it text: writing
// puts it there and reading takes it off. Any text is a valid body, so neither direction fails.
namespace TranscriptBlockParser {

QList<TranscriptBlock> parse(const QString &body);
// Parsing what this writes gives the same blocks back, ids renumbered from 0 and the last block included,
// for every list that `parse` can return, and for turns whose text holds lines that look like headings. A list
// no body parses to (leading text after the first block, an untrimmed speaker, a turn with neither speaker nor
// text, leading text that opens with a heading line) is written as well as the grammar allows.
QString serialize(const QList<TranscriptBlock> &blocks);
// One block as `serialize` writes it among others, joined to them by a blank line: without what only the end of
// a body needs.
QString serializeBlock(const TranscriptBlock &block);

// True when the line, standing on its own, opens a block.
bool isHeadingLine(const QString &line);

// A timed heading line's time and speaker, as `parse` reads them.
struct TimedHeading {
    QString time;
    std::optional<QString> speaker;
};
// None for a line that is no timed heading.
std::optional<TimedHeading> timedHeading(const QString &line);
// True when a line of a turn's text reads as a heading, or would once the blanks before it were gone: writing puts
// one blank more before such a line, and reading takes it off again.
bool isProtectedTextLine(const QString &line);

// The body with every heading of the old speaker label (timed, untimed split, section) showing the new one
// instead. Text lines are left as they are, and the new label goes in as plain text.
QString replacingSpeakerLabel(const QString &oldLabel, const QString &newLabel, const QString &body);

} // namespace TranscriptBlockParser
