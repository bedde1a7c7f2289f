/*
 * Checks that a stored transcript document reads, writes and derives its speaker data consistently
 * by more than one route. JSON fixtures go through readDocument, which decodes the text with
 * fromJsonText and holds the result against the whole-tree reader and against the body joined from
 * pieces, so a test that uses it also checks that the readers agree. The writing tests hold the
 * piecewise writer to the bytes that QJsonDocument gives for the same document. The last tests
 * build documents or metadata in memory and check how speaker headings, linked people and the HTML
 * language are worked out.
 */
#include "models/JsonReader.h"
#include "models/JsonStringMember.h"
#include "models/TranscriptDocument.h"
#include "models/TranscriptJsonText.h"
#include "models/UuidText.h"
#include "platform/FileContents.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// These two match the createdAt and updatedAt strings in schema9 and documentJson, so a change to
// those strings has to be made here too.
const QDateTime created(QDate(2025, 3, 4), QTime(9, 15), Qt::UTC);
const QDateTime updated(QDate(2025, 3, 5), QTime(10, 30), Qt::UTC);

QUuid uuid(const char *text)
{
    // value() throws when the text is refused, so a mistyped id fails its test instead of becoming
    // a null id that might compare equal to another.
    return uuidFromText(QString::fromLatin1(text)).value();
}

// The document of a stored text as the whole-tree reader reads it.
Result<TranscriptDocument> readThroughTree(const QByteArray &json)
{
    const Result<QJsonObject> object = parseJsonObject(json);
    // A parse failure is handed on as it is, because callers compare whole Results and the error
    // is part of that comparison.
    if (!object)
        return std::unexpected(object.error());
    return TranscriptDocument::fromJson(*object);
}

// The document the text's pieces make together.
TranscriptDocument joinedPieces(const TranscriptJsonText &text)
{
    // Starts from the document without its body, so appending the pieces in the order they come
    // rebuilds the text. The loop ends on an optional without a value, not on an empty string, so
    // an empty piece would not cut the body short.
    TranscriptDocument document = text.withoutBody();
    const auto pieces = text.bodyPieces();
    for (std::optional<QString> piece = pieces(); piece; piece = pieces())
        document.body += *piece;
    return document;
}

// Documents are read from real files, as the transcript store reads them: the body decoded on its own, which
// must come to exactly what reading the whole tree gives, the same document or the same refusal.
Result<TranscriptDocument> readDocument(const QByteArray &json)
{
    // The folder is deleted with its contents when this object goes out of scope, so it has to
    // live until the file has been read.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Recording-1.quorvane.json"));
    // A fixture that cannot be written comes back as a file system error, which keeps it apart
    // from the Decoding errors that the refusal tests expect.
    if (!writeFileAtomically(path, json))
        return std::unexpected(Error::fileSystem(QStringLiteral("fixture not written")));
    // A failed file read turns into empty text here. For a readable fixture that shows up as a
    // mismatch in the comparison below instead of an exception.
    const Result<TranscriptDocument> read = TranscriptDocument::fromJsonText(readFileContents(path).value_or(QByteArray()));
    // The comparison covers both outcomes: two documents must be equal, and two refusals must
    // carry equal errors. It is an EXPECT because the ASSERT macros return without a value and so
    // cannot be used in a function that returns a Result.
    EXPECT_EQ(read, readThroughTree(json)) << json.constData();
    // The index reads the same text with its body left in pieces: the same document, or the same refusal.
    const Result<TranscriptJsonText> inPieces = TranscriptJsonText::read(json);
    // Compares whether both reads succeeded, not the errors they give. The documents themselves
    // are compared below, where both are known to exist.
    EXPECT_EQ(inPieces.has_value(), read.has_value()) << json.constData();
    if (inPieces && read) {
        EXPECT_EQ(joinedPieces(*inPieces), *read) << json.constData();
    }
    return read;
}

QJsonObject roundTrip(const TranscriptDocument &document)
{
    // Goes through real JSON text instead of returning toJson() directly, so the tests see what
    // survives writing and parsing. Text that did not parse would give an empty object, which then
    // fails the key checks.
    return QJsonDocument::fromJson(QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented)).object();
}

// The keys every stored document has, with `extra` members added in front.
QByteArray documentJson(const QByteArray &extra, const QByteArray &body = R"("[00:01] Speaker 1\nHello")")
{
    // `extra` goes in directly behind the opening brace, so it must be empty or end with a comma.
    // `body` is a raw JSON token that brings its own quotes, which lets a test pass null, 7, an
    // array or broken text. With an empty `extra` the result has just the five required keys and
    // no schemaVersion.
    return "{" + extra + R"("recordingFolderPath":"/meetings/Weekly","title":"Weekly",)"
           + R"("createdAt":"2025-03-04T09:15:00Z","updatedAt":"2025-03-05T10:30:00Z","body":)" + body + "}";
}

