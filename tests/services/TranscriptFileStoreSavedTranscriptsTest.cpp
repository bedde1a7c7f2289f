#include "services/TranscriptFileStore.h"

#include "RecordingBuilders.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "services/TranscriptArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

MeetingRecording recordingAt(const QString &folder)
{
    MeetingRecording recording =
        recordingIn(folder, {assetAt(folder + QStringLiteral("/meeting.m4a"), RecordingAssetKind::audio)});
    // A folder identity makes the current identifier differ from the older one.
    recording.persistentID = QStringLiteral("2049:") + folder;
    return recording;
}

QString currentName(const MeetingRecording &recording)
{
    return QStringLiteral("Transcripts/Recording-") + recording.recordingID() + QStringLiteral(".quorvane.json");
}

QString olderName(const MeetingRecording &recording)
{
    return QStringLiteral("Transcripts/") + QString(recording.folderName).replace(QLatin1Char(':'), QLatin1Char('-'))
        + QLatin1Char('-') + recording.legacyRecordingID().left(12) + QStringLiteral(".quorvane.json");
}

QString oldestName(const MeetingRecording &recording)
{
    return QString(recording.folderName).replace(QLatin1Char(':'), QLatin1Char('-')) + QStringLiteral(".quorvane.json");
}

// One recording of the table, and what its files are before any lookup.
struct Case {
    const char *name;
    MeetingRecording recording;
    std::function<bool(const QString &root, const MeetingRecording &)> prepare;
};

bool writeDocument(const QString &root, const QString &name, const MeetingRecording &recording)
{
    return writeTranscriptFile(root + QLatin1Char('/') + name, transcriptOf(recording.folderPath, QStringLiteral("Old")));
}

bool writeDamaged(const QString &root, const QString &name)
{
    return QDir(root).mkpath(QStringLiteral("Transcripts"))
        && writeFileAtomically(root + QLatin1Char('/') + name, "{ not a transcript");
}

QList<Case> cases()
{
    const MeetingRecording sharedOwner = recordingAt(QStringLiteral("/a/Weekly: Sync"));
    return {
        {"current name", recordingAt(QStringLiteral("/m/Current")),
         [](const QString &root, const MeetingRecording &r) { return writeDocument(root, currentName(r), r); }},
        // Found by its name alone, as a single lookup never reads the current file.
        {"damaged current file", recordingAt(QStringLiteral("/m/Damaged current")),
         [](const QString &root, const MeetingRecording &r) { return writeDamaged(root, currentName(r)); }},
        {"older name", recordingAt(QStringLiteral("/m/Old: Q1")),
         [](const QString &root, const MeetingRecording &r) { return writeDocument(root, olderName(r), r); }},
        {"damaged older file", recordingAt(QStringLiteral("/m/Damaged older")),
         [](const QString &root, const MeetingRecording &r) { return writeDamaged(root, olderName(r)); }},
        {"hidden older name", recordingAt(QStringLiteral("/m/.hidden meeting")),
         [](const QString &root, const MeetingRecording &r) { return writeDocument(root, olderName(r), r); }},
        {"oldest name, the recording's", recordingAt(QStringLiteral("/m/Oldest")),
         [](const QString &root, const MeetingRecording &r) { return writeDocument(root, oldestName(r), r); }},
        // Same folder name as the next case's: the oldest file names the other folder.
        {"oldest name, another recording's", recordingAt(QStringLiteral("/b/Weekly: Sync")),
         [sharedOwner](const QString &root, const MeetingRecording &) {
             return writeDocument(root, oldestName(sharedOwner), sharedOwner);
         }},
        {"oldest name, shared and owned", sharedOwner, [](const QString &, const MeetingRecording &) { return true; }},
        {"current and older name", recordingAt(QStringLiteral("/m/Both")),
         [](const QString &root, const MeetingRecording &r) {
             return writeDocument(root, currentName(r), r) && writeDocument(root, olderName(r), r);
         }},
        {"link to nothing at the current name", recordingAt(QStringLiteral("/m/Dangling")),
         [](const QString &root, const MeetingRecording &r) {
             return QDir(root).mkpath(QStringLiteral("Transcripts"))
                 && QFile::link(root + QStringLiteral("/gone.json"), root + QLatin1Char('/') + currentName(r));
         }},
        {"no transcript", recordingAt(QStringLiteral("/m/Nothing")),
         [](const QString &, const MeetingRecording &) { return true; }},
    };
}

