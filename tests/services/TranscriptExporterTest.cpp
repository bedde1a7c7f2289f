/*
 * Exports transcripts as HTML, Markdown and plain text and compares the results with files kept on
 * disk or with strings written out in the test. A test builds an archive in a temporary folder,
 * fills in a transcript and sends it through the archive's exporter, either to a file that is read
 * back or straight to a string. The archive's store also holds the people that speakers are linked
 * to, so a linked person must be created there before the export. Tests share no archive, and the
 * file-level constants are fixed, so their order does not matter.
 */
#include "services/TranscriptExporter.h"

#include "TranscriptBuilders.h"
#include "models/UuidText.h"
#include "platform/FileContents.h"
#include "platform/TemporaryFolder.h"
#include "services/PersonStore.h"
#include "services/TranscriptRendering.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QUORVANE_TEST_DATA must be defined as a string literal by the build, since it is joined to
// "/exports" at compile time.
const QString expectedFolder = QStringLiteral(QUORVANE_TEST_DATA "/exports");
// A fixed moment in UTC, so that nothing derived from it changes with the day or the time zone of
// the machine.
const QDateTime created(QDate(2025, 4, 1), QTime(9, 0), Qt::UTC);

// The id must be well-formed UUID text, because its parsed value is taken without a check.
// createdMinute counts from the fixed moment above: 4 gives 09:04 UTC. It is separate from
// seconds, the bookmark's place in the recording.
ReviewBookmark bookmark(const char *id, double seconds, const QString &label, const QString &note, int createdMinute)
{
    return ReviewBookmark{uuidFromText(QString::fromLatin1(id)).value(), seconds, label, note,
                          created.addSecs(60 * createdMinute)};
}

// A store in a folder of its own, removed with the struct. Whatever uses the store or a path in
// the folder must be done before the struct goes out of scope.
struct ExportArchive {
    QTemporaryDir folder;
    // Declared after folder because members are initialized in order of declaration, and the store
    // needs the folder's path.
    TranscriptStore store{folder.path()};

    // Goes through a real file, so the written bytes are what is compared, not only the string the
    // exporter renders. A failed write is reported here but does not stop the test; the caller
    // then compares whatever could be read.
    QByteArray exported(const TranscriptDocument &transcript, TranscriptExportFormat format) const
    {
        // The name depends on the format alone, so a second export in the same format replaces the
        // first. Callers get the bytes, not the path, and are not affected.
        const QString path = folder.filePath(QStringLiteral("export.") + fileExtension(format));
        const VoidResult written = store.exporter().exportFile(transcript, format, path);
        EXPECT_TRUE(written) << written.error().message.toStdString();
        // An unreadable file gives an empty array, which differs from the fallback text of
        // expected(), so two missing files cannot pass as equal.
        return readFileContents(path).value_or(QByteArray());
    }