// The body's headings use the display names Alice and Bob, while the slots and person links are
// keyed by the labels Speaker 1 and Speaker 2, so reading has to map one to the other. The person
// id is in lower case and futureKey is a member the reader does not know; the writing test relies
// on both. In the raw string, \n stays a JSON escape of two characters.
const QByteArray schema9 = R"({
    "schemaVersion": 9,
    "recordingFolderPath": "/meetings/Weekly",
    "title": "Weekly",
    "createdAt": "2025-03-04T09:15:00Z",
    "updatedAt": "2025-03-05T10:30:00Z",
    "audioDurationSeconds": 754.25,
    "speakerNames": {"Speaker 1": "Alice", "Speaker 2": "Bob"},
    "speakerPersonIDs": {"Speaker 1": "6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"},
    "speakerPaletteSlots": {"Speaker 1": 4, "Speaker 2": 1},
    "transcriptionMetadata": {"requestedLanguage": "autoDetect", "detectedLanguage": "de",
                              "transcriptionTask": "transcribe", "model": "multilingualQuality"},
    "origin": "user",
    "sourceArtifacts": [{"id": "a1", "kind": "captions", "originalFileName": "call.vtt",
                         "originalPath": "/meetings/Weekly/call.vtt", "relativePath": "call.vtt",
                         "snapshotAt": "2025-03-04T09:16:00Z", "byteCount": 42,
                         "sha256": "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                         "parserVersion": 3, "entries": [{"id": "0", "timestamp": "00:01", "text": "Hi"}]}],
    "reviewMediaSources": [{"id": "audio:weekly.m4a", "originalPath": "/meetings/Weekly/weekly.m4a",
                            "relativePath": "weekly.m4a", "fileName": "weekly.m4a", "kind": "audio",
                            "context": "mixedAudio", "sourceCount": 1, "provenance": "recordedAtTranscription"}],
    "reviewBookmarks": [{"id": "0B3C5D7E-1111-4222-8333-944455566677", "timeSeconds": 61.5, "label": "Decision",
                         "note": "", "createdAt": "2025-03-05T10:00:00Z"}],
    "futureKey": true,
    "body": "[00:01] Alice\nHello\n\n[00:05] Bob\nHi"
})";

// Before review data and people: schema 7 files carry no person links, palette, media or bookmarks.
const QByteArray schema7 = R"({
    "schemaVersion": 7,
    "recordingFolderPath": "/meetings/Standup",
    "title": "Standup",
    "createdAt": "2024-11-02T08:00:00Z",
    "updatedAt": "2024-11-02T08:20:00Z",
    "audioDurationSeconds": 300,
    "speakerNames": {"Speaker 2": "Dana"},
    "transcriptionMetadata": {"requestedLanguage": "english", "transcriptionTask": "transcribe",
                              "model": "fastEnglish"},
    "origin": "user",
    "body": "[00:00] Speaker 1\nMorning\n\n[00:04] Dana\nHi"
})";

// Schema 8 adds palette slots and supporting files, promoted transcripts carry their provenance.
const QByteArray schema8 = R"({
    "schemaVersion": 8,
    "recordingFolderPath": "/meetings/Retro",
    "title": "Retro",
    "createdAt": "2025-01-10T15:00:00Z",
    "updatedAt": "2025-01-10T15:00:00Z",
    "speakerNames": {},
    "speakerPaletteSlots": {"Kim": 2},
    "importProvenance": {"sourceArtifactID": "b2", "sourceType": "srt", "originalFileName": "retro.srt",
                         "originalPath": "/meetings/Retro/retro.srt", "relativePath": "retro.srt",
                         "sourceSHA256": "aa", "importedAt": "2025-01-10T15:00:00Z",
                         "hasMediaTimestamps": true, "generatedByQuorvane": false},
    "origin": "user",
    "sourceArtifacts": [],
    "body": "[00:03] Kim\nWhat went well?"
})";

} // namespace

TEST(TranscriptDocument, ReadsACurrentFileCompletely)
{
    // value() throws if the document is refused, so the checks below run only on a document that
    // was read.
    const TranscriptDocument document = readDocument(schema9).value();
    EXPECT_EQ(document.schemaVersion, 9);
    EXPECT_EQ(document.recordingFolderPath, QStringLiteral("/meetings/Weekly"));
    EXPECT_EQ(document.createdAt, created);
    EXPECT_EQ(document.updatedAt, updated);
    // 754.25 has an exact binary form, so plain equality is enough and no tolerance is needed.
    EXPECT_EQ(document.audioDurationSeconds, 754.25);
    EXPECT_EQ(document.speakerNames.value(QStringLiteral("Speaker 2")), QStringLiteral("Bob"));
    // The fixture holds this id in lower case and the literal is in upper case. They compare equal
    // because both are parsed to a QUuid first.
    EXPECT_EQ(document.speakerPersonIDs.value(QStringLiteral("Speaker 1")), uuid("6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B"));
    EXPECT_EQ(document.speakerPaletteSlots,
              (QMap<QString, qint64>{{QStringLiteral("Speaker 1"), 4}, {QStringLiteral("Speaker 2"), 1}}));
    EXPECT_EQ(document.transcriptionMetadata,
              (TranscriptMetadata{TranscriptionLanguage::autoDetect, QStringLiteral("de"), QStringLiteral("transcribe"),
                                  WhisperModel::multilingualQuality}));
    EXPECT_EQ(document.importProvenance, std::nullopt);
    EXPECT_EQ(document.origin, TranscriptDocument::Origin::user);
    // The size checks are ASSERTs because first() on an empty list is undefined; a wrong count has
    // to end the test before the element is touched.
    ASSERT_EQ(document.sourceArtifacts.size(), 1);
    EXPECT_EQ(document.sourceArtifacts.first().originalFileName, QStringLiteral("call.vtt"));
    ASSERT_EQ(document.reviewMediaSources.size(), 1);
    EXPECT_EQ(document.reviewMediaSources.first().fileName, QStringLiteral("weekly.m4a"));
    ASSERT_EQ(document.reviewBookmarks.size(), 1);
    EXPECT_EQ(document.reviewBookmarks.first().label, QStringLiteral("Decision"));
    EXPECT_EQ(document.body, QStringLiteral("[00:01] Alice\nHello\n\n[00:05] Bob\nHi"));
}