// An answer with the archive folder taken out, so that answers from two archives compare.
std::string described(const Result<std::optional<QString>> &answer, const QString &root)
{
    if (!answer)
        return "failed: " + QString(answer.error().message).replace(root, QStringLiteral("<root>")).toStdString();
    if (!*answer)
        return "none";
    return QString(**answer).replace(root, QStringLiteral("<root>")).toStdString();
}

// Every file below the folder, with its bytes (the link's target for a link).
std::map<QString, QByteArray> filesBelow(const QString &root)
{
    std::map<QString, QByteArray> files;
    QDirIterator entries(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString name = QDir(root).relativeFilePath(entry.filePath());
        // The search index records when it and the files it read were written, which differs between two archives
        // written a second apart: only the transcript files have to agree.
        if (name.startsWith(QStringLiteral("TranscriptSearchIndex.")))
            continue;
        files[name] = entry.isSymLink() ? QFile::encodeName(entry.symLinkTarget())
                                        : readFileContents(entry.filePath()).value_or(QByteArray("unreadable"));
    }
    return files;
}

} // namespace

// The bulk lookup answers each recording as its own lookup would, and leaves the archive as those lookups
// leave it: older files moved to the current name, damaged older files in place, others' files untouched.
TEST(TranscriptFileStoreSavedTranscripts, TheBulkLookupAnswersAsEachRecordingsOwnLookup)
{
    QTemporaryDir bulkFolder;
    QTemporaryDir singleFolder;
    ASSERT_TRUE(bulkFolder.isValid() && singleFolder.isValid());
    QList<MeetingRecording> recordings;
    for (const Case &test : cases()) {
        recordings.append(test.recording);
        for (const QString &root : {bulkFolder.path(), singleFolder.path()})
            ASSERT_TRUE(test.prepare(root, test.recording)) << test.name;
    }

    const QList<Result<std::optional<QString>>> bulk = TranscriptFileStore(TranscriptArchive(bulkFolder.path())).savedTranscriptURLs(recordings, recordingIDsOf(recordings));
    const TranscriptFileStore single{TranscriptArchive(singleFolder.path())};
    ASSERT_EQ(bulk.size(), recordings.size());
    const QList<Case> table = cases();
    for (qsizetype index = 0; index < recordings.size(); ++index) {
        SCOPED_TRACE(table.at(index).name);
        EXPECT_EQ(described(bulk.at(index), bulkFolder.path()),
                  described(single.savedTranscriptURL(recordings.at(index)), singleFolder.path()));
    }

    // The link's target names its own archive; the rest must agree byte for byte.
    std::map<QString, QByteArray> bulkFiles = filesBelow(bulkFolder.path());
    std::map<QString, QByteArray> singleFiles = filesBelow(singleFolder.path());
    for (auto &[name, bytes] : bulkFiles)
        bytes.replace(QFile::encodeName(bulkFolder.path()), "<root>");
    for (auto &[name, bytes] : singleFiles)
        bytes.replace(QFile::encodeName(singleFolder.path()), "<root>");
    EXPECT_EQ(bulkFiles, singleFiles);
}

