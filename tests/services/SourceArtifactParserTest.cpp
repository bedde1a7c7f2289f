/*
 * Feeds supporting files of a meeting, written as literal bytes, to a parser and compares the
 * entries that come out or the failure that is recorded. Most tests are tables: checkSnapshots
 * writes each row to a temporary folder, takes its snapshot and compares it with entries built
 * from the row. The file name's extension and the asset kind choose how a file is read, so both
 * are part of a row's input. The other tests call the parsing, timestamp and whole-recording
 * functions directly.
 */
#include "QStringPrinting.h"
#include "RecordingBuilders.h"
#include "models/Sha256.h"
#include "platform/FileContents.h"
#include "services/SourceArtifactParser.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Readable failure output; internal to this file so that no other test's printer is shadowed.
static void PrintTo(const SourceArtifactEntry &entry, std::ostream *out)
{
    *out << entry.id.toStdString() << " [" << entry.timestamp.value_or(QStringLiteral("-")).toStdString() << "] "
         << entry.author.value_or(QStringLiteral("-")).toStdString() << ": " << entry.text.toStdString();
}

namespace {

// Passed to the snapshots in place of the current time, so that the recorded time can be compared
// exactly.
const QDateTime snapshotTime(QDate(2026, 4, 2), QTime(14, 30), Qt::UTC);

struct Expected {
    // Null means that the entry must have no timestamp at all, which is not the same as an empty
    // one.
    const char *timestamp;
    const char *author;
    // A QString, so that a row can also hold characters built from their code, such as a
    // byte-order mark inside the text.
    QString text;
};

// Gives each entry its position as its identifier, starting at "0". A table therefore checks the
// order too: an entry too many or too few shifts the identifiers of those after it.
QList<SourceArtifactEntry> entries(const QList<Expected> &expected)
{
    QList<SourceArtifactEntry> made;
    for (const Expected &entry : expected) {
        // The size is read before the entry is added, so the first one gets 0.
        made.append(SourceArtifactEntry{
            .id = QString::number(made.size()),
            .timestamp = entry.timestamp ? std::optional(QString::fromUtf8(entry.timestamp)) : std::nullopt,
            .author = entry.author ? std::optional(QString::fromUtf8(entry.author)) : std::nullopt,
            .text = entry.text,
        });
    }
    return made;
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// One supporting file, its content, and either the entries it gives or the failure its snapshot records.
struct FileCase {
    // The extension matters: the same empty content fails as .vtt for want of a header and as .srt
    // for want of cues.
    QString fileName;
    QByteArray bytes;
    // Left empty in a row that names a failure, where it is not compared.
    QList<Expected> expected;
    // Null means that the file must parse.
    const char *parseError = nullptr;
    // The default also serves the caption rows, which their extension identifies. A chat has to be
    // marked here, because a .txt file is otherwise read as notes.
    RecordingAssetKind assetKind = RecordingAssetKind::transcript;
};

// Returns void because ASSERT_TRUE needs that. A file that cannot be written ends the table, while
// a wrong result is reported and the next row still runs.
void checkSnapshots(const QList<FileCase> &cases)
{
    QTemporaryDir folder;
    for (const FileCase &testCase : cases) {
        const QString path = folder.filePath(testCase.fileName);
        ASSERT_TRUE(writeFileAtomically(path, testCase.bytes));
        // The call hands back an artifact even when parsing fails; the failure is recorded inside
        // it.
        const SourceArtifact artifact =
            SourceArtifactParser().snapshot(assetAt(path, testCase.assetKind), folder.path(), snapshotTime);
        // Names the row in each failure below, which would otherwise point only at this shared
        // function.
        SCOPED_TRACE(testCase.fileName.toStdString());
        if (testCase.parseError) {
            EXPECT_EQ(artifact.parseError, text(testCase.parseError));
            // A failure leaves no entries behind, not even those read before the fault.
            EXPECT_TRUE(artifact.entries.isEmpty());
        } else {
            EXPECT_EQ(artifact.parseError, std::nullopt);
            EXPECT_EQ(artifact.entries, entries(testCase.expected));
        }
        // Checked for failed rows as well. Digest and size describe the raw bytes, so a byte-order
        // mark and carriage returns count, although neither shows in the entries.
        EXPECT_EQ(artifact.sha256, sha256Hex(testCase.bytes));
        EXPECT_EQ(artifact.byteCount, testCase.bytes.size());
    }
}

} // namespace

// Each cue with text gives one entry: its start time without the fraction, its speaker if one is
// named, and its lines joined by a blank. The end time is checked but not kept. The header must
// come first, after at most a byte-order mark; a NOTE ahead of it fails the file.
TEST(SourceArtifactParser, ReadsWebVTTCues)
{
    // In speaker-prefixes.vtt "Bob: Hi" names a speaker, while "HTTP status", "Notes/plan" and
    // "12" before a colon stay text. A voice tag wins over such a prefix, so "<v Ana>Bob: over to
    // you" keeps "Bob:" in Ana's words. In hours.vtt 01:02:05.900 becomes 1:02:05, and a cue that
    // ends when it starts is accepted. 75:00.000 is refused, since minutes stop at 59. In
    // lone-cr.vtt no empty line is seen, so the cue belongs to the header block and none is found.
    checkSnapshots({
        {"bom-header-settings-voice.vtt",
         "\xEF\xBB\xBFWEBVTT - Weekly sync\r\n\r\n00:01.000 --> 00:04.000 align:start position:10%\r\n"
         "<v Vudi Lee>Hello</v> there\r\n",
         {{"00:01", "Vudi Lee", "Hello there"}}},
        {"note-first.vtt", "NOTE written by hand\n\nWEBVTT\n\n00:01.000 --> 00:02.000\nHi\n", {},
         "Caption parsing failed: Missing WEBVTT header."},
        // A cue right under the header line belongs to the header block; identifiers before the timing,
        // numeric or not, are skipped; NOTE blocks give nothing.
        {"identifiers.vtt",
         "WEBVTT\n00:00.000 --> 00:01.000\nunder the header\n\nNOTE a note\n\n1\n00:01.000 --> 00:02.000\nfirst\n\n"
         "intro-cue\n00:02.000 --> 00:03.000\nsecond\n",
         {{"00:01", nullptr, "first"}, {"00:02", nullptr, "second"}}},
        {"speaker-prefixes.vtt",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nBob: Hi\n\n00:02.000 --> 00:03.000\nHTTP status: ok\n\n"
         "00:03.000 --> 00:04.000\nNotes/plan: final\n\n00:04.000 --> 00:05.000\n12: 30\n\n"
         "00:05.000 --> 00:06.000\n<v Ana>Bob: over to you\n\n00:06.000 --> 00:07.000\n<b>Ana:</b>\tlines\njoined\n",
         {{"00:01", "Bob", "Hi"},
          {"00:02", nullptr, "HTTP status: ok"},
          {"00:03", nullptr, "Notes/plan: final"},
          {"00:04", nullptr, "12: 30"},
          {"00:05", "Ana", "Bob: over to you"},
          {"00:06", "Ana", "lines joined"}}},
        {"hours.vtt",
         "WEBVTT\n\n01:02:05.900 --> 1:15:00.000\nlate\n\n00:59.999 --> 00:59.999\nequal times\n",
         {{"1:02:05", nullptr, "late"}, {"00:59", nullptr, "equal times"}}},
        {"seventy-five-minutes.vtt", "WEBVTT\n\n75:00.000 --> 75:01.000\nHi\n", {},
         "Caption parsing failed: Invalid cue timestamp."},
        {"lone-cr.vtt", "WEBVTT\r\r00:01.000 --> 00:02.000\rHi\r", {},
         "Caption parsing failed: No valid caption cues found."},
        {"tags-only.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\n<i></i>\n", {},
         "Caption parsing failed: No valid caption cues found."},
    });
}

// A file is read whole or not at all: a fault in one cue is not skipped, so a snapshot does not
// hold captions with a silent gap in them.
TEST(SourceArtifactParser, OneBadCueTimingFailsTheWholeCaptionFile)
{
    // A sound cue placed before the faulty one, to show that entries already read are dropped too.
    const QByteArray good("00:01.000 --> 00:02.000\nfine\n\n");
    // The message tells a line with the wrong number of parts ("timing") from a part that is no
    // usable time ("timestamp"). In infinite.vtt 1e305 hours would be 3.6e308 seconds, above the
    // largest double, about 1.8e308. In huge-hours.srt the seconds, about 3.6e23, are finite but
    // far beyond a 64-bit integer. Both must be refused before they are turned into hours and
    // minutes.
    checkSnapshots({
        {"backwards.vtt", "WEBVTT\n\n" + good + "00:05.000 --> 00:04.000\nbackwards\n", {},
         "Caption parsing failed: Invalid cue timestamp."},
        {"two-arrows.vtt", "WEBVTT\n\n" + good + "00:03.000 --> 00:04.000 --> 00:05.000\nx\n", {},
         "Caption parsing failed: Invalid cue timing."},
        {"no-end.srt", "1\n00:00:01,000 --> \nHi\n", {}, "Caption parsing failed: Invalid cue timestamp."},
        {"spaced-piece.vtt", "WEBVTT\n\n00: 01.000 --> 00:02.000\nHi\n", {},
         "Caption parsing failed: Invalid cue timestamp."},
        // Times that read as numbers but have no canonical form are unreadable, never a crash.
        {"infinite.vtt", "WEBVTT\n\n1e305:00:00.000 --> 1e305:00:01.000\nHi\n", {},
         "Caption parsing failed: Invalid cue timestamp."},
        {"not-a-number.srt", "1\n00:00:01,000 --> 00:nan\nHi\n", {}, "Caption parsing failed: Invalid cue timestamp."},
        {"huge-hours.srt", "1\n99999999999999999999:00:00,000 --> 99999999999999999999:00:01,000\nHi\n", {},
         "Caption parsing failed: Invalid cue timestamp."},
    });
}

// The numbers above the timing lines are skipped and not checked: 7 and 9 neither start at 1 nor
// follow each other, and the entries are still numbered 0 and 1.
TEST(SourceArtifactParser, ReadsSubRipBlocks)
{
    // The fraction follows a comma here, so 00:00:01,500 gives 00:01. A speaker prefix is taken
    // from the first line and the rest is joined on: "Sam: two" and "lines" give Sam and "two
    // lines".
    checkSnapshots({
        {"indexes.srt",
         "7\r\n00:00:01,500 --> 00:00:03,000\r\nHi\r\n\r\n9\r\n00:00:04,000 --> 00:00:05,000\r\nSam: two\r\nlines\r\n",
         {{"00:01", nullptr, "Hi"}, {"00:04", "Sam", "two lines"}}},
    });
}

// Empty lines are not the only border between cues. A timing line inside a block starts a new cue
// and is held to the same rules as one that opens a block.
TEST(SourceArtifactParser, ATimingLineInsideCueTextStartsTheNextCue)
{
    // In no-gaps.srt the lines under the first timing are 3, 2, Go and 2. Only the last 2 stands
    // right above a timing line and is dropped as an index, which leaves "3 2 Go". In
    // textless-cue.vtt the first cue has no words and gives no entry, so "Only" is entry 0. In
    // bad-later-cue.vtt the second timing ends before it starts, and that fails the file although
    // it stands in the middle of a block.
    checkSnapshots({
        {"no-gaps.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n00:03.000 --> 00:04.000 line:0\nThere\nagain\n",
         {{"00:01", nullptr, "Hi"}, {"00:03", nullptr, "There again"}}},
        // A line of blanks is no gap between cues, but the timing line under it still starts one.
        {"blank-line.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nHello\n \t\n00:03.000 --> 00:04.000\nWorld\n",
         {{"00:01", nullptr, "Hello"}, {"00:03", nullptr, "World"}}},
        // A number right above a timing line is that cue's index; anywhere else it is text.
        {"no-gaps.srt", "1\n00:00:01,000 --> 00:00:02,000\n3\n2\nGo\n2\n00:00:03,000 --> 00:00:04,000\nThere\n",
         {{"00:01", nullptr, "3 2 Go"}, {"00:03", nullptr, "There"}}},
        // With lone carriage returns the whole file is one block, cut at its timing lines.
        {"lone-cr.srt", "1\r00:00:01,000 --> 00:00:02,000\rHi\r\r2\r00:00:03,000 --> 00:00:04,000\rThere\r",
         {{"00:01", nullptr, "Hi"}, {"00:03", nullptr, "There"}}},
        {"textless-cue.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\n00:03.000 --> 00:04.000\nOnly\n",
         {{"00:03", nullptr, "Only"}}},
        {"bad-later-cue.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n00:05.000 --> 00:04.000\nback\n", {},
         "Caption parsing failed: Invalid cue timestamp."},
    });
}

// An arrow alone makes no timing line; what stands on its sides decides.
TEST(SourceArtifactParser, AnArrowInCueTextIsText)
{
    // Neither "Click File" nor "A" is a time. In "1 --> 2" the sides are numbers, but a time needs
    // at least two pieces with a colon between them, so the line is what the cue says. "A --> B
    // --> C" is text for the same reason, while a line of three real times fails the file as a bad
    // timing.
    checkSnapshots({
        {"arrows.vtt",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nClick File --> Save\n\n00:02.000 --> 00:03.000\nA --> B --> C\n\n"
         "00:03.000 --> 00:04.000\nfirst\n-->\n",
         {{"00:01", nullptr, "Click File --> Save"}, {"00:02", nullptr, "A --> B --> C"}, {"00:03", nullptr, "first -->"}}},
        {"arrows.srt",
         "1\n00:00:01,000 --> 00:00:02,000\nAna: go --> there\n00:00:03,000 --> 00:00:04,000\n1 --> 2\n",
         {{"00:01", "Ana", "go --> there"}, {"00:03", nullptr, "1 --> 2"}}},
    });
}

// Words are not lost when a cue's text holds an empty line. The block after the gap has no timing
// of its own and is added to the cue before it, if there is one.
TEST(SourceArtifactParser, ABlockThatIsNoCueKeepsItsTextWithTheCueBeforeIt)
{
    // A line feed joins such a block to the cue, and blanks join the lines within it: "Step
    // one:\nClick File --> Save then close". Tags and character references are resolved there as
    // well, and a lone 42 is kept as words. In stray-blocks.vtt the first "A --> B" has no cue
    // before it and is dropped, while the later one is added to "Hi". "soon --> later" is text,
    // but "00:03.000 --> soon" starts with a full caption time, so its unreadable end fails the
    // file.
    checkSnapshots({
        // An empty line inside a cue's text leaves the rest of it a block of its own: its words stay the cue's.
        {"blank-in-cue.srt", "1\n00:00:01,000 --> 00:00:02,000\nStep one:\n\nClick Save\n",
         {{"00:01", nullptr, "Step one:\nClick Save"}}},
        {"blank-in-cue-crlf.srt",
         "1\r\n00:00:01,000 --> 00:00:02,000\r\nStep one:\r\n\r\nClick File --> Save\r\nthen close\r\n\r\n2\r\n"
         "00:00:03,000 --> 00:00:04,000\r\nDone\r\n",
         {{"00:01", nullptr, "Step one:\nClick File --> Save then close"}, {"00:03", nullptr, "Done"}}},
        {"blank-in-cue.vtt",
         "WEBVTT\n\n00:01.000 --> 00:02.000\n<v Ana>Step one:\n\n<i>Click</i> Save &amp; close\n\n42\n\n"
         "00:03.000 --> 00:04.000\nDone\n",
         {{"00:01", "Ana", "Step one:\nClick Save & close\n42"}, {"00:03", nullptr, "Done"}}},
        // Stray arrow lines too; NOTE blocks and whatever stands before the first cue stay out.
        {"stray-blocks.vtt",
         "WEBVTT\n\nNOTE maps A --> B\n\nA --> B\n\n00:01.000 --> 00:02.000\nHi\n\nA --> B\n\nNOTE\nA --> B\n\n"
         "id\nsoon --> later\nx\n\n00:03.000 --> 00:04.000\nThere\n",
         {{"00:01", nullptr, "Hi\nA --> B\nid soon --> later x"}, {"00:03", nullptr, "There"}}},
        // A line that names its start as captions write a time is a cue's timing: a bad one fails the file.
        {"bad-timing-opens-block.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n\nid\n00:03.000 --> soon\nx\n", {},
         "Caption parsing failed: Invalid cue timestamp."},
    });
}

// A timing line is recognised in two ways: both sides read as times, or the start is written in
// full as captions write it. A start that is merely readable is not enough.
TEST(SourceArtifactParser, TextThatOnlyLooksLikeATimingLineIsText)
{
    // "12:00 --> lunch break" has a readable start without a fraction and an end that is no time,
    // so it stays with "Hello". "12:00 --> 12:30" has two readable times and starts a cue at
    // 12:00, even though a person may have meant a time of day. In menu-lone-cr.srt the file is a
    // single block, so "then close" is joined by a blank and not by a line feed.
    checkSnapshots({
        {"lunch.vtt",
         "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nHello\n\n12:00 --> lunch break\n\n00:00:03.000 --> 00:00:04.000\nBye\n",
         {{"00:01", nullptr, "Hello\n12:00 --> lunch break"}, {"00:03", nullptr, "Bye"}}},
        {"menu.srt",
         "1\n00:00:01,000 --> 00:00:02,000\nOpen the menu\n\n3: File --> Export\n\n2\n00:00:03,000 --> 00:00:04,000\nDone\n",
         {{"00:01", nullptr, "Open the menu\n3: File --> Export"}, {"00:03", nullptr, "Done"}}},
        {"menu-lone-cr.srt", "1\r00:00:01,000 --> 00:00:02,000\r3: File --> Export\r\rthen close\r",
         {{"00:01", nullptr, "3: File --> Export then close"}}},
        // Two readable times are a timing, written as a clock writes them or not.
        {"clock.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n\n12:00 --> 12:30\nstandup\n",
         {{"00:01", nullptr, "Hi"}, {"12:00", nullptr, "standup"}}},
    });
}

// Without an empty line between cues, the line above a timing can be the last words of one cue or
// the identifier of the next. The first cue of the file settles whether identifiers are expected,
// and the form of the line decides the rest.
TEST(SourceArtifactParser, WithoutGapsTheLineAboveATimingLineNamesTheNextCue)
{
    // In word-identifiers.vtt the line ending in 13-0 is dropped as an identifier, but "a --> b"
    // is kept, since a WebVTT identifier cannot contain an arrow. In numbered.vtt the first
    // identifier is 1, so "line two" is no identifier and stays. The 2 above 00:00:05.000 is the
    // next number and goes; under "We counted" the 42 stays and the 3 goes. In countdown.srt each
    // timing has its index right above it, so the 3, 2 and 1 before those are spoken words.
    checkSnapshots({
        {"word-identifiers.vtt",
         "WEBVTT\n\nae4b1b9a-1111-2222-3333-444455556666/12-0\n00:01.000 --> 00:02.000\nHello everyone.\n"
         "ae4b1b9a-1111-2222-3333-444455556666/13-0\n00:02.000 --> 00:03.000\nWelcome\nback\n"
         "a --> b\n00:03.000 --> 00:04.000\nbye\n",
         {{"00:01", nullptr, "Hello everyone."}, {"00:02", nullptr, "Welcome back a --> b"}, {"00:03", nullptr, "bye"}}},
        // A cue that is only a number keeps it, whether or not the cues carry identifiers.
        {"countdown.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\n3\n00:02.000 --> 00:03.000\n2\n00:03.000 --> 00:04.000\n1\n",
         {{"00:01", nullptr, "3"}, {"00:02", nullptr, "2"}, {"00:03", nullptr, "1"}}},
        {"countdown.srt",
         "1\n00:00:01,000 --> 00:00:02,000\n3\n2\n00:00:02,000 --> 00:00:03,000\n2\n3\n00:00:03,000 --> 00:00:04,000\n1\n",
         {{"00:01", nullptr, "3"}, {"00:02", nullptr, "2"}, {"00:03", nullptr, "1"}}},
        // Numbered cues: only the next number above a timing line is the next cue's identifier.
        {"numbered.vtt",
         "WEBVTT\n\n1\n00:00:01.000 --> 00:00:02.000\nline one\nline two\n00:00:03.000 --> 00:00:04.000\nnext\n"
         "2\n00:00:05.000 --> 00:00:06.000\nWe counted\n42\n3\n00:00:07.000 --> 00:00:08.000\nlast\n",
         {{"00:01", nullptr, "line one line two"}, {"00:03", nullptr, "next"}, {"00:05", nullptr, "We counted 42"},
          {"00:07", nullptr, "last"}}},
        {"numbered.srt", "1\n00:00:01,000 --> 00:00:02,000\nline one\nlast line\n00:00:03,000 --> 00:00:04,000\nnext\n",
         {{"00:01", nullptr, "line one last line"}, {"00:03", nullptr, "next"}}},
        // In SubRip only a number is an index; a word above the timing line is the cue's last line.
        {"word-above.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\nintro\n00:00:03,000 --> 00:00:04,000\nx\n",
         {{"00:01", nullptr, "Hello intro"}, {"00:03", nullptr, "x"}}},
    });
}

// The counterpart of the test above. In no-identifiers.vtt the first timing has nothing above it,
// so "line two" and "four" stay words. In no-indexes.srt even the number 42 right above a timing
// is kept, for the same reason. In the last row the NOTE is passed over and "first" is found above
// the first timing, so "second" is taken as an identifier and left out of "Hi there".
TEST(SourceArtifactParser, CuesWithoutIdentifiersKeepTheirLastLineAboveTheNextTiming)
{
    // Whether the cues carry identifiers shows at the file's first cue.
    checkSnapshots({
        {"no-identifiers.vtt",
         "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nline one\nline two\n00:00:03.000 --> 00:00:04.000\nthree\nfour\n"
         "00:00:05.000 --> 00:00:06.000\nfive\n",
         {{"00:01", nullptr, "line one line two"}, {"00:03", nullptr, "three four"}, {"00:05", nullptr, "five"}}},
        {"no-indexes.srt", "00:00:01,000 --> 00:00:02,000\nWe counted\n42\n00:00:03,000 --> 00:00:04,000\nin all\n",
         {{"00:01", nullptr, "We counted 42"}, {"00:03", nullptr, "in all"}}},
        {"header-note-then-identifiers.vtt",
         "WEBVTT\n\nNOTE by hand\n\nfirst\n00:01.000 --> 00:02.000\nHi\nthere\nsecond\n00:02.000 --> 00:03.000\nBye\n",
         {{"00:01", nullptr, "Hi there"}, {"00:02", nullptr, "Bye"}}},
    });
}

// Tags are removed before references are decoded, and decoding is done once. Turned round, an
// escaped "&lt;i&gt;" would become a tag and vanish from the text.
TEST(SourceArtifactParser, DecodesCharacterReferencesInCueText)
{
    // "&amp;lt;" therefore ends as "&lt;" and goes no further. The speaker is looked for after
    // decoding, so "R&amp;D: ready" gives the author R&D. What names no character stays as
    // written: an unknown name, a missing semicolon, zero, a surrogate, and 1114112, which is one
    // past the last code point, 1114111. The final cue holds only a no-break space, which counts
    // as blank, so it gives no entry.
    checkSnapshots({
        {"references.vtt",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nFish &amp; chips, 2 &lt; 3 &gt; 1\n\n"
         "00:02.000 --> 00:03.000\n&lt;i&gt;shown&lt;/i&gt; &amp;lt; x&nbsp;y\n\n"
         "00:03.000 --> 00:04.000\n&#39;s &#x263A; &#X263a;\n\n"
         "00:04.000 --> 00:05.000\n&nosuchname; &amp &#0; &#xD800; &#1114112; &#;\n\n"
         "00:05.000 --> 00:06.000\n<v Tom &amp; Jerry>Hi\n\n"
         "00:06.000 --> 00:07.000\nR&amp;D: ready\n\n"
         "00:07.000 --> 00:08.000\n&nbsp;\n",
         {{"00:01", nullptr, "Fish & chips, 2 < 3 > 1"},
          {"00:02", nullptr, "<i>shown</i> &lt; x\u00A0y"},
          {"00:03", nullptr, "'s \u263A \u263A"},
          {"00:04", nullptr, "&nosuchname; &amp &#0; &#xD800; &#1114112; &#;"},
          {"00:05", "Tom & Jerry", "Hi"},
          {"00:06", "R&D", "ready"}}},
        {"references.srt", "1\n00:00:01,000 --> 00:00:02,000\n<i>Q&amp;A</i> &#8212; done\n",
         {{"00:01", nullptr, "Q&A \u2014 done"}}},
    });
}

// The same bytes go through the WebVTT, SubRip and HTML readers and must give the same text, so a
// reader with a decoding of its own would show up here.
TEST(SourceArtifactParser, EveryReaderDecodesTheWholeReferenceTableAlike)
{
    // Named references of every kind, numeric ones, those from 128 to 159 as HTML reads them (windows-1252),
    // and those that would break a line or hide a control character, which show as blanks.
    const QByteArray references("&lrm;a&rlm; &quot;q&quot; &apos;s &eacute;t&eacute; &hellip; 2&times;3 it&#8217;s "
                                "&acE; &frac12; don&#146;t &#150; &#x80;5 &#X9f;&#x85; one&#10;two&#x2028;three&NewLine;"
                                "four&#9;five&#129;six");
    // &#146; is a right quotation mark, &#150; an en dash, &#x80; the euro sign, &#X9f; a Y with
    // diaeresis and &#x85; an ellipsis. 129 has no character in windows-1252 and shows as a blank.
    // &acE; is a single reference that gives two code points.
    const QString decoded = text("\u200Ea\u200F \"q\" 's \u00E9t\u00E9 \u2026 2\u00D73 it\u2019s \u223E\u0333 \u00BD "
                                 "don\u2019t \u2013 \u20AC5 \u0178\u2026 one two three four five six");
    // A decoded line break must become a blank, or "one" and "two" would be torn into separate
    // lines or entries. The voice row asks the same of a name: the break inside it becomes a
    // blank, and the one at its end is trimmed away.
    checkSnapshots({
        {"references.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\n" + references + "\n", {{"00:01", nullptr, decoded}}},
        {"references.srt", "1\n00:00:01,000 --> 00:00:02,000\n" + references + "\n", {{"00:01", nullptr, decoded}}},
        {"references.html", "<p>" + references + "</p>", {{nullptr, nullptr, decoded}}},
        {"voice.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\n<v Ana&#10;Lima&#13;>Hi\n", {{"00:01", "Ana Lima", "Hi"}}},
    });
}

// Classes after "v." are no part of the name, so "<v.first.loud Ana Lima>" gives Ana Lima. In the
// fourth cue Ana speaks twice and is not named again, while Bo and Cy are written before their
// words; neither tag is closed, so the next voice tag ends the one before it. In the last cue
// "<v.loud>" names nobody, and because the cue already has an author, "Bob:" stays in the text.
TEST(SourceArtifactParser, VoiceTagsMayCarryClassesAndACueMayHoldSeveralVoices)
{
    // The entry has one author, the first voice; the words of any other voice carry that voice's name.
    checkSnapshots({
        {"voices.vtt",
         "WEBVTT\n\n00:01.000 --> 00:02.000\n<v.loud Joe>Stop!</v>\n\n"
         "00:02.000 --> 00:03.000\n<v.first.loud Ana Lima>Hi</v>\n\n"
         "00:03.000 --> 00:04.000\n<v A>one</v> <v B>two</v>\n\n"
         "00:04.000 --> 00:05.000\n<v Ana>one</v>\n<v Ana>again</v> <v Bo>yes <v Cy>no\n\n"
         "00:05.000 --> 00:06.000\n<V Ana>case</v> <v.loud>Bob: no name\n",
         {{"00:01", "Joe", "Stop!"},
          {"00:02", "Ana Lima", "Hi"},
          {"00:03", "A", "one B: two"},
          {"00:04", "Ana", "one again Bo: yes Cy: no"},
          {"00:05", "Ana", "case Bob: no name"}}},
        {"voices.srt", "1\n00:00:01,000 --> 00:00:02,000\n<v Ann>Hi</v> <v.quiet Ben>Hey\n",
         {{"00:01", "Ann", "Hi Ben: Hey"}}},
    });
}

// The mark would otherwise stick to the first line, where a time, a heading or a tag is expected,
// and that line would no longer be recognised.
TEST(SourceArtifactParser, ALeadingByteOrderMarkIsNoPartOfTheText)
{
    // Some literals are split after \xBF because a hexadecimal escape takes in all the hexadecimal
    // digits that follow: the 0 of a time or the a of "again" would be read as part of it. A file
    // with nothing but the mark counts as empty text, although its snapshot still records three
    // bytes.
    checkSnapshots({
        {"no-index.srt", "\xEF\xBB\xBF" "00:00:01,000 --> 00:00:02,000\nHi\n", {{"00:01", nullptr, "Hi"}}},
        {"turns.md", "\xEF\xBB\xBF[00:00] Ana\nHello\n", {{"00:00", "Ana", "Hello"}}},
        {"Chat.txt", "\xEF\xBB\xBF" "10:00 Ana: hi\n", {{"10:00", "Ana", "hi"}}, nullptr, RecordingAssetKind::chatText},
        {"page.html", "\xEF\xBB\xBF<p>Hi</p>", {{nullptr, nullptr, "Hi"}}},
        // Only the leading one marks the encoding; one further in is a character of the text.
        {"marks.txt", "\xEF\xBB\xBFHello\n\xEF\xBB\xBF" "again\n",
         {{nullptr, nullptr, "Hello"}, {nullptr, nullptr, QChar(0xFEFF) + QStringLiteral("again")}}},
        {"mark-only.txt", "\xEF\xBB\xBF", {}, "This source file is empty."},
    });
}

// SubRip has no escape for "<", so only known tags and override blocks may be removed; anything
// else in brackets could be what was said.
TEST(SourceArtifactParser, SubRipMarkupIsTagsAndOverrideBlocksOnly)
{
    // "{\an8}" goes because a backslash follows the brace, while "{not code}" stays. <i>, <b>, <u>
    // and <font> go in either case; "<Enter>", "<br>" and "<bold>" are kept. \N becomes a line
    // feed and \h a no-break space. A speaker is looked for once the markup is gone, so
    // "{\i1}Sam:{\i0} hi" still gives Sam. The last row shows that an override block is removed
    // from WebVTT text too.
    checkSnapshots({
        {"markup.srt",
         "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}Top line\n\n"
         "2\n00:00:02,000 --> 00:00:03,000\n2 < 3 and 5 > 4\n\n"
         "3\n00:00:03,000 --> 00:00:04,000\n<i>it</i> <font color=\"#ffff00\">is</font> <3 {not code}\n\n"
         "4\n00:00:04,000 --> 00:00:05,000\n{\\i1}Sam:{\\i0} hi <B>there</B>\n",
         {{"00:01", nullptr, "Top line"},
          {"00:02", nullptr, "2 < 3 and 5 > 4"},
          {"00:03", nullptr, "it is <3 {not code}"},
          {"00:04", "Sam", "hi there"}}},
        // Angle brackets that are no tag SubRip players know show as written.
        {"brackets.srt",
         "1\n00:00:01,000 --> 00:00:02,000\nx<y and y>z\n\n"
         "2\n00:00:02,000 --> 00:00:03,000\npress the <Enter> key, <br> or <bold>\n\n"
         "3\n00:00:03,000 --> 00:00:04,000\n<u>under</u> <FONT face=\"Serif\">font</FONT> {\\pos(10,20)}placed\n\n"
         "4\n00:00:04,000 --> 00:00:05,000\nSam: one\\Ntwo\\hthree\n",
         {{"00:01", nullptr, "x<y and y>z"},
          {"00:02", nullptr, "press the <Enter> key, <br> or <bold>"},
          {"00:03", nullptr, "under font placed"},
          {"00:04", "Sam", "one\ntwo\u00A0three"}}},
        // WebVTT escapes every "<" it shows, so there anything in angle brackets is markup, times included.
        {"markup.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\n<c.yellow>sing</c> <00:01.500>along {\\an8}\n",
         {{"00:01", nullptr, "sing along"}}},
    });
}

// The encoding is judged before any format: the same bad bytes give one message under all three
// extensions, and not a complaint about a missing header or missing cues.
TEST(SourceArtifactParser, EmptyAndNonUtf8FilesFailByKind)
{
    // The lengths are passed in because a C string ends at its first NUL, which would cut these
    // inputs short. The second literal is split so that a \0 followed by the digit 0 is not read
    // as one longer octal escape.
    const QList<QByteArray> notUtf8{
        QByteArray("\xFF\xFEW\0E\0B\0", 8), // UTF-16 with its byte-order mark
        QByteArray("1\0\n\0" "0\0" "0\0:\0", 10), // UTF-16 without one
        QByteArray("a\0b\n", 4),                  // a NUL in otherwise plain text
        "caf\xE9",                         // Latin-1
        "\xC0\xAF",                        // an overlong form
        "\xED\xA0\x80",                    // an encoded surrogate
        "ends in the middle \xE2\x82",
    };
    // An empty file fails with the message of its own reader. Text that is only blanks counts as
    // empty, a no-break space included, and so does HTML whose tags hold no words.
    QList<FileCase> cases{
        {"empty.vtt", "", {}, "Caption parsing failed: Missing WEBVTT header."},
        {"empty.srt", "", {}, "Caption parsing failed: No valid caption cues found."},
        {"empty.txt", "", {}, "This source file is empty."},
        {"blank.md", " \n\t\r\n\u00A0\n", {}, "This source file is empty."},
        {"empty.html", "<p></p><br>", {}, "This source file is empty."},
        {"chat.txt", "\n", {}, "This source file is empty.", RecordingAssetKind::chatText},
    };
    // Seven inputs under three extensions add 21 rows to the table.
    for (qsizetype index = 0; index < notUtf8.size(); ++index) {
        for (const char *extension : {".vtt", ".srt", ".txt"}) {
            // The number fills %1 and the extension %2, which gives names such as bad-0.vtt.
            cases.append({QStringLiteral("bad-%1%2").arg(index).arg(QLatin1String(extension)), notUtf8.at(index), {},
                          "This source is not valid UTF-8 text."});
        }
    }
    // Valid UTF-8 that is unusual still passes: a noncharacter.
    cases.append({"unusual.txt", "\xEF\xBF\xBE\n", {{nullptr, nullptr, QString(QChar(0xFFFE))}}});
    checkSnapshots(cases);
}

// The chat reader understands senders and recipients; the plain text reader does not and keeps
// whatever stands before the colon as the author.
TEST(SourceArtifactParser, ReadsTextAndChatLines)
{
    // Read twice below, as a chat and as notes, so that only the asset kind can account for a
    // difference. "Ana: hello" names no author without a time before it, and 75:10 is no time
    // because its minutes pass 59.
    const QByteArray chatLines("[10:02:03] From Ana to Everyone: see you\n"
                               "12:30 Ana: hello\n"
                               "12:30.5 hello\n"
                               "Ana: hello\n"
                               "75:10 Ana: hello\n");
    // "From Ana to Everyone" is cut down to Ana in the chat only. In turns.md a heading whose
    // hours are too large to write loses its time but keeps Bo and his words, and "## Agenda"
    // gives an entry without text. Headings in the body format do allow minutes past 59, so
    // [75:00] becomes 1:15:00. In page.html a paragraph, a div and a <br/> end an entry, while <b>
    // does not.
    checkSnapshots({
        {"Meeting chat.txt", chatLines,
         {{"10:02:03", "Ana", "see you"},
          {"12:30", "Ana", "hello"},
          {"12:30", nullptr, "hello"},
          {nullptr, nullptr, "Ana: hello"},
          {nullptr, nullptr, "75:10 Ana: hello"}},
         nullptr, RecordingAssetKind::chatText},
        {"Notes.txt", chatLines,
         {{"10:02:03", "From Ana to Everyone", "see you"},
          {"12:30", "Ana", "hello"},
          {"12:30", nullptr, "hello"},
          {nullptr, nullptr, "Ana: hello"},
          {nullptr, nullptr, "75:10 Ana: hello"}}},
        // The body format is read as turns, but only when a heading is followed right away by text.
        {"turns.md", "[00:00] Ana\nHello\n\n## Agenda\n\n[01:05]\nNo speaker\n\n[99999999999999999999:00:00] Bo\nLate\n",
         {{"00:00", "Ana", "Hello"},
          {nullptr, "Agenda", ""},
          {"01:05", nullptr, "No speaker"},
          {nullptr, "Bo", "Late"}}},
        // The application writes minutes past the hour in its own headings.
        {"long-meeting.txt", "[59:59] Ana\nLate\n\n[75:00] Bo\nLater\n\n[1:20:00] Cy\nLast\n",
         {{"59:59", "Ana", "Late"}, {"1:15:00", "Bo", "Later"}, {"1:20:00", "Cy", "Last"}}},
        {"page.html",
         "<html><body><h1>Notes</h1><p>Fish &amp; chips<br/>Next <b>bold</b> word</p>"
         "<div>A &amp;lt;B&gt; &quot;q&quot; &#39;s&#39;&nbsp;&copy;</div></body></html>",
         {{nullptr, nullptr, "Notes"},
          {nullptr, nullptr, "Fish & chips"},
          {nullptr, nullptr, "Next bold word"},
          {nullptr, nullptr, "A &lt;B> \"q\" 's'\u00A0\u00A9"}}},
    });
}

// Line ends are made alike before the headings are looked for, so a file saved by another program
// is still recognised as turns.
TEST(SourceArtifactParser, TextInTheBodyFormatReadsAsTurnsWhateverItsLineEnds)
{
    // Lines under a heading keep their breaks, as in "Hello\nand welcome", whereas the lines of a
    // cue are joined by a blank. U+2028, U+2029 and U+0085 end a line as well. A heading takes the
    // whole rest of its line as the speaker, hence "Dr: Ana". In mixed.txt the second heading has
    // text under it and makes the file a body; the first has none, so its own line is split at the
    // colon into Ana and "Hello there".
    checkSnapshots({
        {"crlf.txt", "\xEF\xBB\xBF[00:05] Ana\r\nHello\r\nand welcome\r\n\r\n## Agenda\r\n\r\nItems\r\n",
         {{"00:05", "Ana", "Hello\nand welcome"}, {nullptr, "Agenda", "Items"}}},
        {"lone-cr.txt", "[00:05] Ana\rHello\r", {{"00:05", "Ana", "Hello"}}},
        {"separators.txt", QString::fromUtf8("[00:05] Ana\u2028Hello\u2029\u2029[00:10] Bo\u0085Hi").toUtf8(),
         {{"00:05", "Ana", "Hello"}, {"00:10", "Bo", "Hi"}}},
        // The heading is the body format's own: a speaker may hold a colon, and any blank may follow the time.
        {"colons.txt", "[00:05] Dr: Ana\nHello\n\n[00:10] Dr: Bo\nHi\n",
         {{"00:05", "Dr: Ana", "Hello"}, {"00:10", "Dr: Bo", "Hi"}}},
        {"no-break-space.txt", QString::fromUtf8("[00:05]\u00A0Ana\nHello\n").toUtf8(), {{"00:05", "Ana", "Hello"}}},
        // A heading with a line of its own under it makes the file a body, but a timed line with nothing under it
        // keeps the speaker it names.
        {"mixed.txt", "[00:05] Ana: Hello there\n[00:10] Bob\nA longer answer\n",
         {{"00:05", "Ana", "Hello there"}, {"00:10", "Bob", "A longer answer"}}},
    });
}

// These rows are read as notes, not as chats, so 12-hour times, time ranges and headings have to
// work without the chat reader.
TEST(SourceArtifactParser, TimedLinesAsOtherToolsWriteThem)
{
    // "10:02 pm" becomes 22:02, while AM leaves the hour as it is. Of a range only the start is
    // kept, with or without brackets. In headings.txt "00:01:10 Bo:" has nothing after its colon
    // and takes the line below as its text; "00:02:00 Cy: inline" carries its words on the same
    // line. "Ana: hello" follows a timed line that already has text, so it is an entry of its own.
    checkSnapshots({
        {"clock.txt",
         "[10:02 AM] Ana Lopez: hi\n[10:02 pm] Bo: evening\n[9:58:10 AM] Cy: early\n"
         // The speech-to-text tool's console, with the end of each piece's time range.
         "[00:00:00.000 --> 00:00:04.240]   Okay.\n[01:02:03.500 --> 01:02:05.000]  Di: past the hour\n"
         "00:00:04.240 --> 00:00:07.000  unbracketed\n",
         {{"10:02", "Ana Lopez", "hi"},
          {"22:02", "Bo", "evening"},
          {"9:58:10", "Cy", "early"},
          {"00:00", nullptr, "Okay."},
          {"1:02:03", "Di", "past the hour"},
          {"00:04", nullptr, "unbracketed"}}},
        // A time and a name on a line of their own, over the text that name says.
        {"headings.txt",
         "00:00:03 Ana Lopez\nGood morning\nand welcome\n00:01:10 Bo:\nThanks\n00:02:00 Cy: inline\n\n"
         "12:30.5 hello\nAna: hello\n",
         {{"00:03", "Ana Lopez", "Good morning\nand welcome"},
          {"01:10", "Bo", "Thanks"},
          {"02:00", "Cy", "inline"},
          {"12:30", nullptr, "hello"},
          {nullptr, nullptr, "Ana: hello"}}},
        {"headings-crlf.txt", "00:00:03 Ana Lopez\r\nGood morning\r\n", {{"00:03", "Ana Lopez", "Good morning"}}},
    });
}

// Cutting a file into stretches must not show in the result: a cue, a turn or a message that lies
// across a cut has to come out as if it had been read in one go.
TEST(SourceArtifactParser, ALongFileReadsTheSameWhereverItsLinesFallInIt)
{
    // A long file is read a megabyte at a time, each stretch ending after a line feed. Behind a first entry long
    // enough to reach that far, every line feed of these endings is made the last of the first stretch in turn:
    // the entries are the ones the ending gives on its own.
    const struct {
        const char *extension;
        SourceArtifactKind kind;
        // Comes first both in the short file and in the long one, as the WebVTT header must.
        QByteArray header;
        // Opens and closes the first entry, around its long run of letters.
        QByteArray entryOpening;
        // Ends the filler entry completely, so that the ending starts a fresh one and gives the
        // same entries as on its own.
        QByteArray entryClosing;
        QByteArray ending;
    } cases[] = {
        {"srt", SourceArtifactKind::captions, "", "1\r\n00:00:00,000 --> 00:00:00,500\r\n", "\r\n\r\n",
         "2\r\n00:00:01,000 --> 00:00:02,000\r\nStep one:\r\n\r\nClick Save\r\n\r\n\r\n3\r\n00:00:03,000 --> 00:00:04,000\r\n"
         "Done\r\n"},
        {"vtt", SourceArtifactKind::captions, "WEBVTT\nKind: captions\n\n", "00:00.000 --> 00:00.500\n", "\n\n",
         "1\n00:00:01.000 --> 00:00:02.000\n<v Ana>line one\nline two\n00:00:03.000 --> 00:00:04.000\nnext\n\n"
         "NOTE a\nb\n\n2\n00:00:05.000 --> 00:00:06.000\nlast\n"},
        {"txt", SourceArtifactKind::text, "", "[00:00] Filler\r\n", "\r\n\r\n",
         "[00:05] Ana\r\nHello\r\n\r\n## Agenda\r\n\r\nItems\r\n\r\n[00:10] Bo\r\nHi\r\n"},
        {"txt", SourceArtifactKind::chat, "", "", "\n",
         "09:58:10 From Ana Lopez to Everyone:\n\tAgenda:\n\t10:00 intro\n10:01 Bo: ok\n[9:58 AM] Ana Lopez\n"
         "Good morning\n"},
    };
    // Has to equal the stretch the parser reads, 1,048,576 bytes. With another value here the cuts
    // would fall elsewhere, and the test would pass without trying them.
    constexpr qsizetype stretchBytes = 1 << 20;
    const SourceArtifactParser parser;
    for (const auto &testCase : cases) {
        const QString extension = QString::fromLatin1(testCase.extension);
        // The yardstick: header and ending without filler, short enough to fit into one stretch.
        const Result<QList<SourceArtifactEntry>> alone = parser.parse(testCase.header + testCase.ending, extension, testCase.kind);
        ASSERT_TRUE(alone) << testCase.ending.constData();
        for (qsizetype lineFeed = testCase.ending.indexOf('\n'); lineFeed >= 0;
             lineFeed = testCase.ending.indexOf('\n', lineFeed + 1)) {
            // Picks the filler's length so that the chosen line feed becomes the last byte of the
            // first stretch. For the SubRip case the opening has 34 bytes, the closing 4, and the
            // first line feed is at offset 2 of the ending: 1,048,575 - 2 - 0 - 34 - 4 = 1,048,535
            // letters.
            const qsizetype letters = stretchBytes - 1 - lineFeed - testCase.header.size() - testCase.entryOpening.size()
                - testCase.entryClosing.size();
            const QByteArray file = testCase.header + testCase.entryOpening + QByteArray(letters, 'x')
                + testCase.entryClosing + testCase.ending;
            // Confirms the sum above: if the cut were one byte off, the comparisons below would
            // say nothing about it.
            ASSERT_EQ(file.at(stretchBytes - 1), '\n');
            const Result<QList<SourceArtifactEntry>> read = parser.parse(file, extension, testCase.kind);
            ASSERT_TRUE(read) << testCase.ending.constData() << " cut after " << lineFeed;
            // One entry more than the yardstick, which is the filler. It must hold before entries
            // are fetched by index below.
            ASSERT_EQ(read->size(), alone->size() + 1) << testCase.ending.constData() << " cut after " << lineFeed;
            EXPECT_EQ(read->first().text, QString(letters, QLatin1Char('x')));
            for (qsizetype index = 0; index < alone->size(); ++index) {
                SourceArtifactEntry expected = alone->at(index);
                // Identifiers are positions, and the filler holds 0, so each expected entry moves
                // up by one.
                expected.id = QString::number(index + 1);
                EXPECT_EQ(read->at(index + 1), expected) << testCase.ending.constData() << " cut after " << lineFeed;
            }
        }
    }
}

// Only visible words count: the title, styles, scripts and comments give nothing, and tags decide
// where an entry ends.
TEST(SourceArtifactParser, HTMLGivesTheTextAReaderSees)
{
    // In hidden.html neither "a <b" nor the quoted "</p>" ends the script. Cells of a row are
    // joined by a blank and each row is an entry, even where a <td> is not closed. A comment
    // leaves no blank behind, hence "fourfive". In quoted-attributes.html the ">" in "x > y" does
    // not end the tag; a quote inside an unquoted value opens nothing, and one that is never
    // closed gives way to the next ">", so "after" is not swallowed.
    checkSnapshots({
        {"hidden.html",
         "<html><head><title>Notes</title><style>p { color: red; }</style>"
         "<SCRIPT>var a = 1; if (a <b) { x('</p>'); }</SCRIPT></head>"
         "<body><!-- v2 > v1 -->Hi<!-- unclosed > --> there</body></html>",
         {{nullptr, nullptr, "Hi there"}}},
        {"table.html",
         "<table><tr><th>Name</th><th>Said</th></tr><tr><td>Ana<td>yes</td></tr></table>"
         "line one<BR>line two<br class=\"x\"/>line three",
         {{nullptr, nullptr, "Name Said"},
          {nullptr, nullptr, "Ana yes"},
          {nullptr, nullptr, "line one"},
          {nullptr, nullptr, "line two"},
          {nullptr, nullptr, "line three"}}},
        // A "<" that opens no tag is text, as a browser shows it.
        {"brackets.html", "<p>2 < 3 and 5 > 4</p><p>a <<b>b</b></p><p>tail <",
         {{nullptr, nullptr, "2 < 3 and 5 > 4"}, {nullptr, nullptr, "a <b"}, {nullptr, nullptr, "tail <"}}},
        // Empty comments close at once; a ">" inside a quoted attribute value is no end of its tag.
        {"empty-comments.html", "<p>one<!-->, two<!--->, three</p><p>four<!-- x -->five</p>",
         {{nullptr, nullptr, "one, two, three"}, {nullptr, nullptr, "fourfive"}}},
        {"quoted-attributes.html",
         "<p><a title=\"x > y\" data-x='a>b' href=link>shown</a> text</p><p class=x\">unquoted</p>"
         "<p title=\"never closed>after</p><p>next</p>",
         {{nullptr, nullptr, "shown text"},
          {nullptr, nullptr, "unquoted"},
          {nullptr, nullptr, "after"},
          {nullptr, nullptr, "next"}}},
    });
}

// A sender's line is a time and a name, perhaps with "From" before it and a recipient after "to".
// Where it has words after the colon they are the message; otherwise the message is taken from the
// lines below.
TEST(SourceArtifactParser, ChatSendersAndRecipients)
{
    // The sender ends at the first "to" that is a whole word, in any case: "Ana to Bo to Cy" gives
    // Ana, "Ana tomorrow" stays whole. 12:05 am becomes 00:05 and 12:15 PM stays 12:15; 13:00 PM
    // is left alone, and the "Am" of Amy is no meridiem. In agenda chat.txt an indented "10:00
    // intro" belongs to the message above it, whereas an unindented "10:02 not indented" starts an
    // entry. Cy has no lines below, so the name itself becomes the text.
    checkSnapshots({
        {"chat.txt",
         "10:00 Ana to Bo to Cy: hi\n"
         "10:01 from Ana TO everyone: lower case\n"
         "10:02 Ana tomorrow: no recipient\n"
         "10:03 Ana to Bo to Cy and on\n"
         "10:04 Ana:\n",
         {{"10:00", "Ana", "hi"},
          {"10:01", "Ana", "lower case"},
          {"10:02", "Ana tomorrow", "no recipient"},
          {"10:03", nullptr, "Ana to Bo to Cy and on"},
          {"10:04", nullptr, "Ana:"}},
         nullptr, RecordingAssetKind::chatText},
        // A message written under its sender's line, 12-hour clock times, and a line naming only a recipient.
        {"meeting chat.txt",
         "10:02:05 From Ana Lopez to Everyone:\n\tHello all\n\tsecond line\n10:03:00 From Bo to Everyone:\n\tHi\n"
         "[10:02 AM] Ana Lopez: hi\n[12:15 PM] Bo: lunch\n[12:05 am] Cy: late\n10:02:05 PM Di: evening\n"
         "10:05 Amy: not a meridiem\n[13:00 PM] Ed: no such time\n10:06 From  to Everyone: who am I\n",
         {{"10:02:05", "Ana Lopez", "Hello all\nsecond line"},
          {"10:03:00", "Bo", "Hi"},
          {"10:02", "Ana Lopez", "hi"},
          {"12:15", "Bo", "lunch"},
          {"00:05", "Cy", "late"},
          {"22:02:05", "Di", "evening"},
          {"10:05", "Amy", "not a meridiem"},
          {"13:00", "Ed", "no such time"},
          {"10:06", nullptr, "who am I"}},
         nullptr, RecordingAssetKind::chatText},
        // A message under its sender's line runs over the lines indented under it, whatever they start with; a
        // sender's line needs no colon.
        {"agenda chat.txt",
         "09:58:10 From Ana Lopez to Everyone:\r\n\tAgenda:\r\n\t10:00 intro\r\n\t10:15 demo: new search\r\n"
         "10:01:00 From Bo to Everyone:\n  ok\n10:02 not indented\n[9:58 AM] Ana Lopez\nGood morning all\n"
         "second line\n[10:05 PM] Cy\n\n",
         {{"9:58:10", "Ana Lopez", "Agenda:\n10:00 intro\n10:15 demo: new search"},
          {"10:01:00", "Bo", "ok"},
          {"10:02", nullptr, "not indented"},
          {"09:58", "Ana Lopez", "Good morning all\nsecond line"},
          {"22:05", nullptr, "Cy"}},
         nullptr, RecordingAssetKind::chatText},
    });
}

// The two functions are checked apart: one reads a written time into seconds or gives nothing, the
// other writes seconds as a time.
TEST(SourceArtifactParser, ReadsTimesAndWritesTheirCanonicalForm)
{
    // A time has two or three pieces: 1:15:00 is 3600 + 900 = 4500 seconds. Pieces are read as C
    // numbers, so 0x10:00 is 16 minutes, or 960 seconds, and 1e1:00 is 600. Minutes and seconds
    // must stay below 60, and a minus sign, an empty piece, a letter in place of a digit and
    // digits of another script give no time.
    const struct {
        const char *text;
        std::optional<double> seconds;
    } times[] = {
        {"00:01.500", 1.5},         {"00:00:01,500", 1.5}, {"1:15:00", 4500},    {"75:00", std::nullopt},
        {"00:60", std::nullopt},    {"-1:00", std::nullopt}, {"+1:00", 60},       {"0x10:00", 960},
        {"1e1:00", 600},            {"5", std::nullopt},     {"1:2:3:4", std::nullopt}, {":30", std::nullopt},
        {"inf:00:00", std::nullopt}, {"12:3O", std::nullopt}, {"١٢:٣٠", std::nullopt},
    };
    for (const auto &time : times)
        EXPECT_EQ(SourceArtifactParser::timestampSeconds(text(time.text)), time.seconds) << time.text;

    // Fractions are cut off, not rounded: 3599.999 stays 59:59 and does not become an hour. Hours
    // appear only when there are some and are not padded, so 3725 gives 1:02:05 and 360000 gives
    // 100:00:00, while 65.9 gives 01:05. Negative seconds are written as 00:00.
    const struct {
        double seconds;
        const char *canonical;
    } forms[] = {
        {65.9, "01:05"},   {3725, "1:02:05"}, {3725.9, "1:02:05"}, {3599.999, "59:59"},
        {0.4, "00:00"},    {-5, "00:00"},     {36123, "10:02:03"}, {360000, "100:00:00"},
    };
    for (const auto &form : forms)
        EXPECT_EQ(SourceArtifactParser::canonicalTimestamp(form.seconds), text(form.canonical)) << form.seconds;
}

// Covers what the tables above leave out: which assets are snapshotted, how they are named and
// identified, and what happens to files that are not there.
TEST(SourceArtifactParser, SnapshotsEverySupportingFileOfARecording)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Weekly"));
    const QString captions = folder + QStringLiteral("/Call.vtt");
    const QString chat = folder + QStringLiteral("/notes/Chat.txt");
    // Listed in the recording but never written to disk.
    const QString missing = folder + QStringLiteral("/Gone.srt");
    ASSERT_TRUE(writeFileAtomically(captions, "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n"));
    ASSERT_TRUE(writeFileAtomically(chat, "10:00 Ana: hi\n"));
    ASSERT_TRUE(writeFileAtomically(folder + QStringLiteral("/Meeting.m4a"), "audio"));
    // The audio is no supporting file and gives no artifact, so these five assets make four
    // artifacts, in the order in which they are listed.
    const MeetingRecording recording = recordingIn(folder, {
        assetAt(folder + QStringLiteral("/Meeting.m4a"), RecordingAssetKind::audio),
        assetAt(captions, RecordingAssetKind::captions),
        assetAt(chat, RecordingAssetKind::chatText),
        assetAt(missing, RecordingAssetKind::captions),
        // Outside the folder: known by its file name alone.
        assetAt(root.filePath(QStringLiteral("elsewhere/Summary.md")), RecordingAssetKind::transcript),
    });