TEST(TranscriptDocument, ReadsOlderSchemasWithoutRaisingThem)
{
    // This file stores no palette slots, so the ones checked below were given out on reading, in
    // the order the speakers appear in the body: Speaker 1 opens the first block and gets 0, Dana
    // opens the second and gets 1.
    const TranscriptDocument standup = readDocument(schema7).value();
    EXPECT_EQ(standup.schemaVersion, 7);
    // The file holds the integer 300, which must read as the same duration as a number with a
    // fraction would.
    EXPECT_EQ(standup.audioDurationSeconds, 300.0);
    EXPECT_EQ(standup.transcriptionMetadata->detectedLanguage, std::nullopt);
    EXPECT_TRUE(standup.speakerPersonIDs.isEmpty());
    EXPECT_TRUE(standup.reviewMediaSources.isEmpty());
    EXPECT_TRUE(standup.reviewBookmarks.isEmpty());
    // Dana is the display name of Speaker 2, so the slot goes to the label.
    EXPECT_EQ(standup.speakerPaletteSlots,
              (QMap<QString, qint64>{{QStringLiteral("Speaker 1"), 0}, {QStringLiteral("Speaker 2"), 1}}));

    const TranscriptDocument retro = readDocument(schema8).value();
    EXPECT_EQ(retro.schemaVersion, 8);
    EXPECT_EQ(retro.transcriptionMetadata, std::nullopt);
    ASSERT_TRUE(retro.importProvenance);
    EXPECT_EQ(retro.importProvenance->sourceType, TranscriptImportProvenance::SourceType::srt);
    EXPECT_TRUE(retro.importProvenance->hasMediaTimestamps);
    EXPECT_EQ(retro.importProvenance->importedAt, QDateTime(QDate(2025, 1, 10), QTime(15, 0), Qt::UTC));
    // speakerNames is empty here, so Kim is its own label. The stored slot 2 stays although 0 is
    // free, because Kim still has a heading in the body.
    EXPECT_EQ(retro.speakerPaletteSlots, (QMap<QString, qint64>{{QStringLiteral("Kim"), 2}}));
}

TEST(TranscriptDocument, FillsTheDefaultsOfAMinimalFile)
{
    // A missing schemaVersion and an explicit null must give the same result, version 0. The
    // second text ends in a comma because documentJson puts it right before the next member.
    for (const QByteArray &version : {QByteArray(), QByteArray(R"("schemaVersion":null,)")}) {
        const TranscriptDocument document = readDocument(documentJson(version)).value();
        EXPECT_EQ(document.schemaVersion, 0);
        EXPECT_EQ(document.audioDurationSeconds, std::nullopt);
        EXPECT_TRUE(document.speakerNames.isEmpty());
        EXPECT_TRUE(document.speakerPersonIDs.isEmpty());
        EXPECT_EQ(document.transcriptionMetadata, std::nullopt);
        EXPECT_EQ(document.importProvenance, std::nullopt);
        EXPECT_EQ(document.origin, TranscriptDocument::Origin::user);
        EXPECT_TRUE(document.sourceArtifacts.isEmpty());
        EXPECT_TRUE(document.reviewMediaSources.isEmpty());
        EXPECT_TRUE(document.reviewBookmarks.isEmpty());
        // The file stores no slots, but the default body has a Speaker 1 heading, so reading gives
        // that speaker slot 0.
        EXPECT_EQ(document.speakerPaletteSlots, (QMap<QString, qint64>{{QStringLiteral("Speaker 1"), 0}}));
        // Empty maps and lists are still written, while unset optional values leave no key. Of the
        // 16 keys that schema9 writes, this document lacks audioDurationSeconds,
        // transcriptionMetadata and futureKey, which leaves 13. A new key that is written
        // unconditionally changes this count.
        EXPECT_EQ(roundTrip(document).size(), 13);
    }
    // Null maps, lists and optional records read as their defaults too.
    const TranscriptDocument nulls =
        readDocument(documentJson(R"("speakerNames":null,"sourceArtifacts":null,"transcriptionMetadata":null,)"
                                  R"("origin":null,"audioDurationSeconds":null,)"))
            .value();
    EXPECT_TRUE(nulls.speakerNames.isEmpty());
    EXPECT_TRUE(nulls.sourceArtifacts.isEmpty());
    EXPECT_EQ(nulls.transcriptionMetadata, std::nullopt);
    EXPECT_EQ(nulls.origin, TranscriptDocument::Origin::user);
    EXPECT_EQ(nulls.audioDurationSeconds, std::nullopt);
}