    // A meeting with leading text, a section, an untimed split, one speaker linked to a person, one to a
    // person who is gone, bookmarks stored out of order, and markup, quotes and ampersands everywhere.
    TranscriptDocument meeting()
    {
        // The person has to exist in this archive's own store, for the id linked below to lead to
        // a name. The angle brackets in the name put it through the escaping as well.
        const Person dana = store.personStore()->create(QStringLiteral("Dana <Lead>"), std::nullopt, created).value();
        TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/R&D <team>"),
                                                     QStringLiteral("Q3 <Plan> & \"Budget\" 'draft'"));
        // The language was detected rather than chosen, so the page takes its language from the
        // stored "de".
        transcript.transcriptionMetadata =
            TranscriptMetadata{TranscriptionLanguage::autoDetect, QStringLiteral("de"), QStringLiteral("transcribe"),
                               WhisperModel::multilingualQuality};
        // Speaker 1 is linked to the person just created, Speaker 3 to a random id that no person
        // has, and Speaker 2 to nobody, which covers the three states a speaker can be in.
        transcript.speakerPersonIDs = {{QStringLiteral("Speaker 1"), dana.id},
                                       {QStringLiteral("Speaker 3"), QUuid::createUuid()}};
        // Speaker 1 heads both a timed turn and an untimed split, so the link to a person is met
        // in both kinds of heading. The text before the first heading belongs to no speaker.
        transcript.body = QStringLiteral("Opening remarks & \"hellos\" before anyone speaks.\n\n"
                                         "[00:05] Speaker 1\n"
                                         "Welcome to the <script>alert('x')</script> review.\n"
                                         "We use C# code & more.\n\n"
                                         "## Agenda & <Goals>\n"
                                         "Budget first, then hiring.\n\n"
                                         "[01:10] Speaker 2\n"
                                         "Numbers look \"fine\".\n\n"
                                         "## [Untimed split] Speaker 1\n"
                                         "One more thing.\n\n"
                                         "[02:00] Speaker 3\n"
                                         "Thanks.\n");
        // The times are stored as 3725, 80, 6.4 and 75.9 seconds, and the creation minutes as 4,
        // 3, 1 and 2. Sorted by either, the order is 6.4, 75.9, 80, 3725. The fractions show how
        // part of a second is treated, and the last bookmark has no label and a note of blanks
        // only.
        transcript.reviewBookmarks = {
            bookmark("44444444-4444-4444-8444-444444444444", 3725, QStringLiteral("Wrap-up"), QString(), 4),
            bookmark("33333333-3333-4333-8333-333333333333", 80, QStringLiteral(" Next*steps\\ "),
                     QStringLiteral("line1\nline2"), 3),
            bookmark("11111111-1111-4111-8111-111111111111", 6.4, QStringLiteral("Intro_1 <b>"),
                     QStringLiteral("see [slides] & \"notes\""), 1),
            bookmark("22222222-2222-4222-8222-222222222222", 75.9, QString(), QStringLiteral("   "), 2),
        };
        return transcript;
    }
};

// Reads a file from the exports folder. If it cannot be read, the comparison fails with a text
// that says so, instead of matching an empty export.
QByteArray expected(const QString &name)
{
    return readFileContents(expectedFolder + QLatin1Char('/') + name).value_or(QByteArray("missing expected file"));
}

} // namespace

// Puts one rich transcript through the three formats and compares whole files, so a change in
// spacing or escaping shows up even where no narrower test looks. An intended change of output
// needs the matching file in the exports folder edited too.
TEST(TranscriptExporter, EachFormatMatchesItsHandWrittenFile)
{
    ExportArchive archive;
    // Built once for the three formats: another call to meeting() would create a second person in
    // the store and a new random id for Speaker 3.
    const TranscriptDocument transcript = archive.meeting();
    EXPECT_EQ(QString::fromUtf8(archive.exported(transcript, TranscriptExportFormat::html)),
              QString::fromUtf8(expected(QStringLiteral("transcript.html"))));
    EXPECT_EQ(QString::fromUtf8(archive.exported(transcript, TranscriptExportFormat::markdown)),
              QString::fromUtf8(expected(QStringLiteral("transcript.md"))));
    EXPECT_EQ(QString::fromUtf8(archive.exported(transcript, TranscriptExportFormat::text)),
              QString::fromUtf8(expected(QStringLiteral("transcript.txt"))));
}

