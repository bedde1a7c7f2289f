/*
 * Builds small archives in temporary folders, runs ArchiveHealthInspector over them and compares
 * the snapshot it returns with what was put on disk. The Archive helper writes the files and adds
 * up the bytes that should be counted, so a test can check the reported size without working it
 * out by hand. itemTitled() and titles() then pick single items or the whole order out of the
 * snapshot. The tests cover the listing of records, their media, the measuring of models, the sort
 * order, failures while reading and the comparison of two inspections.
 */
#include "RecordingBuilders.h"
#include "TranscriptBuilders.h"
#include "UnreachableEntry.h"
#include "platform/FileContents.h"
#include "services/ArchiveHealthInspector.h"
#include "services/RecordingIndexStore.h"
#include "services/TranscriptArchive.h"
#include "services/WhisperResourceResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <sys/statfs.h>

namespace {

// Spelled out in full because the test compares the whole text: a change of wording in the
// inspector has to be made here too.
const QString invalidExplanation = QStringLiteral(
    "Quorvane could not read this transcript record. It was left unchanged. Reveal the record in the file manager "
    "to inspect it or restore it from a backup.");

// Makes a record that differs between calls only in the arguments. The times are fixed, and the
// update lies a day after the creation, so a test can tell which of the two an item reports.
TranscriptDocument document(const QString &title, const QString &recordingFolderPath = QStringLiteral("/meetings/x"),
                            QList<ReviewMediaSource> sources = {})
{
    TranscriptDocument document;
    document.title = title;
    document.recordingFolderPath = recordingFolderPath;
    document.createdAt = QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6), Qt::UTC);
    document.updatedAt = QDateTime(QDate(2025, 2, 4), QTime(4, 5, 6), Qt::UTC);
    document.body = QStringLiteral("[00:01] Speaker 1\nHello.");
    document.reviewMediaSources = std::move(sources);
    return document;
}

// An archive folder with a record writer that keeps count of the bytes it put there.
struct Archive {
    // The order of these members matters: folder is initialised from root, and members are
    // initialised in the order they are declared. The path is only worked out here and nothing is
    // created, so the archive folder appears with the first write. Everything goes away with root.
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("Quorvane"));
    qint64 countedBytes = 0;

    QString path(const QString &relative) const { return QDir(folder).filePath(relative); }

    // `counted` says whether the file belongs to the archive folder's own bytes.
    QString write(const QString &relative, const QByteArray &contents, bool counted = true)
    {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns a string.
        EXPECT_TRUE(writeFileAtomically(path(relative), contents));
        // Writing the same path twice adds both sizes, so countedBytes matches the folder only
        // while each counted file is written once.
        if (counted)
            countedBytes += contents.size();
        return path(relative);
    }

    QString writeRecord(const QString &relative, const TranscriptDocument &document)
    {
        // The size is taken from the serialised bytes, so the count stays right when the JSON
        // format of a record changes.
        return write(relative, QJsonDocument(document.toJson()).toJson());
    }

    // With no model groups given, nothing outside the temporary folder is measured as a
    // transcription model, whatever the machine has installed. An empty speaker folder stands for
    // "DiarizationModels" inside the archive.
    ArchiveHealthInspector inspector(QList<QStringList> modelGroups = {}, QString speakerFolder = {}) const
    {
        return ArchiveHealthInspector(folder, std::move(modelGroups),
                                      speakerFolder.isEmpty() ? path(QStringLiteral("DiarizationModels")) : speakerFolder);
    }
};

// Returns a reference into the snapshot, so the snapshot must be a named variable that outlives
// it; calling this on a temporary would leave the reference dangling. With two items of the same
// title the first is returned.
const ArchiveHealthItem &itemTitled(const ArchiveHealthSnapshot &snapshot, const QString &title)
{
    const auto found = std::ranges::find(snapshot.items, title, &ArchiveHealthItem::title);
    // Throwing makes googletest report the test as failed with this message, where dereferencing
    // the end iterator would be undefined behaviour.
    if (found == snapshot.items.end())
        throw std::runtime_error(("no item titled " + title).toStdString());
    return *found;
}

