/*
 * Checks that searching a transcript through parts scanned from its stored JSON gives the same
 * hits as searching the fully decoded document. A table of cases is turned into documents, written
 * to disk and read back. The stored text is then scanned twice, once from the transcript file and
 * once from the index file. Each result goes through the same search as the decoded document, so
 * no expected hits are written by hand. A second test covers the other outcome, where the scan
 * returns nothing and the caller has to decode.
 */
#include "services/TranscriptSearchParts.h"

#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptSearchIndex.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <simdjson.h>

namespace {

// Wraps the entries in a chat artifact whose other fields are fixed, so cases differ in their
// entries alone.
SourceArtifact chatFile(QList<SourceArtifactEntry> entries)
{
    SourceArtifact chat;
    chat.id = SourceArtifact::identifier(QStringLiteral("chat.txt"), SourceArtifactKind::chat);
    chat.kind = SourceArtifactKind::chat;
    chat.originalFileName = QStringLiteral("chat.txt");
    chat.originalPath = QStringLiteral("/meetings/Plan/chat.txt");
    // The case that queries "notes/" looks for this path, which is in the stored artifact but in
    // none of the entries' text.
    chat.relativePath = QStringLiteral("notes/chat.txt");
    chat.snapshotAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    chat.entries = std::move(entries);
    return chat;
}

// Author and timestamp are left unset unless given, so a case chooses which fields its query can
// run across: "0:05 bob budget" needs all three.
SourceArtifactEntry message(QString text, std::optional<QString> author = std::nullopt,
                            std::optional<QString> timestamp = std::nullopt)
{
    // Every entry has the same id, even where a case has two, so entries differ by their content
    // alone.
    return SourceArtifactEntry{.id = QStringLiteral("1"), .timestamp = std::move(timestamp), .author = std::move(author),
                               .text = std::move(text)};
}

// What a byte scan of the stored text could get wrong, each compared with the hits of the decoded document.
struct ScanCase {
    // Goes into the failure trace, as all cases run inside one test.
    const char *name;
    // The decoded text; writing the file adds the JSON escapes the scan has to read through.
    QString body;
    // Already normalised, as the search hands it on.
    QString query;
    // Left empty, the document gets no chat artifact from the case.
    QList<SourceArtifactEntry> chat = {};
    // The default matches the query "plan", which gives the title-only case its word.
    QString title = QStringLiteral("Plan");
    // Replaced in the file's JSON text by the second, as another writer may escape what ours writes plainly.
    std::pair<QByteArray, QByteArray> rewrite = {};
};

// Built on first use and then shared by reference.
const QList<ScanCase> &scanCases()
{
    // Near misses come in pairs. A backslash followed by n is stored as two backslashes and an n,
    // while a real line break is stored as one backslash and an n, so a scan that looks only at
    // the last two bytes would take the first for the second. The long bodies put the text far in:
    // 800 empty turns of 19 characters place "budget" 15200 characters from the start.
    static const QList<ScanCase> cases{
        {"an escaped quote before the word", QStringLiteral("x\nShe said \"budget\" twice"), QStringLiteral("\"budget")},
        {"an escaped backslash before an n", QStringLiteral("C:\\new\\budget"), QStringLiteral("\\new")},
        {"an escaped backslash is no line break", QStringLiteral("first \\nbudget"), QStringLiteral("first \\nbudget")},
        {"a line break splits the word", QStringLiteral("bud\nget ok"), QStringLiteral("budget")},
        {"the word after a line break", QStringLiteral("bud\nget ok"), QStringLiteral("get ok")},
        {"carriage returns and form feeds end lines", QStringLiteral("alpha\r\nbeta\fbudget\u2028gamma\u0085delta"),
         QStringLiteral("budget")},
        {"a tab inside the line", QStringLiteral("a\nbudget\tplan"), QStringLiteral("budget\tplan")},
        {"capitals lowered", QStringLiteral("intro\nThe BUDGET Review"), QStringLiteral("budget review")},
        {"an accented letter", QStringLiteral("intro\nCaf\u00e9 Budget"), QStringLiteral("caf\u00e9 b")},
        {"no accent folding", QStringLiteral("intro\nCaf\u00e9 Budget"), QStringLiteral("cafe")},
        {"a combining accent composes", QStringLiteral("intro\ncafe\u0301 budget"), QStringLiteral("caf\u00e9")},
        {"a composed letter is not its base", QStringLiteral("intro\ncafe\u0301 budget"), QStringLiteral("cafe")},
        {"a capital accented letter", QStringLiteral("\u00c9T\u00c9 budget"), QStringLiteral("\u00e9t\u00e9")},
        {"the Kelvin sign lowers to k", QStringLiteral("intro\n5 \u212Aelvin"), QStringLiteral("kelvin")},
        {"a surrogate pair", QStringLiteral("intro\nWe \U0001F600 the budget"), QStringLiteral("\U0001F600 the")},
        {"a word split by an escape", QStringLiteral("intro\nthe budget"), QStringLiteral("budget"), {}, QStringLiteral("Plan"),
         {"the budget", "the bud\\u0067et"}},
        {"an escaped slash", QStringLiteral("intro\nQ1/budget"), QStringLiteral("q1/budget"), {}, QStringLiteral("Plan"),
         {"Q1/budget", "Q1\\/budget"}},
        {"only in the title", QStringLiteral("nothing here"), QStringLiteral("plan")},
        {"nowhere", QStringLiteral("nothing here"), QStringLiteral("budget")},
        {"a speaker label and a key are not text", QStringLiteral("[00:00] Speaker 1\nhello"), QStringLiteral("speaker 9")},
        {"a chat entry's author and text together",
         QStringLiteral("body"),
         QStringLiteral("bob budget"),
         {message(QStringLiteral("no"), QStringLiteral("Ann")), message(QStringLiteral("Budget is up"), QStringLiteral("Bob"))}},
        {"a chat entry's time, author and text", QStringLiteral("body"), QStringLiteral("0:05 bob budget"),
         {message(QStringLiteral("Budget"), QStringLiteral("Bob"), QStringLiteral("0:05"))}},
        {"an accented entry before a plain one", QStringLiteral("body"), QStringLiteral("budget"),
         {message(QStringLiteral("Caf\u00e9 budget")), message(QStringLiteral("budget again"))}},
        {"an accented entry that does not hold it", QStringLiteral("body"), QStringLiteral("budget"),
         {message(QStringLiteral("Caf\u00e9 plans")), message(QStringLiteral("budget again"))}},
        {"only in the chat file's path", QStringLiteral("body"), QStringLiteral("notes/"),
         {message(QStringLiteral("hello"))}},
        {"a chat entry with an escaped quote", QStringLiteral("body"), QStringLiteral("\"budget\""),
         {message(QStringLiteral("the \"budget\" file"))}},
        // What the first block with text is, which a search by person alone shows.
        {"a first turn without text", QStringLiteral("[00:00] Speaker 1\n\n[00:05] Speaker 2\n  The budget  \nnext\n## Notes\nmore"),
         QStringLiteral("budget")},
        {"leading text before the first turn", QStringLiteral("Intro budget\n\n[00:00] Speaker 1\nhello"), QStringLiteral("budget")},
        {"a heading kept as text by its blank", QStringLiteral("[00:00] Speaker 1\nfirst\n\n [00:05] Speaker 2\nbudget"),
         QStringLiteral("budget")},
        {"no block with text", QStringLiteral("[00:00] Speaker 1\n\n## Section\n"), QStringLiteral("plan")},
        {"a first turn longer than a piece read at once",
         QStringLiteral("[00:00] Speaker 1\n") + QStringLiteral("budget line\\n \u00e9\n").repeated(600)
             + QStringLiteral("[10:00] Speaker 2\nlater"),
         QStringLiteral("later")},
        {"the first text after many empty turns", QStringLiteral("[00:00] Speaker 1\n\n").repeated(800) + QStringLiteral("budget"),
         QStringLiteral("budget")},
    };
    return cases;
}

// Builds the document in memory only; the test writes it and compares against what it reads back.
TranscriptDocument documentOf(const ScanCase &scanCase)
{
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/Plan"), scanCase.title);
    transcript.body = scanCase.body;
    // Words in names that are no text of the transcript.
    transcript.speakerNames = {{QStringLiteral("Speaker 9"), QStringLiteral("budget")}};
    // The id is new on each call, which does no harm because both sides of a comparison come from
    // the same written text.
    transcript.speakerPersonIDs = {{QStringLiteral("Speaker 9"), QUuid::createUuid()}};
    if (!scanCase.chat.isEmpty())
        transcript.sourceArtifacts = {chatFile(scanCase.chat)};
    return transcript;
}

// simdjson may read up to SIMDJSON_PADDING bytes past the end of its input, so the buffer has to
// own that many more bytes. The length leaves them out, so they are not parsed as part of the
// document.
StoredTranscriptText padded(QByteArray json)
{
    // Taken before the append, since the size afterwards includes the padding.
    const qsizetype length = json.size();
    json.append(qsizetype(simdjson::SIMDJSON_PADDING), '\0');
    return StoredTranscriptText{.json = std::move(json), .length = length};
}

TEST(TranscriptSearchParts, GiveTheHitsOfTheDecodedDocumentFromTheTranscriptFileAndTheIndexFile)
{
    for (const ScanCase &scanCase : scanCases()) {
        SCOPED_TRACE(scanCase.name);
        // A new directory for each case, so no index file from an earlier case is found.
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("Quorvane/Transcripts/Recording-a.quorvane.json"));
        ASSERT_TRUE(writeTranscriptFile(path, documentOf(scanCase)));
        QByteArray fileText = readFileContents(path).value();
        if (!scanCase.rewrite.first.isEmpty()) {
            // Without this check, a rewrite that matched nothing would let the case pass on the
            // plainly written text.
            ASSERT_TRUE(fileText.contains(scanCase.rewrite.first));
            fileText.replace(scanCase.rewrite.first, scanCase.rewrite.second);
            // Written back before the index is opened, so the index, the decoder and the scan all
            // start from the rewritten text.
            ASSERT_TRUE(writeFileAtomically(path, fileText));
        }
        // Decoded from the file's text and not taken from memory, so the expected hits include
        // whatever writing and reading do to the document.
        const TranscriptDocument decoded = TranscriptDocument::fromJsonText(fileText).value();

        // The index holds the document in the index file it wrote, as the index has encoded it again; it finds
        // the document in its entry the first time and reads it alone the second.
        TranscriptSearchIndex index(root.filePath(QStringLiteral("Quorvane")));
        // Has to come before the held text is asked for, as this call gives the index its one
        // path.
        ASSERT_TRUE(index.transcripts([&] { return Result<QStringList>(QStringList{path}); }));
        const std::optional<StoredTranscriptText> inIndex = index.heldTranscriptText(path);
        ASSERT_TRUE(inIndex);
        EXPECT_NE(inIndex->length, fileText.size()) << "the index's compact form, not the file's pretty one";
        EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("Quorvane/") + TranscriptSearchIndex::fileName)));
        const std::optional<StoredTranscriptText> inIndexAgain = index.heldTranscriptText(path);
        ASSERT_TRUE(inIndexAgain);
        EXPECT_EQ(inIndexAgain->json, inIndex->json);

        // The file's text needs padding added here; the index's text is passed on just as the
        // index returned it.
        const QList<std::pair<const char *, StoredTranscriptText>> forms{{"the transcript file", padded(fileText)},
                                                                         {"the index file", *inIndex}};
        // The case's query, and none as a search by person alone asks.
        for (const QString &query : {scanCase.query, QString()}) {
            // Computed once per query and compared with both stored forms.
            const QList<TranscriptSearchResult> expected = TranscriptSearch::searchResults(decoded, query, std::nullopt);
            for (const auto &[form, stored] : forms) {
                const std::optional<TranscriptDocument> parts = searchedTranscriptParts(stored, query);
                // An empty optional would mean the scan gave up, so this stops the test before the
                // result is dereferenced.
                ASSERT_TRUE(parts) << form << ": the scan follows the stored form of every case";
                EXPECT_EQ(TranscriptSearch::searchResults(*parts, query, std::nullopt), expected)
                    << form << ", query \"" << query.toStdString() << '"';
            }
        }
    }
}