// Checks that a large page loses, repeats or reorders nothing on its way to the file, by looking
// for the separately rendered sections as one unbroken piece of it.
TEST(TranscriptExporter, ALongPageIsWrittenWholeAcrossTheRunsItIsWrittenIn)
{
    ExportArchive archive;
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/a"), QStringLiteral("A"));
    QStringList turns;
    for (int turn = 0; turn < 3000; ++turn)
        turns.append(QStringLiteral("[%1:%2] Ana\nPoint %3 & more").arg(turn / 60).arg(turn % 60, 2, 10, QLatin1Char('0')).arg(turn));
    // Blank lines part the turns. Turn 61 reads "[1:01] Ana" and the last, 2999, reads "[49:59]
    // Ana"; the seconds are padded to two digits, the minutes are not.
    transcript.body = turns.join(QStringLiteral("\n\n"));
    const QString page = QString::fromUtf8(archive.exported(transcript, TranscriptExportFormat::html));
    const QString sections = archive.store.exporter().htmlReviewContent(transcript).body;
    // Guards the test itself: with 262144 bytes or fewer the page would be too short to show what
    // is meant. Spread over 3000 turns, that takes about 88 bytes a section.
    ASSERT_GT(sections.toUtf8().size(), 4 * 65536);
    EXPECT_TRUE(page.contains(QStringLiteral("<div class=\"path\">/meetings/a</div>\n") + sections + QStringLiteral("\n")));
    // A list of bookmarks opens with the same "<section " and would make this 3001, so the
    // transcript must have none.
    EXPECT_EQ(page.count(QStringLiteral("<section ")), 3000);
    EXPECT_TRUE(page.endsWith(QStringLiteral("</body>\n</html>")));
}

// Reads the page's opening html tag for different stored languages. A value that is no language
// tag must leave the attribute out, since it would otherwise stand inside a quoted attribute,
// where a quote mark could end it.
TEST(TranscriptExporter, PageLanguageIsTheStoredTagOrNoneAtAll)
{
    ExportArchive archive;
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/a"), QStringLiteral("A"));
    // Changes the one shared transcript, so a call replaces the metadata of the call before it.
    const auto languageLine = [&](const std::optional<TranscriptMetadata> &metadata) {
        transcript.transcriptionMetadata = metadata;
        // The second line of the page holds the html tag. A page with fewer lines gives an empty
        // array here, so the comparison fails without reading out of range.
        return archive.exported(transcript, TranscriptExportFormat::html).split('\n').value(1);
    };
    // Metadata as it stands after automatic detection, where the detected text, not the chosen
    // setting, decides the tag.
    const auto detected = [](const char *language) {
        return TranscriptMetadata{TranscriptionLanguage::autoDetect, QString::fromUtf8(language),
                                  QStringLiteral("transcribe"), WhisperModel::multilingualQuality};
    };
    // Without metadata the page is marked as English, whereas metadata with an unusable language
    // gives no attribute at all.
    EXPECT_EQ(languageLine(std::nullopt), "<html lang=\"en\">");
    // A language chosen by the user needs no detected one: the tag comes from the choice itself.
    EXPECT_EQ(languageLine(TranscriptMetadata{TranscriptionLanguage::chinese, std::nullopt,
                                              QStringLiteral("transcribe"), WhisperModel::multilingualQuality}),
              "<html lang=\"zh\">");
    // Underscores become dashes first, and the result is then judged: "zh_CN" passes as "zh-CN",
    // while "en__US" fails because "en--US" has an empty part. "toolonglanguage" fails because a
    // part of a tag has at most eight characters.
    const std::pair<const char *, const char *> languages[] = {
        {"de", "<html lang=\"de\">"},
        {"zh-Hans", "<html lang=\"zh-Hans\">"},
        {"zh_CN", "<html lang=\"zh-CN\">"},
        {"sr_Latn_RS", "<html lang=\"sr-Latn-RS\">"},
        // Empty, or no tag even with its underscores read as dashes: no language rather than a wrong one.
        {"", "<html>"},
        {"en\" onload=\"alert(1)", "<html>"},
        {"de<script>", "<html>"},
        {"fr ca", "<html>"},
        {"d\u00e9", "<html>"},
        {"_", "<html>"},
        {"en__US", "<html>"},
        {"123", "<html>"},
        {"toolonglanguage", "<html>"},
    };
    for (const auto &[stored, line] : languages)
        EXPECT_EQ(languageLine(detected(stored)), line) << stored;
}