// Keeps the order of the snapshot, so comparing with a list checks the sorting as well as which
// records were found.
QStringList titles(const ArchiveHealthSnapshot &snapshot)
{
    QStringList result;
    for (const ArchiveHealthItem &item : snapshot.items)
        result.append(item.title);
    return result;
}

} // namespace

TEST(ArchiveHealthInspector, NoArchiveFolderMeansNoItemsButModelsAreStillMeasured)
{
    QTemporaryDir root;
    const QString model = root.filePath(QStringLiteral("ggml-tiny.en-q5_1.bin"));
    ASSERT_TRUE(writeFileAtomically(model, QByteArray(1234, 'm')));
    // One group with one candidate. The speaker folder lies inside the archive folder that does
    // not exist, so it too is absent, and that must count as zero and not as an error.
    const ArchiveHealthInspector inspector(root.filePath(QStringLiteral("Quorvane")), {{model}},
                                          root.filePath(QStringLiteral("Quorvane/DiarizationModels")));

    const ArchiveHealthSnapshot snapshot = inspector.inspect().value();
    EXPECT_TRUE(snapshot.items.isEmpty());
    EXPECT_EQ(snapshot.playbackAvailableCount(), 0);
    EXPECT_EQ(snapshot.missingMediaItemCount(), 0);
    // The model's 1234 bytes and its one file are the only figures that are not zero.
    EXPECT_EQ(snapshot.storage, (ArchiveHealthStorage{0, 1234, 1, 0, 0}));
    // Inspecting only looks: it must not create the archive folder it failed to find.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("Quorvane"))));
    EXPECT_EQ(ArchiveHealthSnapshot::empty(), ArchiveHealthSnapshot());
}