TEST(TranscriptSearchParts, LeaveToTheDecoderWhatTheyDoNotFollow)
{
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/Plan"), QStringLiteral("Plan"));
    transcript.body = QStringLiteral("the budget\nand more");
    const QByteArray json = transcript.toJsonText(QJsonDocument::Compact);
    // The unaltered text is accepted, so each refusal below is due to its one alteration.
    ASSERT_TRUE(searchedTranscriptParts(padded(json), QStringLiteral("budget")));

    QByteArray twice = json;
    // Position 1 is just after the opening brace, so the text begins {"title":"Other", and the
    // real title follows as the second.
    twice.insert(1, "\"title\":\"Other\",");
    QByteArray nullTitle = json;
    // Relies on the compact form, which has no space after the colon. If nothing matched, the text
    // would stay acceptable and the refusal check would fail.
    nullTitle.replace("\"title\":\"Plan\"", "\"title\":null");
    QByteArray bodyTwice = json;
    bodyTwice.insert(1, "\"body\":\"other\",");
    const QList<std::pair<const char *, StoredTranscriptText>> refused{
        {"a member given twice", padded(twice)},
        {"the body given twice", padded(bodyTwice)},
        {"a title of null", padded(nullTitle)},
        {"text that is no JSON", padded("{\"body\":")},
    };
    for (const auto &[name, stored] : refused) {
        SCOPED_TRACE(name);
        // The empty query is refused as well, so a malformed document is not let through just
        // because there is no word to look for.
        for (const QString &query : {QStringLiteral("budget"), QString()})
            EXPECT_FALSE(searchedTranscriptParts(stored, query)) << '"' << query.toStdString() << '"';
    }
    // The body does hold these words across its line break, so the refusal comes from the query's
    // form and not from a missing match.
    EXPECT_FALSE(searchedTranscriptParts(padded(json), QStringLiteral("budget\nand")))
        << "a query across lines is searched in the decoded document";
}

} // namespace