// Plain text drops the "##" of headings and leaves other hashes, line endings and inner spacing as
// they were.
TEST(TranscriptExporter, TextLosesOnlyTheMarksOfItsHeadings)
{
    ExportArchive archive;
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/a"), QStringLiteral("A"));
    // "## Agenda" ends in a carriage return and line feed, which must survive. "# 1 priority" and
    // " #2" look like headings but are not the body format's own, which start with two hashes.
    transcript.body = QStringLiteral("## [Untimed split] Alice\n\n## Agenda\r\n[00:05] Bob\nC# code, ## kept, "
                                     "# kept\n# 1 priority\n #2\n\n## # Nested\n\n## [00:10] Cy\n\n## ## Deep");
    // Usually the blank after "##" goes too, but "## [00:10] Cy" and "## ## Deep" keep it. Without
    // it the first would start like a timed turn and the second like a heading, which neither was.
    // The final line break is added by the export.
    EXPECT_EQ(archive.exported(transcript, TranscriptExportFormat::text),
              "[Untimed split] Alice\n\nAgenda\r\n[00:05] Bob\nC# code, ## kept, # kept\n# 1 priority\n #2\n\n"
              "# Nested\n\n [00:10] Cy\n\n ## Deep\n");
}

TEST(TranscriptExporter, MarkdownShowsTextAsWrittenNotAsMarkup)
{
    // A viewer renders the Markdown: what a caption or a person wrote must show as text, never as HTML,
    // emphasis, a list or a heading; the body format's own headings stay, a turn's heading on a line of its own
    // (run into the text below, a viewer would make one paragraph of both), and the file ends its last line.
    const struct {
        // Printed when a comparison fails, to tell which case it was.
        const char *name;
        const char *body;
        // The exact output. A mark is escaped only where it would count: "1. first" becomes "1\.
        // first" at the start of a line, while "3 items" stays. In "===" one backslash is enough,
        // as the line then no longer underlines a heading.
        const char *markdown;
    } cases[] = {
        {"raw HTML", "[00:05] Ana\n<script>alert(1)</script> <img src=x onerror=alert(1)>",
         "[00:05] Ana\n\n\\<script\\>alert(1)\\</script\\> \\<img src=x onerror=alert(1)\\>\n"},
        {"dialogue dashes", "[00:06] Bo\n- Who?\n- Me.\n  + plus", "[00:06] Bo\n\n\\- Who?\n\\- Me.\n  \\+ plus\n"},
        {"emphasis and code", "[00:07] Cy\nradius ** 2, _em_, `code`, ~~gone~~, back\\slash",
         "[00:07] Cy\n\nradius \\*\\* 2, \\_em\\_, \\`code\\`, \\~\\~gone\\~\\~, back\\\\slash\n"},
        {"block marks at line starts", "Notes\n1. first\n2) second\n> quoted\n# no heading\n===\n3 items",
         "Notes\n1\\. first\n2\\) second\n\\> quoted\n\\# no heading\n\\===\n3 items\n"},
        {"links and references", "[00:08] Di\n[link](https://example.com) &copy; &amp;",
         "[00:08] Di\n\n\\[link\\](https://example.com) \\&copy; \\&amp;\n"},
        // Four columns of indentation would make code, where the backslashes show; pipes would make a table.
        {"indentation", "[00:10] Ed\nIntro\n\n    four spaces\n\n\ttab, - no list\n  two\n      deeper\n    \nend",
         "[00:10] Ed\n\nIntro\n\n\u00A0\u00A0\u00A0\u00A0four spaces\n\n\u00A0\u00A0\u00A0\u00A0tab, - no list\n  two\n"
         "\u00A0\u00A0\u00A0\u00A0\u00A0\u00A0deeper\n    \nend\n"},
        {"tables", "[00:11] Fay\n| a | b |\n|---|:-:|\nc | d\n--- | ---\none column\n:-",
         "[00:11] Fay\n\n\\| a \\| b \\|\n\\|---\\|:-:\\|\nc \\| d\n\\--- \\| ---\none column\n\\:-\n"},
        {"speakers and titles", "[00:09] *Dana* <Lead>\nHi\n\n## Q&A <b>\n\n## [Untimed split] _Bo_\n\nok",
         "[00:09] \\*Dana\\* \\<Lead\\>\n\nHi\n\n## Q\\&A \\<b\\>\n\n\n\n## [Untimed split] \\_Bo\\_\n\nok\n"},
        // A viewer drops a zero-width no-break space that opens the file or a line of a paragraph, and the
        // indentation after it would then make code.
        {"zero-width no-break spaces", "  \xEF\xBB\xBF      <b>;\nnext\n\xEF\xBB\xBF    line",
         "&#xFEFF;      \\<b\\>;\nnext\n&#xFEFF;    line\n"},
        // A heading would take a final run of "#" after a blank for its closing marks.
        {"titles ending in hashes", "## Issue ##\n\n## C#\n\n## [Untimed split] Bo #\n\nok\n\n[00:12] Cy #\nx",
         "## Issue \\##\n\n\n\n## C#\n\n\n\n## [Untimed split] Bo \\#\n\nok\n\n[00:12] Cy #\n\nx\n"},
    };
    ExportArchive archive;
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/a"), QStringLiteral("A"));
    for (const auto &testCase : cases) {
        transcript.body = QString::fromUtf8(testCase.body);
        // The rendered string and the exported file are checked separately, so a fault in writing
        // or encoding can be told from one in the escaping.
        EXPECT_EQ(archive.store.exporter().markdown(transcript), QString::fromUtf8(testCase.markdown)) << testCase.name;
        EXPECT_EQ(archive.exported(transcript, TranscriptExportFormat::markdown), QByteArray(testCase.markdown))
            << testCase.name;
    }
}