TEST(ArchiveHealthInspector, ReportsEachRecordWithItsMediaAndLeavesUnreadableOnesAlone)
{
    Archive archive;
    const QString meeting = archive.root.filePath(QStringLiteral("Meetings/Weekly"));
    // The meeting lies beside the archive folder, not in it, so these media bytes must stay out of
    // the archive's size.
    ASSERT_TRUE(writeFileAtomically(meeting + QStringLiteral("/mixed.m4a"), "audio"));
    ASSERT_TRUE(writeFileAtomically(meeting + QStringLiteral("/moved/track.m4a"), "audio"));

    archive.writeRecord(QStringLiteral("Transcripts/Recording-both.quorvane.json"),
                        document(QStringLiteral("Both"), meeting,
                                 {audioReviewSource(meeting + QStringLiteral("/mixed.m4a"), QStringLiteral("mixed.m4a")),
                                  audioReviewSource(meeting + QStringLiteral("/gone.m4a"), QStringLiteral("gone.m4a"))}));
    // The stored path is stale, but the file is still below the recording folder.
    archive.writeRecord(QStringLiteral("Transcripts/Recording-moved.quorvane.json"),
                        document(QStringLiteral("Moved"), meeting,
                                 {audioReviewSource(QStringLiteral("/old/place/track.m4a"), QStringLiteral("moved/track.m4a"))}));
    // The same, without a recording folder to look in; and a source with no stored path at all.
    archive.writeRecord(QStringLiteral("Transcripts/Recording-lost.quorvane.json"),
                        document(QStringLiteral("Lost"), QString(),
                                 {audioReviewSource(QStringLiteral("/old/place/track.m4a"), QStringLiteral("moved/track.m4a")),
                                  audioReviewSource(QString(), QString())}));
    // The helper's default is a record without media sources, which is a state of its own and not
    // the same as missing media.
    archive.writeRecord(QStringLiteral("Samples/Quorvane-Sample.quorvane.json"), document(QStringLiteral("Sample")));
    const QByteArray malformed = "{\"title\": \"half a record";
    const QString broken = archive.write(QStringLiteral("Transcripts/Recording-abc.quorvane.json"), malformed);
    // A record that cannot be parsed gives no date, so the item has to fall back on the file's
    // modification time. A time long past cannot be mistaken for the moment the test wrote the
    // file.
    const QDateTime brokenTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    {
        QFile file(broken);
        // ReadWrite keeps the contents, while WriteOnly alone would cut the file to nothing. The
        // file must be open for its time to be set, and the block closes it before the inspection.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(brokenTime, QFileDevice::FileModificationTime));
    }

    const ArchiveHealthSnapshot snapshot = archive.inspector().inspect().value();
    // The order is by title, not by folder: "Sample" comes last although it lies in another folder
    // than the rest. The broken record goes by its file name without ".quorvane.json".
    EXPECT_EQ(titles(snapshot), (QStringList{"Both", "Lost", "Moved", "Recording-abc", "Sample"}));

    const ArchiveHealthItem &both = itemTitled(snapshot, QStringLiteral("Both"));
    EXPECT_EQ(both.transcriptHealth, ArchiveTranscriptHealth::readable);
    // One file that can be played is enough for the whole item to count as reachable, even with
    // the other one gone.
    EXPECT_EQ(both.mediaHealth, ArchiveMediaHealth::reachable);
    // References keep the order in which the record stores them. A missing one stays in the list
    // without a path, so it can still be named.
    EXPECT_EQ(both.mediaReferences,
              (QList<ArchiveHealthMediaReference>{
                  {QStringLiteral("audio:mixed.m4a"), QStringLiteral("Mixed audio: mixed.m4a"), meeting + QStringLiteral("/mixed.m4a")},
                  {QStringLiteral("audio:gone.m4a"), QStringLiteral("Mixed audio: gone.m4a"), std::nullopt}}));
    EXPECT_EQ(both.reachableMediaReferences().size(), 1);
    EXPECT_EQ(both.missingMediaReferences().size(), 1);
    EXPECT_EQ(both.updatedAt, document(QString()).updatedAt);
    EXPECT_EQ(both.id, archive.path(QStringLiteral("Transcripts/Recording-both.quorvane.json")));
    EXPECT_EQ(both.title, QStringLiteral("Both"));
    EXPECT_FALSE(both.invalidExplanation);

    const ArchiveHealthItem &moved = itemTitled(snapshot, QStringLiteral("Moved"));
    EXPECT_EQ(moved.mediaHealth, ArchiveMediaHealth::reachable);
    // The stored "/old/place/track.m4a" does not exist, so the path comes from the recording
    // folder joined with the relative "moved/track.m4a".
    EXPECT_EQ(moved.mediaReferences.first().url, QDir(meeting).filePath(QStringLiteral("moved/track.m4a")));

    const ArchiveHealthItem &lost = itemTitled(snapshot, QStringLiteral("Lost"));
    EXPECT_EQ(lost.mediaHealth, ArchiveMediaHealth::missing);
    EXPECT_EQ(lost.reachableMediaReferences().size(), 0);
    // Both sources count: the one whose relative path has no folder to be joined to, and the one
    // with no path at all.
    EXPECT_EQ(lost.missingMediaReferences().size(), 2);

    EXPECT_EQ(itemTitled(snapshot, QStringLiteral("Sample")).mediaHealth, ArchiveMediaHealth::notReferenced);

    const ArchiveHealthItem &invalid = itemTitled(snapshot, QStringLiteral("Recording-abc"));
    EXPECT_EQ(invalid.transcriptHealth, ArchiveTranscriptHealth::invalid);
    // Unknown and not missing: what an unreadable record refers to cannot be told, so it must not
    // raise the count of missing media below.
    EXPECT_EQ(invalid.mediaHealth, ArchiveMediaHealth::unknown);
    EXPECT_TRUE(invalid.mediaReferences.isEmpty());
    EXPECT_EQ(invalid.updatedAt, brokenTime);
    EXPECT_EQ(invalid.invalidExplanation, invalidExplanation);
    // The file must hold the same bytes after the inspection as before it.
    EXPECT_EQ(readFileContents(broken).value(), malformed);

    // "Both" has one of each; "Moved" plays; "Lost" does not.
    EXPECT_EQ(snapshot.playbackAvailableCount(), 2);
    EXPECT_EQ(snapshot.missingMediaItemCount(), 2);
    EXPECT_EQ(snapshot.storage.archiveFolderBytes, archive.countedBytes);
}

