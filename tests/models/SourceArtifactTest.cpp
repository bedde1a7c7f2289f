/*
 * Pins the snapshots kept of files such as captions, chats and text that accompany a recording.
 * The artifact helper builds a consistent snapshot, and the tests check its ID, its search text
 * and its JSON form. The last three cover a refresh, which merges stored snapshots with fresh
 * ones. That merge pairs them by the ID, a hash of kind and lower-cased relative path, so the
 * rules tested first carry the refresh tests at the end.
 */
#include "models/Sha256.h"
#include "models/SourceArtifact.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QDateTime snapshotTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

// The ID is computed from the two arguments, and changing a field of the returned object
// afterwards does not update it. byteCount and sha256 both describe the same content, "abc". The
// file name is the part after the last slash, so "chat/Chat.txt" gives "Chat.txt".
SourceArtifact artifact(const QString &relativePath, SourceArtifactKind kind = SourceArtifactKind::captions)
{
    return SourceArtifact{
        .id = SourceArtifact::identifier(relativePath, kind),
        .kind = kind,
        .originalFileName = relativePath.section(QLatin1Char('/'), -1),
        .originalPath = QStringLiteral("/meetings/Call/") + relativePath,
        .relativePath = relativePath,
        .snapshotAt = snapshotTime,
        .sourceModifiedAt = std::nullopt,
        .byteCount = 3,
        .sha256 = sha256Hex(QByteArray("abc")),
        .parserVersion = SourceArtifact::currentParserVersion,
        .entries = {},
        .parseError = std::nullopt,
    };
}

// Reduces a list to its paths in order, so a refresh result can be checked for membership and
// order in one comparison.
QList<QString> relativePaths(const QList<SourceArtifact> &artifacts)
{
    QList<QString> paths;
    for (const SourceArtifact &artifact : artifacts)
        paths.append(artifact.relativePath);
    return paths;
}

} // namespace

TEST(SourceArtifact, IdentifierHashesKindAndLowerCasedPath)
{
    const QString id = SourceArtifact::identifier(QStringLiteral("Notes/Call.VTT"), SourceArtifactKind::captions);
    // Kind and path are joined by a colon before hashing. Stored IDs depend on this exact text, so
    // changing it would stop old snapshots from matching fresh ones.
    EXPECT_EQ(id, sha256Hex(QStringLiteral("captions:notes/call.vtt")));
    // SHA-256 has 32 bytes, written as two hex digits each.
    EXPECT_EQ(id.size(), 64);
    EXPECT_EQ(SourceArtifact::identifier(QStringLiteral("Minutes/Talk.srt"), SourceArtifactKind::captions),
              SourceArtifact::identifier(QStringLiteral("minutes/talk.SRT"), SourceArtifactKind::captions));
    // The kind is part of the hash, so one file read as two kinds gives two separate snapshots.
    EXPECT_NE(SourceArtifact::identifier(QStringLiteral("notes.txt"), SourceArtifactKind::captions),
              SourceArtifact::identifier(QStringLiteral("notes.txt"), SourceArtifactKind::text));
    // Lower-casing must cover letters beyond ASCII: Ä becomes ä before hashing.
    EXPECT_EQ(SourceArtifact::identifier(QStringLiteral("Ärger.txt"), SourceArtifactKind::chat),
              sha256Hex(QStringLiteral("chat:ärger.txt")));
}

TEST(SourceArtifact, SearchableTextListsNamePathAndEachEntrysParts)
{
    SourceArtifact snapshot = artifact(QStringLiteral("chat/Chat.txt"), SourceArtifactKind::chat);
    EXPECT_EQ(snapshot.searchableText(), QStringLiteral("Chat.txt\nchat/Chat.txt"));

    // The entries cover three shapes: text alone, all parts present, and an author with empty
    // text.
    snapshot.entries = {
        {.id = QStringLiteral("0"), .timestamp = std::nullopt, .author = std::nullopt, .text = QStringLiteral("plain")},
        {.id = QStringLiteral("1"), .timestamp = QStringLiteral("07:05"), .author = QStringLiteral("Alice"),
         .text = QStringLiteral("hello")},
        {.id = QStringLiteral("2"), .timestamp = std::nullopt, .author = QStringLiteral("Bob"), .text = QString()},
    };
    // Set only to show that a parse error does not become searchable.
    snapshot.parseError = QStringLiteral("ignored");
    // Missing timestamps and authors add no line, but empty text still does, which is why the
    // result ends in a line break after Bob.
    EXPECT_EQ(snapshot.searchableText(), QStringLiteral("Chat.txt\nchat/Chat.txt\nplain\n07:05\nAlice\nhello\nBob\n"));
}