// Covers the exception to escaping: inside an address a backslash would change where the link
// leads. Marks right after it are written as entities, such as "&ast;" for "*", and text that must
// not link has its first letter written as "&#119;", which shows as "w".
TEST(TranscriptExporter, MarkdownKeepsWebAddressesAsWrittenAndLinkingWhereTheyPointed)
{
    // A viewer links an address wherever it stands, and takes a backslash in it for part of it: an address is
    // written as it is, and only what follows it is marked so that the link ends where the address does.
    const struct {
        const char *name;
        const char *body;
        const char *markdown;
    } cases[] = {
        {"in a sentence", "[00:05] Ana\nsee www.example.org/some_page today",
         "[00:05] Ana\n\nsee www.example.org/some_page today\n"},
        {"schemes", "https://example.com/a_b*c?q=[1] and FTP://files.example.org/x~y|z",
         "https://example.com/a_b*c?q=[1] and FTP://files.example.org/x~y|z\n"},
        {"punctuation after it", "(see *www.example.org/x_y*). Or https://example.com/a_b_.",
         "(see \\*www.example.org/x_y&ast;). Or https://example.com/a_b&lowbar;.\n"},
        // A viewer links no address right after a "<" that it shows.
        {"in angle brackets", "<https://example.com/a_b> <www.example.org>",
         "\\<https://example.com/a_b&gt; \\<www.example.org\\>\n"},
        {"a heart after it", "www.example.org/a_b<3 you", "www.example.org/a_b<3 you\n"},
        // Markup right after an address cannot be kept out of its link: the address shows as text.
        {"a tag after it", "www.example.org/a_b<b>x</b>", "&#119;ww.example.org/a\\_b\\<b\\>x\\</b\\>\n"},
        // Escaped, what is no address could read as one, and link with the escapes in it.
        {"no address", "http:// and www. and www.a_b.c/d_e and xhttps://example.com/a_b and www.example_page",
         "http:// and www. and &#119;ww.a\\_b.c/d\\_e and xhttps://example.com/a\\_b and &#119;ww.example\\_page\n"},
        {"mail", "ana_lopez@example.org", "ana\\_lopez@example.org\n"},
        {"speaker", "[00:06] www.example.org/a_b\nHi", "[00:06] www.example.org/a_b\n\nHi\n"},
    };
    ExportArchive archive;
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/a"), QStringLiteral("A"));
    // Only the body changes from case to case; the transcript has no bookmarks until after the
    // loop, so nothing follows the body in the expected text.
    for (const auto &testCase : cases) {
        transcript.body = QString::fromUtf8(testCase.body);
        EXPECT_EQ(archive.store.exporter().markdown(transcript), QString::fromUtf8(testCase.markdown)) << testCase.name;
    }
    // In a bookmark's label the address runs on into the marks that close the label, which end its link.
    transcript.body = QStringLiteral("[00:05] A\nHi");
    // The label ends in a full stop, directly before the closing asterisks, and the note ends in
    // an address that meets the end of the line.
    transcript.reviewBookmarks = {bookmark("11111111-1111-4111-8111-111111111111", 5, QStringLiteral("www.example.org/a_b."),
                                           QStringLiteral("see https://example.com/x_y"), 0)};
    EXPECT_TRUE(archive.store.exporter().markdown(transcript).endsWith(
        QStringLiteral("- [0:05] **www.example.org/a_b.** \u2014 see https://example.com/x_y\n")));
}