// A record is named after its recording's identifier, 64 hexadecimal digits: one that cannot be read is named
// after its recording where the recording index knows it, and after its file only where nothing else does.
TEST(ArchiveHealthInspector, AnUnreadableRecordIsNamedAfterItsRecordingWhereTheIndexKnowsIt)
{
    Archive archive;
    const MeetingRecording weekly = recordingIn(archive.root.filePath(QStringLiteral("Meetings/Weekly Sync")), {});
    // This entry in the index is the only place the title can come from, since the record written
    // below under the same identifier is cut off in the middle.
    ASSERT_TRUE(RecordingIndexStore(TranscriptArchive(archive.folder))
                    .upsertRecordingIndexEntry(weekly, RecordingStatus::transcriptSaved, std::nullopt));
    const QByteArray malformed = "{\"title\": \"half a record";
    archive.write(QStringLiteral("Transcripts/Recording-") + weekly.recordingID() + QStringLiteral(".quorvane.json"),
                  malformed);
    // Has the form of a real identifier, 64 hexadecimal digits, but no entry in the index, so its
    // file name is all that is left to show.
    const QString unknown = QStringLiteral("Recording-") + QString(64, QLatin1Char('a'));
    archive.write(QStringLiteral("Transcripts/") + unknown + QStringLiteral(".quorvane.json"), malformed);

    const ArchiveHealthSnapshot snapshot = archive.inspector().inspect().value();
    EXPECT_EQ(titles(snapshot), (QStringList{unknown, QStringLiteral("Weekly Sync")}))
        << titles(snapshot).join(QStringLiteral(", ")).toStdString();
    for (const ArchiveHealthItem &item : snapshot.items)
        EXPECT_EQ(item.transcriptHealth, ArchiveTranscriptHealth::invalid) << item.title.toStdString();
}

// Files written with false as the last argument must stay out of the archive's bytes. They are the
// model folders at the top and hidden entries; the rest is counted even where it is not a record.
TEST(ArchiveHealthInspector, ListsRecordsOutsideTheTopModelFoldersOnly)
{
    Archive archive;
    archive.write(QStringLiteral("Models/notes.quorvane.json"), "{}", false);
    // A real model name in the usual place, to show that transcription models are found through
    // the groups handed in and not by searching this folder.
    archive.write(QStringLiteral("Models/ggml-tiny.en-q5_1.bin"), QByteArray(100, 'm'), false);
    archive.write(QStringLiteral("DiarizationModels/segmentation.quorvane.json"), "{}", false);
    archive.write(QStringLiteral("DiarizationModels/deeper/embedding.bin"), QByteArray(300, 'e'), false);
    archive.write(QStringLiteral("DiarizationModels/.hidden"), QByteArray(50, 'h'), false);
    // The folder names only count at the top of the archive folder.
    archive.write(QStringLiteral("Transcripts/Models/inner.quorvane.json"), "not json");
    // Hidden files are passed over, and so is whatever lies in a hidden folder, as the next line
    // checks with a file whose own name is not hidden.
    archive.write(QStringLiteral("Transcripts/.hidden.quorvane.json"), "not json", false);
    archive.write(QStringLiteral(".cache/other.quorvane.json"), "not json", false);
    // Counted among the bytes, but not a record by its name.
    archive.write(QStringLiteral("Transcripts/Upper.QUORVANE.JSON"), "not json");
    archive.write(QStringLiteral("RecordingIndex.json"), "{}");
    // A link is not a record and adds no bytes, whatever it points at.
    ASSERT_TRUE(QFile::link(archive.path(QStringLiteral("RecordingIndex.json")),
                            archive.path(QStringLiteral("Transcripts/link.quorvane.json"))));

    const ArchiveHealthSnapshot snapshot = archive.inspector().inspect().value();
    // "inner" is the file name without its suffix, as the contents "not json" give no title.
    EXPECT_EQ(titles(snapshot), QStringList{QStringLiteral("inner")});
    // Three files make up the sum: 8 bytes each for the inner record and the upper-case name, and
    // 2 for the index, so 18.
    EXPECT_EQ(snapshot.storage.archiveFolderBytes, archive.countedBytes);
    // 2 bytes of "{}" and 300 from the file one folder deeper make 302. The 50 hidden bytes are
    // left out, and so the file count is 2.
    EXPECT_EQ(snapshot.storage.speakerModelBytes, 302);
    EXPECT_EQ(snapshot.storage.speakerModelFileCount, 2);
    // No model groups were given, so the "Models" folder's file is not a measured model.
    EXPECT_EQ(snapshot.storage.transcriptionModelFileCount, 0);
}