TEST(TranscriptDocument, RefusesMissingRequiredKeysWrongTypesAndUnknownCases)
{
    // The closing members without folder path or title, so that the entries below can leave out
    // either one or set it to null.
    const QByteArray rest = R"("createdAt":"2025-03-04T09:15:00Z","updatedAt":"2025-03-05T10:30:00Z","body":"x")";
    // Covers required keys that are missing or null, values of the wrong type, unknown enum cases
    // and incomplete nested records. Null is treated differently by depth: a null speakerNames map
    // reads as empty in the test above, but a null name inside the map refuses the document. A
    // slot of 1.5 is refused too, not rounded to a whole number.
    const QByteArray unreadable[] = {
        R"({"recordingFolderPath":"/m","title":"t","createdAt":"2025-03-04T09:15:00Z","updatedAt":"2025-03-05T10:30:00Z"})",
        documentJson({}, "null"),
        documentJson({}, "7"),
        R"({"title":"t",)" + rest + "}",
        R"({"recordingFolderPath":null,"title":"t",)" + rest + "}",
        R"({"recordingFolderPath":"/m",)" + rest + "}",
        documentJson(R"("origin":"imported",)"),
        documentJson(R"("speakerPaletteSlots":{"Speaker 1":"red"},)"),
        documentJson(R"("speakerPaletteSlots":{"Speaker 1":1.5},)"),
        documentJson(R"("speakerNames":{"Speaker 1":null},)"),
        documentJson(R"("speakerNames":["Alice"],)"),
        documentJson(R"("speakerPersonIDs":{"Speaker 1":"Alice"},)"),
        documentJson(R"("schemaVersion":"9",)"),
        documentJson(R"("audioDurationSeconds":"long",)"),
        documentJson(R"("transcriptionMetadata":{"requestedLanguage":"english","transcriptionTask":"transcribe"},)"),
        documentJson(R"("transcriptionMetadata":{"requestedLanguage":"french","transcriptionTask":"transcribe","model":"fastEnglish"},)"),
        documentJson(R"("importProvenance":{"sourceArtifactID":"b2","sourceType":"srt"},)"),
        documentJson(R"("reviewBookmarks":[{"id":"0B3C5D7E-1111-4222-8333-944455566677","timeSeconds":1,"label":"x"}],)"),
        documentJson(R"("reviewMediaSources":{},)"),
        documentJson(R"("sourceArtifacts":[{"id":"a1","kind":"minutes"}],)"),
    };
    // Here the value has the right JSON type but is no ISO date. The replaced text occurs once in
    // the fixture, in createdAt, so updatedAt stays valid.
    QByteArray createdLate = documentJson({});
    createdLate.replace("2025-03-04T09:15:00Z", "4 March 2025");
    for (const QByteArray &json : unreadable) {
        const Result<TranscriptDocument> document = readDocument(json);
        // An ASSERT, because error() may not be called on a Result that holds a document.
        ASSERT_FALSE(document) << json.constData();
        EXPECT_EQ(document.error().kind, Error::Kind::Decoding) << json.constData();
    }
    // Checked for refusal alone, without tying the test to a kind of error.
    EXPECT_FALSE(readDocument(createdLate));
}