// The heading must hold the time element and nothing after it, with no empty name or stray
// separator. Section ids count from 0.
TEST(TranscriptExporter, ATimedTurnWithoutSpeakerIsHeadedByItsTimeAlone)
{
    ExportArchive archive;
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/a"), QStringLiteral("A"));
    transcript.body = QStringLiteral("[00:05]\nNobody named");
    EXPECT_EQ(archive.store.exporter().htmlReviewContent(transcript).body,
              QStringLiteral("  <section class=\"transcript-block\" id=\"transcript-block-0\">\n"
                             "    <h2><time>00:05</time></h2>\n"
                             "    <p>Nobody named</p>\n"
                             "  </section>"));
}

// Blank lines around the body are trimmed, so exactly one blank line stands before the bookmark
// heading.
TEST(TranscriptExporter, MarkdownWithBookmarksListsThemAfterTheBody)
{
    ExportArchive archive;
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/a"), QStringLiteral("A"));
    // The blank lines before the turn, the space after "Hi." and the carriage return at the end
    // must all go. With neither label nor note, the bookmark is reduced to its time, "[0:05]",
    // without a dash or empty bold marks.
    transcript.body = QStringLiteral("\n \n[00:05] A\nHi. \r\n\n");
    transcript.reviewBookmarks = {bookmark("11111111-1111-4111-8111-111111111111", 5, QString(), QString(), 0)};
    EXPECT_EQ(archive.store.exporter().markdown(transcript), QStringLiteral("[00:05] A\n\nHi.\n\n## Review bookmarks\n\n- [0:05]\n"));
}