    const QList<SourceArtifact> artifacts = SourceArtifactParser().snapshotArtifacts(recording, snapshotTime);
    // Must hold before the artifacts are fetched by index below.
    ASSERT_EQ(artifacts.size(), 4);

    const SourceArtifact &call = artifacts.at(0);
    EXPECT_EQ(call.kind, SourceArtifactKind::captions);
    EXPECT_EQ(call.relativePath, QStringLiteral("Call.vtt"));
    EXPECT_EQ(call.id, SourceArtifact::identifier(QStringLiteral("Call.vtt"), SourceArtifactKind::captions));
    EXPECT_EQ(call.originalFileName, QStringLiteral("Call.vtt"));
    EXPECT_EQ(call.originalPath, captions);
    EXPECT_EQ(call.snapshotAt, snapshotTime);
    // The version is written out here, so raising it in the parser means changing this line too.
    EXPECT_EQ(call.parserVersion, 3);
    ASSERT_TRUE(call.sourceModifiedAt);
    // One second of difference is allowed, as dates may be kept with unequal precision.
    EXPECT_LE(std::abs(call.sourceModifiedAt->secsTo(QFileInfo(captions).lastModified())), 1);
    EXPECT_EQ(call.entries, entries({{"00:01", nullptr, "Hi"}}));