TEST(ArchiveHealthInspector, OrdersByTitleIgnoringCaseAndAccentsThenByPath)
{
    Archive archive;
    // The file names run against the order of the titles, so a listing left in path order would
    // fail. Two pairs differ only in case or accent, which leaves the path to decide between them.
    const QList<std::pair<QString, QString>> records{
        {"a.quorvane.json", "beta"},   {"b.quorvane.json", "alpha"},  {"c.quorvane.json", "Alpha"},
        {"d.quorvane.json", "eclair"}, {"e.quorvane.json", "\u00c9clair"}, {"f.quorvane.json", "Zed"},
    };
    for (const auto &[file, title] : records)
        archive.writeRecord(QStringLiteral("Transcripts/") + file, document(title));

    const ArchiveHealthSnapshot snapshot = archive.inspector().inspect().value();
    // "alpha" precedes "Alpha" because b comes before c in the paths, and "eclair" precedes its
    // accented twin because d comes before e. Compared by code point, the accented title would
    // land after "Zed".
    EXPECT_EQ(titles(snapshot), (QStringList{"alpha", "Alpha", "beta", "eclair", "\u00c9clair", "Zed"}));
}

TEST(ArchiveHealthInspector, CountsOnlyTheFirstExistingModelCandidateOfEachGroupOnce)
{
    Archive archive;
    const QString shared = archive.root.filePath(QStringLiteral("models/shared.bin"));
    const QString later = archive.root.filePath(QStringLiteral("models/later.bin"));
    // A folder with the name of a model file, to tell a check for existence from a check for a
    // file.
    const QString asFolder = archive.root.filePath(QStringLiteral("models/folder.bin"));
    ASSERT_TRUE(writeFileAtomically(shared, QByteArray(700, 's')));
    ASSERT_TRUE(writeFileAtomically(later, QByteArray(40, 'l')));
    ASSERT_TRUE(QDir().mkpath(asFolder));
    const QString absent = archive.root.filePath(QStringLiteral("models/absent.bin"));

    const QList<QStringList> groups{
        // The first existing candidate is a folder: the group adds nothing, the later file is never looked at.
        {absent, asFolder, later},
        {absent, shared, later},
        // The same file by another spelling of its path counts once.
        {archive.root.filePath(QStringLiteral("models/../models/shared.bin"))},
        {absent},
    };
    const ArchiveHealthStorage storage = archive.inspector(groups).inspect().value().storage;
    // Only shared.bin counts: the second group finds it after the absent candidate, and the third
    // names it again. The 40 bytes of later.bin never join the 700, as an earlier candidate exists
    // in both groups that list it.
    EXPECT_EQ(storage.transcriptionModelBytes, 700);
    EXPECT_EQ(storage.transcriptionModelFileCount, 1);
}

// Two failures with different weight. A model folder that cannot be read costs only its own
// figures, while an unreadable folder of records fails the whole inspection, so that a shortened
// list is not taken for a complete one. Each case has its own block, which ends the first entry's
// lifetime before the second is made.
TEST(ArchiveHealthInspector, AnEntryWhoseFlagsCannotBeReadStopsTheListingButNotAMeasurement)
{
    Archive archive;
    archive.writeRecord(QStringLiteral("Transcripts/Recording-a.quorvane.json"), document(QStringLiteral("A")));
    ASSERT_TRUE(QDir().mkpath(archive.path(QStringLiteral("DiarizationModels"))));
    {
        const UnreachableEntry unreachable(archive.path(QStringLiteral("DiarizationModels")));
        const Result<ArchiveHealthSnapshot> snapshot = archive.inspector().inspect();
        ASSERT_TRUE(snapshot);
        // The record is still listed although the unreachable folder lies in the same archive.
        EXPECT_EQ(snapshot->items.size(), 1);
        EXPECT_EQ(snapshot->storage.speakerModelFileCount, 0);
    }
    {
        const UnreachableEntry unreachable(archive.path(QStringLiteral("Transcripts")));
        const Result<ArchiveHealthSnapshot> snapshot = archive.inspector().inspect();
        ASSERT_FALSE(snapshot);
        EXPECT_EQ(snapshot.error().kind, Error::Kind::FileSystem);
    }
}