TEST(SourceArtifact, StoredFormWritesOptionalKeysOnlyWhenPresent)
{
    const SourceArtifact bare = artifact(QStringLiteral("Call.vtt"));
    const QJsonObject json = bare.toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("sourceModifiedAt")));
    EXPECT_FALSE(json.contains(QStringLiteral("parseError")));
    EXPECT_EQ(json.value(QStringLiteral("kind")).toString(), QStringLiteral("captions"));
    EXPECT_EQ(json.value(QStringLiteral("snapshotAt")).toString(), QStringLiteral("2026-03-01T09:30:00Z"));
    EXPECT_EQ(SourceArtifact::fromJson(json).value(), bare);

    SourceArtifact full = bare;
    // Fills both optional fields and adds an entry, so the second round trip covers what the bare
    // snapshot leaves out.
    full.sourceModifiedAt = snapshotTime.addDays(-1);
    full.parseError = QStringLiteral("The file is not UTF-8 text.");
    full.entries = {{.id = QStringLiteral("0"), .timestamp = QStringLiteral("00:01"), .author = std::nullopt,
                     .text = QStringLiteral("Hi")}};
    const QJsonObject fullJson = full.toJson();
    // Entries follow the same rule as the snapshot itself: an absent author has no key.
    EXPECT_FALSE(fullJson.value(QStringLiteral("entries")).toArray().at(0).toObject().contains(QStringLiteral("author")));
    EXPECT_EQ(SourceArtifact::fromJson(fullJson).value(), full);
}

TEST(SourceArtifact, ReadingFailsOnAnyMissingOrMistypedRequiredKey)
{
    const QJsonObject good = artifact(QStringLiteral("Call.vtt")).toJson();
    // The unchanged JSON has to read first; otherwise the failures below would prove nothing about
    // the key that was removed or changed.
    ASSERT_TRUE(SourceArtifact::fromJson(good));
    for (const char *key : {"id", "kind", "originalFileName", "originalPath", "relativePath", "snapshotAt", "byteCount",
                            "sha256", "parserVersion", "entries"}) {
        QJsonObject missing = good;
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(SourceArtifact::fromJson(missing)) << key;
    }
    // Beyond plain type errors, this holds a fractional byte count, a kind that is wrong only in
    // its capital, a date that cannot be read and an entry with nothing but an ID. parseError may
    // be absent, but when present it must be text.
    const struct {
        const char *key;
        QJsonValue value;
    } wrong[] = {{"kind", QStringLiteral("subtitles")}, {"kind", QStringLiteral("Captions")},
                 {"byteCount", 1.5},                    {"byteCount", QStringLiteral("3")},
                 {"snapshotAt", QStringLiteral("soon")}, {"entries", QJsonArray{QJsonObject{{"id", "0"}}}},
                 {"parseError", 3}};
    for (const auto &testCase : wrong) {
        QJsonObject changed = good;
        changed.insert(QLatin1String(testCase.key), testCase.value);
        EXPECT_FALSE(SourceArtifact::fromJson(changed)) << testCase.key;
    }
    // Unknown keys are ignored, so JSON with additional fields still reads.
    QJsonObject extra = good;
    extra.insert(QStringLiteral("futureKey"), true);
    EXPECT_TRUE(SourceArtifact::fromJson(extra));
}

TEST(SourceArtifact, KindComesFromTheClassifiedFile)
{
    EXPECT_EQ(sourceArtifactKind(RecordingAssetKind::captions), SourceArtifactKind::captions);
    EXPECT_EQ(sourceArtifactKind(RecordingAssetKind::chatText), SourceArtifactKind::chat);
    EXPECT_EQ(sourceArtifactKind(RecordingAssetKind::transcript), SourceArtifactKind::text);
    // The comparison covers order as well as membership, so reordering the kinds fails here.
    EXPECT_EQ(allCases<SourceArtifactKind>(),
              (std::vector{SourceArtifactKind::captions, SourceArtifactKind::chat, SourceArtifactKind::text}));
}