// A bookmark links to a timed turn, and this body has only a titled section. The list item must
// then hold plain time text, and the section must carry no marker.
TEST(TranscriptExporter, BookmarksWithoutTimedTurnsAreListedWithoutLinksOrMarkers)
{
    ExportArchive archive;
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/a"), QStringLiteral("A"));
    transcript.body = QStringLiteral("## Notes\nNo times here.");
    transcript.origin = TranscriptDocument::Origin::sample;
    // 3600 seconds is the first value that needs an hours part, shown as 1:00:00.
    transcript.reviewBookmarks = {bookmark("11111111-1111-4111-8111-111111111111", 3600, QString(), QString(), 0)};

    const HTMLReviewContent content = archive.store.exporter().htmlReviewContent(transcript);
    EXPECT_EQ(content.body, QStringLiteral("  <section class=\"transcript-block\" id=\"transcript-block-0\">\n"
                                           "    <h2>Notes</h2>\n"
                                           "    <p>No times here.</p>\n"
                                           "  </section>"));
    EXPECT_EQ(content.bookmarks,
              QStringLiteral("  <section class=\"bookmarks\" aria-labelledby=\"review-bookmarks-heading\">\n"
                             "    <h2 id=\"review-bookmarks-heading\">Review bookmarks</h2>\n"
                             "    <ul>\n"
                             "    <li id=\"review-bookmark-11111111-1111-4111-8111-111111111111\"><time>1:00:00</time></li>\n"
                             "    </ul>\n"
                             "  </section>"));
    // The sample origin replaces the recording's folder in the page's path line, so "/meetings/a"
    // is not shown there.
    EXPECT_TRUE(archive.exported(transcript, TranscriptExportFormat::html)
                    .contains("<div class=\"path\">Included Quorvane sample</div>"));
}

// Two exports of the same transcript must not share a folder, or the second would overwrite a file
// that may still be in use.
TEST(TranscriptExporter, TemporaryExportsGoToAFreshPrivateFolderNamedAfterTheTitle)
{
    ExportArchive archive;
    const QString temporary = privateTemporaryFolder().value();
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/a"), QStringLiteral("Team: Q3/Q4 review"));

    const QString first = archive.store.exporter().temporaryExportURL(transcript, TranscriptExportFormat::markdown).value();
    const QString second = archive.store.exporter().temporaryExportURL(transcript, TranscriptExportFormat::markdown).value();
    // A slash would split the name into folders, so it becomes a dash, as the colon does; the
    // blanks stay.
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Team- Q3-Q4 review.md"));
    // The file lies exactly two levels below the private folder: a fresh folder first, then the
    // file.
    EXPECT_EQ(QFileInfo(QFileInfo(first).absolutePath()).absolutePath(), temporary);
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    EXPECT_EQ(readFileContents(first).value(), archive.store.exporter().markdown(transcript).toUtf8());

    const std::pair<const char *, const char *> names[] = {{"", "Untitled"}, {".hidden", "_.hidden"}};
    for (const auto &[title, name] : names) {
        transcript.title = QString::fromLatin1(title);
        for (const TranscriptExportFormat format : allTranscriptExportFormats) {
            const QString path = archive.store.exporter().temporaryExportURL(transcript, format).value();
            EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(name) + QLatin1Char('.') + fileExtension(format));
            // The temporary file must match a normal export byte for byte, so both ways of
            // exporting stay in step.
            EXPECT_EQ(readFileContents(path).value(), archive.exported(transcript, format));
        }
    }
}

// Covers both ends of a write: a longer file already at the path, and a path where no file can be
// created.
TEST(TranscriptExporter, AWriteReplacesTheFileWholeOrFailsWithTheFileSystemsError)
{
    ExportArchive archive;
    const TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/a"), QStringLiteral("A"));
    const QString path = archive.folder.filePath(QStringLiteral("out.txt"));
    // 10000 bytes of old content: if the export wrote over them without replacing the file, the
    // remaining x's would follow the transcript and the comparison would fail.
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(10000, 'x')));
    ASSERT_TRUE(archive.store.exporter().exportText(transcript, path));
    // Makes sure the line break expected below comes from the export and not from the body itself.
    ASSERT_FALSE(transcript.body.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(readFileContents(path).value(), transcript.body.toUtf8() + '\n') << "the last line ended";

    // out.txt is a regular file by now, so nothing can be created beneath it. The failure must
    // come back as a result of the file system kind.
    const VoidResult blocked = archive.store.exporter().exportText(transcript, path + QStringLiteral("/inside.txt"));
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().kind, Error::Kind::FileSystem);
}