// The body is decoded from the text without a tree wherever its form is plain, and by the whole-tree reader
// otherwise: either way to the same text, and a text the tree reader refuses is refused.
TEST(TranscriptDocument, DecodesTheBodyOnItsOwnExactlyAsTheTreeReaderDoes)
{
    // Some texts are built with care. The escaped key spells body, and mid(1) drops the second
    // opening brace, so that document has the member twice and the later "y" wins. chopped(1)
    // removes the closing brace, so the text ends inside the string. The byte order mark literals
    // are split before a and b, because both are hex digits and would otherwise be taken into the
    // \xBF escape.
    const struct {
        const char *name;
        QByteArray json;
        // As the tree reader reads it; none when it refuses the document.
        std::optional<QString> body;
        // Whether locate and decode manage without a tree. False does not mean that the document
        // is refused: with two bodies or an unknown escape the direct route declines, yet the tree
        // reader still gives a text. Where `body` is none as well, the document is refused
        // altogether.
        bool decodedOnItsOwn;
    } cases[] = {
        {"plain escapes", documentJson({}, R"("[00:01] A\n\"quoted\" \\ back\/slash\b\f\r\ttab")"),
         QStringLiteral("[00:01] A\n\"quoted\" \\ back/slash\b\f\r\ttab"), true},
        {"unicode escapes and a pair", documentJson({}, R"("\u0041\u00e9 \ud83d\ude00")"),
         QStringLiteral("A\u00e9 ") + QString::fromUtf16(u"\U0001F600"), true},
        {"a lone surrogate", documentJson({}, R"("caf\udce9")"), QStringLiteral("caf") + QChar(0xdce9), true},
        {"UTF-8 text", documentJson({}, "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""), QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"),
         true},
        {"byte order marks", documentJson({}, "\"\xEF\xBB\xBF" "a\\n\xEF\xBB\xBF" "b\""), QStringLiteral("\uFEFFa\n\uFEFFb"),
         false},
        {"brackets and quotes in the body, members after it",
         R"({"body":"} { ] [ \" , :","recordingFolderPath":"/m","title":"t","createdAt":"2025-03-04T09:15:00Z",)"
         R"("updatedAt":"2025-03-05T10:30:00Z","later":{"body":[1,{"x":"}"}]}})",
         QStringLiteral("} { ] [ \" , :"), true},
        {"an empty body", documentJson({}, R"("")"), QString(), true},
        {"the key written with an escape", "{\"b\\u006fdy\":\"x\"," + documentJson({}, R"("y")").mid(1), QStringLiteral("y"), false},
        {"two bodies", documentJson(R"("body":"first",)", R"("second")"), QStringLiteral("second"), false},
        {"an unknown escape", documentJson({}, R"("a\x41")"), QStringLiteral("ax41"), false},
        {"a short unicode escape", documentJson({}, R"("a\u41")"), std::nullopt, false},
        {"a raw line break", documentJson({}, "\"a\nb\""), QStringLiteral("a\nb"), false},
        {"a byte that is not UTF-8", documentJson({}, "\"caf\xE9\""), std::nullopt, false},
        {"a sequence cut off", documentJson({}, "\"caf\xC3\""), std::nullopt, false},
        {"a body that is no string", documentJson({}, "[\"x\"]"), std::nullopt, false},
        {"text after the object", documentJson({}, R"("x")") + " x", std::nullopt, false},
        {"an unclosed body", documentJson({}, R"("x)").chopped(1), std::nullopt, false},
    };
    for (const auto &test : cases) {
        // Adds the case name to a failure reported in this round, including those raised inside
        // readDocument.
        SCOPED_TRACE(test.name);
        const Result<TranscriptDocument> read = readDocument(test.json);
        if (test.body) {
            // Has to stop the test on a refusal, since the next line reads through the Result.
            ASSERT_TRUE(read) << read.error().message.toStdString();
            EXPECT_EQ(read->body, *test.body);
        } else {
            EXPECT_FALSE(read);
        }
        const std::optional<JsonSpan> token = JsonStringMember::locate(test.json, QLatin1StringView("body"));
        // Either step may decline: locate finds no usable span, or decode rejects the token it was
        // given. The slice starts at the token's offset in the same bytes that locate scanned.
        // What counts is whether a value came back and not what it holds, so the empty body passes
        // as decoded.
        const bool decoded = token && JsonStringMember::decode(QByteArrayView(test.json).sliced(token->begin, token->size()));
        EXPECT_EQ(decoded, test.decodedOnItsOwn);
    }
}

// Bodies no table above holds: random text of every kind of character, written by Qt's writer and by one that
// escapes every character outside ASCII (as other tools write JSON), must read the same through both readers, and
// a body Qt's writer wrote must read back as it was.
TEST(TranscriptDocument, RandomBodiesReadTheSameThroughBothReaders)
{
    // The fixed seed repeats the same bodies on each run, so a failure can be reproduced. The
    // standard leaves the distributions' algorithm open, so another standard library may draw
    // different bodies from the same seed.
    std::mt19937 random(20261217);
    const QList<char16_t> specials{u'"', u'\\', u'/', u'\n', u'\r', u'\t', u'\b', u'\u0001', u'\u001f', u'\u007f',
                                   u'\u00e9', u'\u2028', u'\ufeff', u'\uffff', 0xd83d, 0xde00};
    const auto randomBody = [&] {
        QString body;
        // Both ends are included, so an empty body can come up as well.
        const int length = std::uniform_int_distribution(0, 120)(random);
        for (int index = 0; index < length; ++index) {
            // One character in four on average comes from the list above; the others are printable
            // ASCII, which can also be a quote or a backslash.
            if (std::uniform_int_distribution(0, 3)(random) == 0)
                body += QChar(specials.at(std::uniform_int_distribution<qsizetype>(0, specials.size() - 1)(random)));
            else
                body += QChar(char16_t(std::uniform_int_distribution(0x20, 0x7e)(random)));
        }
        return body;
    };
    const auto escapedOutsideAscii = [](const QString &body) {
        QByteArray token = "\"";
        for (const QChar character : body) {
            const char16_t unit = character.unicode();
            if (unit == u'"' || unit == u'\\')
                token += '\\' + QByteArray(1, char(unit));
            else if (unit >= 0x20 && unit < 0x7f)
                token += char(unit);
            else
                token += "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
        }
        return token + "\"";
    };
    for (int round = 0; round < 300; ++round) {
        const QString body = randomBody();
        // A fresh document each round, so nothing carries over from the body before.
        TranscriptDocument document = readThroughTree(documentJson({})).value();
        document.body = body;
        const QByteArray written = QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented);
        const Result<TranscriptDocument> read = TranscriptDocument::fromJsonText(written);
        // Compared with the tree reader's result and not with `document`, because reading fits the
        // palette slots to the body. The document still holds a slot for Speaker 1, which a random
        // body does not mention, so the two may differ in more than the text.
        ASSERT_EQ(read, readThroughTree(written)) << written.constData();
        ASSERT_TRUE(read);
        // Holds for lone surrogates too, so the writer and the reader must both carry them through
        // unchanged.
        EXPECT_EQ(read->body, body);

        const QByteArray escaped = documentJson({}, escapedOutsideAscii(body));
        EXPECT_EQ(TranscriptDocument::fromJsonText(escaped), readThroughTree(escaped)) << escaped.constData();
    }
}