TEST(ArchiveHealthInspector, ByteSumsStopAtTheLargestValueInsteadOfWrapping)
{
    // Sparse files of 2^62 bytes need a file system that allows them; a memory file system does.
    struct statfs system {};
    // Elsewhere the test is skipped and not failed, because a file system that refuses such sizes
    // says nothing about the sums.
    if (::statfs("/dev/shm", &system) != 0 || system.f_type != 0x01021994 /* tmpfs */)
        GTEST_SKIP() << "no memory file system for sparse files";
    QTemporaryDir speakerModels(QStringLiteral("/dev/shm/quorvane-test-XXXXXX"));
    ASSERT_TRUE(speakerModels.isValid());
    for (const char *name : {"a.bin", "b.bin", "c.bin"}) {
        QFile file(speakerModels.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing an empty file sets its length without filling it, so the three files take up
        // next to no memory.
        ASSERT_TRUE(file.resize(qint64(1) << 62));
    }

    Archive archive;
    const ArchiveHealthStorage storage = archive.inspector({}, speakerModels.path()).inspect().value().storage;
    // Two files already come to 2^63, one more than a qint64 can hold, so the sum has to stop at
    // 2^63 - 1. The third file checks that it stays there when more is added, and the file count
    // below goes on regardless.
    EXPECT_EQ(storage.speakerModelBytes, std::numeric_limits<qint64>::max());
    EXPECT_EQ(storage.speakerModelFileCount, 3);
}

TEST(ArchiveHealthInspector, ApplicationSetUpLooksForEveryModelAndTheDiarizationFolderInsideTheArchive)
{
    // The constructor with the folder alone chooses the models itself. Only its settings are read
    // and nothing is inspected, so the path need not exist.
    const ArchiveHealthInspector inspector(QStringLiteral("/data/Quorvane"));
    // The order of the groups is compared too: the English model first, then the multilingual one.
    EXPECT_EQ(inspector.transcriptionModelURLGroups(),
              (QList<QStringList>{WhisperResourceResolver::modelCandidateURLs(WhisperModel::fastEnglish),
                                  WhisperResourceResolver::modelCandidateURLs(WhisperModel::multilingualQuality)}));
    EXPECT_EQ(inspector.speakerModelFolderURL(), QStringLiteral("/data/Quorvane/DiarizationModels"));
}

// Two inspections are compared by their records' fingerprints, not their transcripts: an edit that changes
// nothing else the screen shows must still tell the records apart, and a record read twice unchanged must not.
TEST(ArchiveHealthInspector, RecordsCompareEqualExactlyWhenTheirFilesAreUnchanged)
{
    Archive archive;
    const QString relative = QStringLiteral("Transcripts/Recording-weekly.quorvane.json");
    archive.writeRecord(relative, document(QStringLiteral("Weekly")));
    // An unreadable record takes part as well: it must compare equal to itself in both
    // comparisons, though it has no parsed contents to go by.
    archive.write(QStringLiteral("Transcripts/Recording-abc.quorvane.json"), "{\"title\": \"half a record");
    const ArchiveHealthSnapshot first = archive.inspector().inspect().value();
    const ArchiveHealthSnapshot again = archive.inspector().inspect().value();
    EXPECT_EQ(again, first);

    // Only the body changes. The title and both times come out of the helper the same as before,
    // so the fingerprint is what has to tell the two versions apart.
    TranscriptDocument edited = document(QStringLiteral("Weekly"));
    edited.body += QStringLiteral(" And goodbye.");
    archive.writeRecord(relative, edited);
    const ArchiveHealthSnapshot afterEdit = archive.inspector().inspect().value();
    const ArchiveHealthItem &editedItem = itemTitled(afterEdit, QStringLiteral("Weekly"));
    const ArchiveHealthItem &shownItem = itemTitled(first, QStringLiteral("Weekly"));
    EXPECT_NE(editedItem.recordFingerprint, shownItem.recordFingerprint) << "the same title, other bytes";
    EXPECT_NE(editedItem, shownItem);
    // The untouched record must stay equal across the edit, so a change in one file does not mark
    // its neighbours as changed.
    EXPECT_EQ(itemTitled(afterEdit, QStringLiteral("Recording-abc")), itemTitled(first, QStringLiteral("Recording-abc")));
}