    const SourceArtifact &chatArtifact = artifacts.at(1);
    EXPECT_EQ(chatArtifact.kind, SourceArtifactKind::chat);
    EXPECT_EQ(chatArtifact.relativePath, QStringLiteral("notes/Chat.txt"));
    // The identifier can be worked out from the asset and the folder without reading the file. The
    // asset's index is 2 and the artifact's is 1, because the audio stands first among the assets.
    EXPECT_EQ(chatArtifact.id, SourceArtifactParser::artifactID(recording.assets.at(2), folder));
    EXPECT_EQ(chatArtifact.entries, entries({{"10:00", "Ana", "hi"}}));

    // A file that cannot be read is snapshotted as zero bytes and records the empty input's failure.
    const SourceArtifact &gone = artifacts.at(2);
    EXPECT_EQ(gone.byteCount, 0);
    EXPECT_EQ(gone.sha256, sha256Hex(QByteArray()));
    // There is no file to take a date from, so the field stays unset and holds no made-up time.
    EXPECT_EQ(gone.sourceModifiedAt, std::nullopt);
    EXPECT_EQ(gone.parseError, QStringLiteral("Caption parsing failed: No valid caption cues found."));

    const SourceArtifact &summary = artifacts.at(3);
    EXPECT_EQ(summary.kind, SourceArtifactKind::text);
    // The "elsewhere" part of the path is dropped, since a file outside the meeting folder has no
    // path relative to it.
    EXPECT_EQ(summary.relativePath, QStringLiteral("Summary.md"));
    // This file was never written either; as text it reports the empty file in the text reader's
    // words, not in those of the captions.
    EXPECT_EQ(summary.parseError, QStringLiteral("This source file is empty."));

    EXPECT_TRUE(SourceArtifactParser().snapshotArtifacts(recordingIn(folder, {}), snapshotTime).isEmpty());
}