// A member this version does not read, in a document of its own schema version, is written back as it was: a
// later version may add one without raising the version.
TEST(TranscriptDocument, WritesItsKeysAndWhatItDidNotReadAndReadsThemBack)
{
    const TranscriptDocument read = readDocument(schema9).value();
    const QJsonObject written = roundTrip(read);
    // QJsonObject gives its keys in sorted order, so this list has to be alphabetical.
    // importProvenance is absent because the document has none.
    EXPECT_EQ(written.keys(),
              (QStringList{"audioDurationSeconds", "body", "createdAt", "futureKey", "origin", "recordingFolderPath",
                           "reviewBookmarks", "reviewMediaSources", "schemaVersion", "sourceArtifacts",
                           "speakerNames", "speakerPaletteSlots", "speakerPersonIDs", "title",
                           "transcriptionMetadata", "updatedAt"}));
    EXPECT_EQ(written.value(QStringLiteral("futureKey")), QJsonValue(true));
    // The id was stored in lower case and is written in upper case, so a rewritten file can differ
    // in text while it names the same person.
    EXPECT_EQ(written.value(QStringLiteral("speakerPersonIDs")).toObject().value(QStringLiteral("Speaker 1")).toString(),
              QStringLiteral("6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B"));
    // The time is written in UTC with a Z and without fractions of a second, the form in which the
    // fixture has it.
    EXPECT_EQ(written.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2025-03-04T09:15:00Z"));
    // Four keys, because this metadata has a detected language; the promoted transcript below has
    // none and writes three.
    EXPECT_EQ(written.value(QStringLiteral("transcriptionMetadata")).toObject().size(), 4);
    EXPECT_EQ(TranscriptDocument::fromJson(written).value(), read);

    // A promoted transcript without metadata or duration; metadata without a detected language has three keys.
    TranscriptDocument promoted = readDocument(schema8).value();
    // The schema 8 fixture has provenance but no metadata. Setting it by hand gives a document
    // with both, and covers enum cases the fixtures do not use.
    promoted.transcriptionMetadata =
        TranscriptMetadata{TranscriptionLanguage::chinese, std::nullopt, QStringLiteral("translate"), WhisperModel::fastEnglish};
    promoted.origin = TranscriptDocument::Origin::sample;
    const QJsonObject promotedJson = roundTrip(promoted);
    // An unset duration leaves no key at all, not a null value.
    EXPECT_FALSE(promotedJson.contains(QStringLiteral("audioDurationSeconds")));
    EXPECT_EQ(promotedJson.value(QStringLiteral("origin")).toString(), QStringLiteral("sample"));
    EXPECT_EQ(promotedJson.value(QStringLiteral("transcriptionMetadata")).toObject().keys(),
              (QStringList{"model", "requestedLanguage", "transcriptionTask"}));
    // The nine members are those the schema 8 fixture carries, so none may be lost or added on the
    // way.
    EXPECT_EQ(promotedJson.value(QStringLiteral("importProvenance")).toObject().size(), 9);
    EXPECT_EQ(TranscriptDocument::fromJson(promotedJson).value(), promoted);
}

// The stored text is written with the body escaped a stretch at a time, and must be the very text the whole
// tree gives: for every character Qt's writer escapes, a pair of surrogates across two stretches, a lone
// surrogate, and a body long enough for many stretches.
TEST(TranscriptDocument, WritesTheSameTextAsTheWholeTreeAStretchAtATime)
{
    TranscriptDocument document = readDocument(schema9).value();
    // One character outside the basic plane, which takes two UTF-16 units in a QString.
    const QString smile = QString::fromUtf16(u"\U0001F600");
    QString longBody;
    // Adds blocks until the body has at least 200,000 UTF-16 units. Each block has quotes, a
    // backslash, a tab, an accented letter and a surrogate pair, so escapes turn up all along the
    // text and not just near its start.
    for (int line = 0; longBody.size() < 200'000; ++line)
        longBody += QStringLiteral("[%1:00] Speaker %2\n\"Quoted\" \\ text\tand caf\u00e9 %3\n\n").arg(line).arg(line % 3).arg(smile);
    // In the third body the 32,767 letters put the first half of the pair at unit 32,768 and the
    // second half at 32,769. A writer that cuts after 32,768 units has to join them again, or they
    // would be escaped as two lone surrogates. Changing the letter count moves the pair off that
    // border.
    const QString bodies[] = {
        QString(),
        QStringLiteral("controls \u0001\u001f\b\f\n\r\t and / \u007f \u2028"),
        QString(32767, QLatin1Char('a')) + smile + QStringLiteral(" after the first stretch"),
        QStringLiteral("lone ") + QChar(0xdce9) + QStringLiteral(" and ") + QChar(0xd83d),
        longBody,
    };
    for (const QString &body : bodies) {
        document.body = body;
        // The two formats place line breaks and spaces around the members differently, so the text
        // before and after the body has to match in each.
        for (const QJsonDocument::JsonFormat format : {QJsonDocument::Indented, QJsonDocument::Compact}) {
            const QByteArray tree = QJsonDocument(document.toJson()).toJson(format);
            // The message shows 40 characters of the body, which is enough to tell the cases apart
            // without printing the long one.
            EXPECT_EQ(document.toJsonText(format), tree) << body.left(40).toStdString();
            QByteArray pieces;
            qsizetype count = 0;
            // Collects the pieces in the order they are handed over; returning an empty VoidResult
            // reports success, which lets the writing go on.
            ASSERT_TRUE(document.writeJsonText(format, [&](QByteArrayView piece) -> VoidResult {
                pieces += piece;
                ++count;
                return {};
            }));
            EXPECT_EQ(pieces, tree);
            // Only longBody passes this limit. The shorter bodies need to match the text but are
            // not held to a number of pieces.
            if (body.size() > 100'000) {
                EXPECT_GT(count, 4) << "the body went in stretches";
            }
        }
    }

    // A member kept from another version's file, under a key written with escapes, goes back as it came.
    const TranscriptDocument escapedKey = readDocument(documentJson(R"("future \"key\"\u0001":1,)")).value();
    // The decoded key holds two quotes and a control character. They must be escaped again in the
    // same way as the tree does it, which shows that the piecewise writer treats keys with as much
    // care as the body.
    for (const QJsonDocument::JsonFormat format : {QJsonDocument::Indented, QJsonDocument::Compact})
        EXPECT_EQ(escapedKey.toJsonText(format), QJsonDocument(escapedKey.toJson()).toJson(format));

    // A refusal of the writer ends the writing with it.
    int calls = 0;
    // After the loop the document still has longBody, which takes more than four pieces to write.
    // A single call therefore shows that the writer stopped at the first refusal and did not
    // merely run out of text.
    const VoidResult refused = document.writeJsonText(QJsonDocument::Compact, [&](QByteArrayView) -> VoidResult {
        ++calls;
        return std::unexpected(Error::fileSystem(QStringLiteral("disk full")));
    });
    EXPECT_FALSE(refused);
    EXPECT_EQ(calls, 1);
}

TEST(TranscriptDocument, ReconcilesPaletteSlotsWithTheBodyOnReading)
{
    // Speaker 1 keeps its 3. Gone has no heading in the body, so its entry is dropped and slot 0
    // is free. Speaker 2 cannot keep 9 and gets that 0.
    const TranscriptDocument document =
        readDocument(documentJson(R"("speakerPaletteSlots":{"Speaker 1":3,"Speaker 2":9,"Gone":0},)",
                                  R"("[00:01] Speaker 1\nHi\n\n[00:02] Speaker 2\nHello")"))
            .value();
    EXPECT_EQ(document.speakerPaletteSlots,
              (QMap<QString, qint64>{{QStringLiteral("Speaker 1"), 3}, {QStringLiteral("Speaker 2"), 0}}));

    // A slot that only fits in 64 bits is outside the palette, not wrapped into it.
    const TranscriptDocument huge =
        readDocument(documentJson(R"("speakerPaletteSlots":{"Speaker 1":4294967298},)")).value();
    // 4294967298 is 2^32 + 2, so cutting it to 32 bits would leave a believable slot 2. The
    // expected 0 shows that the value was checked at full width and then replaced.
    EXPECT_EQ(huge.speakerPaletteSlots, (QMap<QString, qint64>{{QStringLiteral("Speaker 1"), 0}}));
}

TEST(TranscriptDocument, MapsAHeadingBackToItsCanonicalLabel)
{
    TranscriptDocument document;
    // Two labels share the name Alice, and a third differs from it only in case.
    document.speakerNames = {{QStringLiteral("Speaker 10"), QStringLiteral("Alice")},
                             {QStringLiteral("Speaker 3"), QStringLiteral("Alice")},
                             {QStringLiteral("Speaker 4"), QStringLiteral("alice")}};
    // Where several labels show the same name, the lower number wins: 3 comes before 10, although
    // plain text order would put "Speaker 10" first.
    EXPECT_EQ(document.canonicalSpeakerIdentity(QStringLiteral("Alice")), QStringLiteral("Speaker 3"));
    // Names are matched by exact case, so "alice" does not reach the two labels named Alice.
    EXPECT_EQ(document.canonicalSpeakerIdentity(QStringLiteral("alice")), QStringLiteral("Speaker 4"));
    EXPECT_EQ(document.canonicalSpeakerIdentity(QStringLiteral("Bob")), QStringLiteral("Bob"));
    // A heading that is already a label comes back unchanged. It is not followed through its name
    // Alice, which would lead to Speaker 3.
    EXPECT_EQ(document.canonicalSpeakerIdentity(QStringLiteral("Speaker 10")), QStringLiteral("Speaker 10"));
}

TEST(TranscriptDocument, MaterializesLinkedSpeakersWithTheirPeople)
{
    // One id for each way a link can turn out: resolved, missing, caught in a cycle, and not
    // listed in the resolutions at all.
    const QUuid resolvedID = uuid("00000000-0000-4000-8000-000000000001");
    const QUuid missingID = uuid("00000000-0000-4000-8000-000000000002");
    const QUuid cycleID = uuid("00000000-0000-4000-8000-000000000003");
    const QUuid unmappedID = uuid("00000000-0000-4000-8000-000000000004");
    const Person alice{resolvedID, QStringLiteral("Alice Smith"), QStringLiteral("Acme"), created, created, std::nullopt};

    TranscriptDocument document;
    document.speakerNames = {{QStringLiteral("Speaker 1"), QStringLiteral("Alice")}};
    // Links are keyed by label. Alice is therefore linked through Speaker 1, while the other names
    // have no entry in speakerNames and serve as their own labels.
    document.speakerPersonIDs = {{QStringLiteral("Speaker 1"), resolvedID},
                                 {QStringLiteral("Bob"), missingID},
                                 {QStringLiteral("Cy"), cycleID},
                                 {QStringLiteral("Dee"), unmappedID},
                                 {QStringLiteral("Notes"), resolvedID}};
    document.body = QStringLiteral("Before any heading\n\n[00:01] Alice\nHello\n\n[00:02] Bob\nHi\n\n"
                                   "## [Untimed split] Cy\nSplit\n\n[00:03] Dee\nYo\n\n[00:04] Eve\nHey\n\n"
                                   "[00:05] Speaker 1\nRaw label\n\n## Notes\nList");
    // unmappedID is left out on purpose, since a link without an entry must be handled like a
    // missing person. The missing entry names a different id from its key, and that id does not
    // appear in the expected text.
    const QHash<QUuid, PersonReferenceResolution> resolutions{
        {resolvedID, PersonReferenceResolution::resolved(alice)},
        {missingID, PersonReferenceResolution::missing(uuid("00000000-0000-4000-8000-0000000000FF"))},
        {cycleID, PersonReferenceResolution::cycle(cycleID)},
    };

    const QList<TranscriptBlock> blocks = document.materializedBlocks(resolutions);
    // Parsing the same body directly gives the blocks before any names are replaced, which serve
    // as the reference for the parts that must not change.
    const QList<TranscriptBlock> parsed = TranscriptBlockParser::parse(document.body);
    // An ASSERT, because the loop uses one index for both lists.
    ASSERT_EQ(blocks.size(), parsed.size());
    QList<std::optional<QString>> speakers;
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        // Id, heading style and text must match the plain parse; just the speaker may differ, and
        // it is collected here to be compared as one list.
        EXPECT_EQ(blocks[index].id, parsed[index].id);
        EXPECT_EQ(blocks[index].headingStyle, parsed[index].headingStyle);
        EXPECT_EQ(blocks[index].text, parsed[index].text);
        speakers.append(blocks[index].speaker);
    }
    const QList<std::optional<QString>> expected{
        std::nullopt,                                    // no speaker: unchanged
        QStringLiteral("Alice Smith"),                   // Alice is Speaker 1, linked to a resolved person
        QStringLiteral("Bob \u2014 Missing Person"),     // missing
        QStringLiteral("Cy \u2014 Missing Person"),      // cycle
        QStringLiteral("Dee \u2014 Missing Person"),     // a link the resolutions do not know
        QStringLiteral("Eve"),                           // no link
        QStringLiteral("Alice Smith"),                   // no label shows as Speaker 1, so it is its own label
        QStringLiteral("Alice Smith"),                   // a section title passes through the same steps
    };
    EXPECT_EQ(speakers, expected);

    // A body of nothing but white space has no blocks, even though the document still has names
    // and links.
    document.body = QStringLiteral(" \n ");
    EXPECT_TRUE(document.materializedBlocks(resolutions).isEmpty());
}

TEST(TranscriptMetadata, ChoosesTheHtmlLanguage)
{
    struct Case {
        TranscriptionLanguage requested;
        std::optional<QString> detected;
        const char *expected;
    };
    // A detected language wins over the requested one, so english with a detected de gives de.
    // Without a detected language the request decides: chinese gives zh, while english and
    // autoDetect both give en.
    const Case cases[] = {
        {TranscriptionLanguage::english, QStringLiteral("de"), "de"},
        {TranscriptionLanguage::chinese, QStringLiteral("de"), "de"},
        {TranscriptionLanguage::autoDetect, QString(), ""},
        {TranscriptionLanguage::chinese, std::nullopt, "zh"},
        {TranscriptionLanguage::english, std::nullopt, "en"},
        {TranscriptionLanguage::autoDetect, std::nullopt, "en"},
    };
    for (const Case &test : cases) {
        const TranscriptMetadata metadata{test.requested, test.detected, QStringLiteral("transcribe"),
                                          WhisperModel::multilingualQuality};
        EXPECT_EQ(metadata.htmlLanguage(), QString::fromLatin1(test.expected)) << test.expected;
    }
}