TEST(SourceArtifact, RefreshKeepsTheTranscriptsSnapshotUnlessItIsOutdated)
{
    const SourceArtifact stored = artifact(QStringLiteral("Call.vtt"));
    SourceArtifact fresh = stored;
    // Without this later time the two snapshots would be equal, and the first case could not tell
    // which one was kept.
    fresh.snapshotAt = snapshotTime.addDays(3);

    // Each change edits its own copies of the stored and fresh snapshot, and replaced says which
    // one must come back. The path and name cases still pair up, because originalPath and
    // originalFileName are not part of the ID.
    const struct {
        const char *name;
        std::function<void(SourceArtifact &storedCopy, SourceArtifact &freshCopy)> change;
        bool replaced;
    } cases[] = {
        {"nothing changed", [](SourceArtifact &, SourceArtifact &) {}, false},
        {"older parsing rules", [](SourceArtifact &old, SourceArtifact &) { old.parserVersion = 2; }, true},
        {"moved to another path", [](SourceArtifact &, SourceArtifact &now) { now.originalPath = "/moved/Call.vtt"; }, true},
        {"renamed in letter case", [](SourceArtifact &, SourceArtifact &now) { now.originalFileName = "call.vtt"; }, true},
        {"content changed",
         [](SourceArtifact &old, SourceArtifact &now) {
             // This snapshot has an outdated parser version too, yet the stored one stays: a
             // different hash means the file no longer holds what the transcript's snapshot
             // recorded, and that outweighs the version.
             old.parserVersion = 1;
             now.sha256 = sha256Hex(QByteArray("abd"));
         },
         false},
    };
    for (const auto &testCase : cases) {
        SourceArtifact storedCopy = stored;
        SourceArtifact freshCopy = fresh;
        testCase.change(storedCopy, freshCopy);
        const QList<SourceArtifact> refreshed = refreshedSourceArtifacts({storedCopy}, {freshCopy});
        ASSERT_EQ(refreshed.size(), 1) << testCase.name;
        // The whole object is compared, so a replacement brings the fresh snapshotAt along with
        // everything else.
        EXPECT_EQ(refreshed.first(), testCase.replaced ? freshCopy : storedCopy) << testCase.name;
    }
}

TEST(SourceArtifact, RefreshAddsNewFilesKeepsVanishedOnesAndOrdersByPath)
{
    // Present only in the stored list, as if its file had since disappeared; the refresh must not
    // drop it.
    const SourceArtifact vanished = artifact(QStringLiteral("Track 10.vtt"));
    const SourceArtifact kept = artifact(QStringLiteral("chat.txt"), SourceArtifactKind::chat);
    const QList<SourceArtifact> refreshed = refreshedSourceArtifacts(
        {vanished, kept},
        {kept, artifact(QStringLiteral("Track 2.vtt")), artifact(QStringLiteral("audio record/notes.txt"), SourceArtifactKind::text)});
    // The order ignores case and compares digits as numbers. By plain character codes both Track
    // files would come before "audio record", and "Track 10" before "Track 2".
    EXPECT_EQ(relativePaths(refreshed),
              (QList<QString>{"audio record/notes.txt", "chat.txt", "Track 2.vtt", "Track 10.vtt"}));
}

TEST(SourceArtifact, RefreshTakesTheFirstFreshSnapshotOfPathsThatDifferOnlyInCase)
{
    // Two spellings of one path share an ID, so just one snapshot may remain. Their relativePath
    // values still differ, which lets the final comparison show that the first was taken.
    SourceArtifact upper = artifact(QStringLiteral("Notes.vtt"));
    SourceArtifact lower = artifact(QStringLiteral("notes.vtt"));
    ASSERT_EQ(upper.id, lower.id);
    const QList<SourceArtifact> refreshed = refreshedSourceArtifacts({}, {upper, lower});
    EXPECT_EQ(refreshed, QList<SourceArtifact>{upper});
}