// Alone in its archive, each case's file is the only one that can send the bulk lookup past the current name.
TEST(TranscriptFileStoreSavedTranscripts, TheBulkLookupFindsEachKindOfFileAlone)
{
    for (const Case &test : cases()) {
        SCOPED_TRACE(test.name);
        QTemporaryDir bulkFolder;
        QTemporaryDir singleFolder;
        ASSERT_TRUE(bulkFolder.isValid() && singleFolder.isValid());
        for (const QString &root : {bulkFolder.path(), singleFolder.path()})
            ASSERT_TRUE(test.prepare(root, test.recording));
        const QList<MeetingRecording> recordings{test.recording};
        const QList<Result<std::optional<QString>>> bulk =
            TranscriptFileStore(TranscriptArchive(bulkFolder.path())).savedTranscriptURLs(recordings, recordingIDsOf(recordings));
        ASSERT_EQ(bulk.size(), 1);
        const TranscriptFileStore single{TranscriptArchive(singleFolder.path())};
        EXPECT_EQ(described(bulk.first(), bulkFolder.path()),
                  described(single.savedTranscriptURL(test.recording), singleFolder.path()));
    }
}

// Spot checks of what the table compares, so that both lookups being wrong the same way shows too.
TEST(TranscriptFileStoreSavedTranscripts, TheBulkLookupMovesOlderFilesAndFailsDamagedOnes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QList<Case> table = cases();
    QList<MeetingRecording> recordings;
    for (const Case &test : table) {
        recordings.append(test.recording);
        ASSERT_TRUE(test.prepare(folder.path(), test.recording)) << test.name;
    }
    const QList<Result<std::optional<QString>>> answers = TranscriptFileStore(TranscriptArchive(folder.path())).savedTranscriptURLs(recordings, recordingIDsOf(recordings));
    ASSERT_EQ(answers.size(), table.size());

    std::map<std::string, std::string> answered;
    std::map<std::string, MeetingRecording> recordingOf;
    for (qsizetype index = 0; index < table.size(); ++index) {
        answered[table.at(index).name] = described(answers.at(index), folder.path());
        recordingOf[table.at(index).name] = table.at(index).recording;
    }
    const auto current = [&](const char *name) { return "<root>/" + currentName(recordingOf[name]).toStdString(); };
    for (const char *name : {"current name", "damaged current file", "older name", "hidden older name",
                             "oldest name, the recording's", "oldest name, shared and owned", "current and older name"})
        EXPECT_EQ(answered[name], current(name)) << name;
    for (const char *name : {"oldest name, another recording's", "link to nothing at the current name", "no transcript"})
        EXPECT_EQ(answered[name], "none") << name;
    EXPECT_TRUE(answered["damaged older file"].starts_with("failed: ")) << answered["damaged older file"];

    const QDir root(folder.path());
    EXPECT_FALSE(root.exists(olderName(recordingOf["older name"])));
    EXPECT_TRUE(root.exists(olderName(recordingOf["damaged older file"])));
    EXPECT_TRUE(root.exists(olderName(recordingOf["current and older name"])));
    EXPECT_FALSE(root.exists(oldestName(recordingOf["oldest name, shared and owned"])));
}

// An archive folder that cannot be made fails every recording, as each lookup would.
TEST(TranscriptFileStoreSavedTranscripts, AnUnusableArchiveFailsEveryRecording)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeFileAtomically(folder.filePath(QStringLiteral("file")), "x"));
    const TranscriptFileStore store{TranscriptArchive(folder.filePath(QStringLiteral("file/archive")))};
    const QList<MeetingRecording> recordings{recordingAt(QStringLiteral("/m/One")), recordingAt(QStringLiteral("/m/Two"))};
    const QList<Result<std::optional<QString>>> answers = store.savedTranscriptURLs(recordings, recordingIDsOf(recordings));
    ASSERT_EQ(answers.size(), 2);
    for (qsizetype index = 0; index < answers.size(); ++index) {
        ASSERT_FALSE(answers.at(index));
        EXPECT_EQ(answers.at(index).error().message, store.savedTranscriptURL(recordings.at(index)).error().message);
    }
}
