/*
 * Builds real folder trees on disk and checks how the parser turns them into meetings: which
 * entries become assets and of which kind, which folder counts as a meeting, in what order
 * meetings come and which error ends a parse. The fixture keeps two temporary folders, one for the
 * suite's generated speech and one for each test's own tree. A test places its entries, sets
 * modification times last, calls parse() and compares the result by relative path. Later tests add
 * a duration cache, parallel parses, names that are not UTF-8, paths too long to name and a tree
 * that changes while it is read.
 */
#include "MediaFixtures.h"
#include "NativeTreeRemoval.h"
#include "platform/FileIdentity.h"
#include "platform/NativePath.h"
#include "services/MediaDurationCache.h"
#include "services/RecordingFolderParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Kind = RecordingAssetKind;

// Each format of speech is made once per test program, when a test first asks for it, and copied into the
// test's own folder.
class RecordingFolderParserTest : public ::testing::Test {
protected:
    // media() and speechSeconds() depend on this folder, so they can be used only between here and
    // TearDownTestSuite.
    static void SetUpTestSuite() { s_media = new QTemporaryDir; }

    static void TearDownTestSuite()
    {
        // Destroying the QTemporaryDir removes the folder and the speech in it. The null pointer
        // leaves nothing stale should the suite be set up again in the same process.
        delete s_media;
        s_media = nullptr;
    }

    // The suite's speech in the given format ("m4a", "mp3", "wav", "mp4").
    static QString media(const char *format)
    {
        const QString made = s_media->filePath(QStringLiteral("speech.") + QLatin1String(format));
        // The file's presence is the only record that a format was made: "mp3" becomes speech.mp3,
        // and later calls return that same path.
        if (!QFileInfo::exists(made)) {
            if (QLatin1String(format) == QLatin1String("mp4"))
                makeSpeechVideo(made);
            else
                makeSpeechFile(made);
        }
        return made;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_media->isValid());
        ASSERT_TRUE(m_root.isValid());
    }

    QString path(const QString &relativePath) const { return m_root.filePath(relativePath); }

    // A copy of the suite's speech in the given format ("m4a", "mp3", "wav", "mp4").
    void placeMedia(const QString &relativePath, const char *format) const
    {
        // QFile::copy neither creates missing folders nor overwrites an existing file, so the
        // parent is made first and a test that replaces a recording must remove the old one. A
        // failed ASSERT leaves only this helper, not the test that called it.
        QDir().mkpath(QFileInfo(path(relativePath)).absolutePath());
        ASSERT_TRUE(QFile::copy(media(format), path(relativePath)))
            << relativePath.toStdString();
    }

    void placeText(const QString &relativePath, const QByteArray &contents = "text") const
    {
        writeTextFile(path(relativePath), contents);
    }

    // Creates the link at relativePath, below the test folder. The target is used as given, so
    // callers pass it through path() to make it absolute; the folder that holds the link must
    // exist already.
    void placeLink(const QString &relativePath, const QString &target) const
    {
        ASSERT_TRUE(QFile::link(target, path(relativePath))) << relativePath.toStdString();
    }

    // The native form of a path below the test folder, whose bytes need not be UTF-8.
    QByteArray rawPath(const QByteArray &relativePath) const
    {
        // Only the root goes through Qt's encoding; the relative bytes are appended untouched, so
        // names that no QString literal would give can be put on disk.
        return QFile::encodeName(m_root.path()) + '/' + relativePath;
    }

    void placeRawFile(const QByteArray &relativePath) const
    {
        // O_EXCL makes the call fail if the name is already taken, so two raw names that turned
        // out the same would be noticed. The file stays empty, which is enough where only its name
        // matters.
        const int file = ::open(rawPath(relativePath).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(file, 0) << relativePath.toStdString();
        ::close(file);
    }

    // Sets the entry's own modification time (after its contents are in place, which would change it).
    void setModified(const QString &relativePath, const QDateTime &date) const
    {
        // The first entry is the access time, the second the modification time. Nanoseconds are
        // zero, so the date read back equals a QDateTime of whole seconds. The final 0 follows
        // links, so callers pass real folders.
        const timespec times[2] = {{date.toSecsSinceEpoch(), 0}, {date.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(relativePath)).constData(), times, 0), 0);
    }

    // No argument means the whole test folder. Each call makes its own parser without a cache, so
    // parses share nothing and can run on several threads.
    Result<QList<MeetingRecording>> parse(const QString &relativePath = QString()) const
    {
        return RecordingFolderParser().recordings(relativePath.isEmpty() ? m_root.path() : path(relativePath));
    }

    // Each asset's path below the test folder with its kind.
    QMap<QString, Kind> kinds(const MeetingRecording &recording) const
    {
        // A map compares without regard to the order of the assets; tests that care about order
        // build a list instead.
        QMap<QString, Kind> found;
        for (const RecordingAsset &asset : recording.assets)
            found.insert(QDir(m_root.path()).relativeFilePath(asset.path), asset.kind);
        return found;
    }

    static QStringList folderNames(const QList<MeetingRecording> &recordings)
    {
        QStringList names;
        for (const MeetingRecording &recording : recordings)
            names.append(recording.folderName);
        return names;
    }

    // A wave file of 44144 bytes, for example, gives 44100 / 44100 = 1 second. The first call also
    // makes the file if no test has asked for it yet.
    static double speechSeconds()
    {
        // espeak-ng writes 16-bit mono samples at 22.05 kHz behind a 44-byte header.
        return (QFileInfo(media("wav")).size() - 44) / (2.0 * 22050.0);
    }

    // GoogleTest makes a new fixture object for each test, so each starts with an empty folder of
    // its own.
    QTemporaryDir m_root;
    static inline QTemporaryDir *s_media = nullptr;
};

} // namespace

TEST_F(RecordingFolderParserTest, ClassifiesFilesByExtensionNameAndPlace)
{
    placeMedia(QStringLiteral("Meeting.m4a"), "m4a");
    placeMedia(QStringLiteral("Audio Record/Alice_1.m4a"), "m4a");
    placeMedia(QStringLiteral("Audio Record/Bob_2.m4a"), "m4a");
    // The keys serve both as the files to create and as the expected result. Case does not matter,
    // as "Team CHAT.TXT" and "AUDIO RECORD" show. A file name counts as a participant's when it
    // contains "audio record", as in "My audio recording.m4a", whereas the folder "audio
    // recordings" below is not entered.
    const QMap<QString, Kind> expected{
        {QStringLiteral("Meeting.m4a"), Kind::audio},
        {QStringLiteral("Audio Record/Alice_1.m4a"), Kind::participantAudio},
        {QStringLiteral("Audio Record/Bob_2.m4a"), Kind::participantAudio},
        {QStringLiteral("Audio Record/AUDIO RECORD/Carol_3.wav"), Kind::participantAudio},
        {QStringLiteral("Audio Record/notes.txt"), Kind::transcript},
        {QStringLiteral("Audio Record/subtitles.vtt"), Kind::captions},
        {QStringLiteral("My audio recording.m4a"), Kind::participantAudio},
        {QStringLiteral("Team CHAT.TXT"), Kind::chatText},
        {QStringLiteral("chat-export.htm"), Kind::chatText},
        {QStringLiteral("Notes.Markdown"), Kind::transcript},
        {QStringLiteral("summary.html"), Kind::transcript},
        {QStringLiteral("agenda.md"), Kind::transcript},
        {QStringLiteral("Call.SRT"), Kind::captions},
        {QStringLiteral("talk.mov"), Kind::video},
        {QStringLiteral("screen.MP4"), Kind::video},
        {QStringLiteral("mix.aac"), Kind::audio},
        {QStringLiteral("mix.flac"), Kind::audio},
        {QStringLiteral("mix.ogg"), Kind::audio},
        {QStringLiteral("MIX.WAV"), Kind::audio},
        {QStringLiteral("mix.mp3"), Kind::audio},
    };
    // The three real recordings are already there and are kept; the rest get plain text, even the
    // ones named as audio or video, since the kind comes from the name and place and not from the
    // contents.
    for (auto entry = expected.begin(); entry != expected.end(); ++entry) {
        if (!QFileInfo::exists(path(entry.key())))
            placeText(entry.key());
    }
    // Passed over: unknown extensions, hidden files, folders other than a chain of "audio record" folders,
    // and symbolic links, which are neither files nor folders.
    for (const char *ignored : {"clip.m4v", "archive.zip", "README", "m4a", ".hidden.m4a", ".hidden/x.m4a",
                                "audio recordings/y.m4a", "notes/z.m4a", "Audio Record/extra/x.m4a"})
        placeText(QLatin1String(ignored));
    placeLink(QStringLiteral("linked.m4a"), path(QStringLiteral("Meeting.m4a")));
    // Differs from the real folder only in case, so it needs a file system that tells the two
    // apart. Were the link followed, its tracks would appear a second time under "audio record/".
    placeLink(QStringLiteral("audio record"), path(QStringLiteral("Audio Record")));

    const Result<QList<MeetingRecording>> parsed = parse();
    ASSERT_TRUE(parsed) << parsed.error().message.toStdString();
    ASSERT_EQ(parsed->size(), 1);
    const MeetingRecording &meeting = parsed->first();
    // Equality of the whole map covers both directions: each expected file was found, and none of
    // the ignored entries got in.
    EXPECT_EQ(kinds(meeting), expected);
    for (const RecordingAsset &asset : meeting.assets) {
        EXPECT_EQ(asset.fileName, QFileInfo(asset.path).fileName());
        EXPECT_EQ(asset.byteCount, QFileInfo(asset.path).size()) << asset.fileName.toStdString();
    }
}

TEST_F(RecordingFolderParserTest, ReadsDurationsOnlyOfMediaThatDecodes)
{
    placeMedia(QStringLiteral("m4a.m4a"), "m4a");
    placeMedia(QStringLiteral("mp3.mp3"), "mp3");
    placeMedia(QStringLiteral("wav.wav"), "wav");
    placeMedia(QStringLiteral("video.mp4"), "mp4");
    placeMedia(QStringLiteral("Audio Record/Alice_1.m4a"), "m4a");
    placeText(QStringLiteral("broken.m4a"), "this is no audio at all");
    placeText(QStringLiteral("empty.mp3"), QByteArray());
    placeText(QStringLiteral("speech.txt"), "media inside a text file has no duration");
    // Real audio under a caption name: it would decode if it were opened, so a missing duration
    // shows that the kind decides whether a file is read for one.
    QFile::copy(path(QStringLiteral("m4a.m4a")), path(QStringLiteral("captions.vtt")));

    const Result<QList<MeetingRecording>> parsed = parse();
    ASSERT_TRUE(parsed) << parsed.error().message.toStdString();
    ASSERT_EQ(parsed->size(), 1);
    const double speech = speechSeconds();
    // Guards the comparison below: with speech near zero, a duration of nothing would pass within
    // the tolerance of 0.15 seconds.
    ASSERT_GT(speech, 0.5);
    QMap<QString, std::optional<double>> durations;
    for (const RecordingAsset &asset : parsed->first().assets)
        durations.insert(asset.fileName, asset.durationSeconds);
    // value() on a missing key also gives no duration, so without this count a file that was
    // dropped would pass as an untimed one. Five timed and four untimed files make nine.
    ASSERT_EQ(durations.size(), 9);
    for (const char *timed : {"m4a.m4a", "mp3.mp3", "wav.wav", "video.mp4", "Alice_1.m4a"}) {
        const std::optional<double> seconds = durations.value(QLatin1String(timed));
        ASSERT_TRUE(seconds) << timed;
        // Encoders pad and MP3 lengths are estimates: a tolerance, not equality.
        EXPECT_NEAR(*seconds, speech, 0.15) << timed;
    }
    for (const char *untimed : {"broken.m4a", "empty.mp3", "speech.txt", "captions.vtt"})
        EXPECT_FALSE(durations.value(QLatin1String(untimed))) << untimed;
}

// A later launch lists a folder as the first did without opening the media files that stayed as they were.
TEST_F(RecordingFolderParserTest, DurationsOfUnchangedFilesComeFromTheCache)
{
    // The cache lives outside the parsed tree, so its own file is never among the entries the
    // parser lists.
    QTemporaryDir archive;
    ASSERT_TRUE(archive.isValid());
    placeMedia(QStringLiteral("Monday/speech.m4a"), "m4a");
    placeText(QStringLiteral("Monday/broken.m4a"), "this is no audio at all");
    placeMedia(QStringLiteral("Tuesday/video.mp4"), "mp4");
    const Result<QList<MeetingRecording>> read = RecordingFolderParser().recordings(m_root.path());
    ASSERT_TRUE(read) << read.error().message.toStdString();

    // Parser and cache are temporaries that are gone after this statement, so what the test goes
    // on to read must have been written to disk by then.
    const Result<QList<MeetingRecording>> first =
        RecordingFolderParser(std::make_shared<MediaDurationCache>(archive.path())).recordings(m_root.path());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, *read);

    // What the cache holds is what a later launch lists: a duration put there shows that the file was not read.
    const QString cacheFile = archive.filePath(MediaDurationCache::fileName);
    QFile stored(cacheFile);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QJsonObject cache = QJsonDocument::fromJson(stored.readAll()).object();
    stored.close();
    QJsonObject files = cache.value(QStringLiteral("files")).toObject();
    // Three entries for two decodable files: the broken one is stored as well, so that its failure
    // need not be found out again.
    ASSERT_EQ(files.size(), 3);
    QJsonObject speechEntry = files.value(path(QStringLiteral("Monday/speech.m4a"))).toObject();
    // Only the duration is altered. The rest of the entry must stay as stored, or it would no
    // longer match the unchanged file.
    speechEntry.insert(QStringLiteral("durationSeconds"), 4242);
    // QJsonObject hands out copies, so each changed level has to be put back into the one above it
    // before the file is written.
    files.insert(path(QStringLiteral("Monday/speech.m4a")), speechEntry);
    cache.insert(QStringLiteral("files"), files);
    writeTextFile(cacheFile, QJsonDocument(cache).toJson());

    // Gives -1 when no asset has the name, which keeps a missing file apart from one that is
    // listed without a duration.
    const auto durationOf = [](const QList<MeetingRecording> &meetings, const QString &fileName) {
        for (const MeetingRecording &meeting : meetings) {
            for (const RecordingAsset &asset : meeting.assets) {
                if (asset.fileName == fileName)
                    return asset.durationSeconds;
            }
        }
        return std::optional<double>(-1);
    };
    // A new cache object made after the file was edited, standing for the next launch. The edited
    // 4242 can come only from the stored entry, as the speech is nowhere near that long.
    const RecordingFolderParser later(std::make_shared<MediaDurationCache>(archive.path()));
    const Result<QList<MeetingRecording>> unchanged = later.recordings(m_root.path());
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(durationOf(*unchanged, QStringLiteral("speech.m4a")), 4242);
    EXPECT_EQ(durationOf(*unchanged, QStringLiteral("broken.m4a")), std::nullopt);
    EXPECT_EQ(durationOf(*unchanged, QStringLiteral("video.mp4")), durationOf(*read, QStringLiteral("video.mp4")));

    // Another recording saved over the file is read again.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Monday/speech.m4a"))));
    // MP3 data under the old .m4a name. The path is the same, so the stored 4242 must be given up
    // because the file itself differs.
    placeMedia(QStringLiteral("Monday/speech.m4a"), "mp3");
    const Result<QList<MeetingRecording>> changed = later.recordings(m_root.path());
    ASSERT_TRUE(changed);
    // A missing duration becomes 0 here and fails the comparison instead of being dereferenced.
    EXPECT_NEAR(durationOf(*changed, QStringLiteral("speech.m4a")).value_or(0), speechSeconds(), 0.15);
}

TEST_F(RecordingFolderParserTest, AFolderWithARecognisedFileIsOneMeetingWithTheFolderIdentity)
{
    // This one file directly in the folder makes Chosen a meeting, so Monday and Tuesday, which
    // would be meetings on their own, are not listed. The audio record folder is still entered for
    // its track.
    placeText(QStringLiteral("Chosen/readme.txt"));
    placeMedia(QStringLiteral("Chosen/audio record/Alice_1.m4a"), "m4a");
    placeMedia(QStringLiteral("Chosen/Monday/Meeting.m4a"), "m4a");
    placeMedia(QStringLiteral("Chosen/Tuesday/Meeting.m4a"), "m4a");
    const QDateTime modified(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC);
    // Adding an entry to a folder changes that folder's modification time, so the date is set
    // after everything has been placed.
    setModified(QStringLiteral("Chosen"), modified);

    // Asked for with a trailing slash, which must not show up in the folder path or leave the
    // folder name empty.
    const Result<QList<MeetingRecording>> parsed = parse(QStringLiteral("Chosen/"));
    ASSERT_TRUE(parsed) << parsed.error().message.toStdString();
    ASSERT_EQ(parsed->size(), 1);
    const MeetingRecording &meeting = parsed->first();
    EXPECT_EQ(meeting.folderPath, path(QStringLiteral("Chosen")));
    EXPECT_EQ(meeting.folderName, QStringLiteral("Chosen"));
    EXPECT_EQ(meeting.importedAt, modified);
    EXPECT_EQ(kinds(meeting), (QMap<QString, Kind>{{QStringLiteral("Chosen/readme.txt"), Kind::transcript},
                                                   {QStringLiteral("Chosen/audio record/Alice_1.m4a"),
                                                    Kind::participantAudio}}));
    ASSERT_TRUE(meeting.persistentID);
    EXPECT_EQ(meeting.persistentID, fileIdentity(path(QStringLiteral("Chosen"))));

    // The folder keeps its identifier when it is renamed, though every path in it changes.
    ASSERT_TRUE(QDir(m_root.path()).rename(QStringLiteral("Chosen"), QStringLiteral("Renamed")));
    const Result<QList<MeetingRecording>> renamed = parse(QStringLiteral("Renamed"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->first().folderPath, path(QStringLiteral("Renamed")));
    // recordingID() has to survive the rename, while legacyRecordingID() is expected to change
    // with it.
    EXPECT_EQ(renamed->first().recordingID(), meeting.recordingID());
    EXPECT_NE(renamed->first().legacyRecordingID(), meeting.legacyRecordingID());
}

TEST_F(RecordingFolderParserTest, AFolderOfMeetingsListsSubfoldersNewestFirst)
{
    // C is made before A, so that a listing in creation order would differ from the order by name.
    placeMedia(QStringLiteral("C/Meeting.mp3"), "mp3");
    placeMedia(QStringLiteral("A/Meeting.m4a"), "m4a");
    // Placed out of order, with mixed case and numbers of different length. Plain byte order would
    // give "Track 10", "Track 2", "track 1"; the list expected below is 1, 2, 10.
    placeMedia(QStringLiteral("B/Track 10.m4a"), "m4a");
    placeMedia(QStringLiteral("B/Track 2.m4a"), "m4a");
    placeText(QStringLiteral("B/track 1.txt"));
    placeText(QStringLiteral("B/notes/ignored.txt"));
    placeText(QStringLiteral("D only a document/slides.pdf"));
    // Recognised files only below a folder that a meeting never enters: no meeting, and no failure.
    placeText(QStringLiteral("E nested/notes/minutes.txt"));
    // Not a recognised file, so its presence does not turn the whole test folder into a single
    // meeting.
    placeText(QStringLiteral("stray.pdf"));
    placeLink(QStringLiteral("F linked"), path(QStringLiteral("A")));
    const QDateTime today(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    const QDateTime yesterday = today.addDays(-1);
    // A and C share a date to test the tie, and B is newer than both. "E nested" gets the newest
    // date of all, so it would stand first if it were listed by mistake.
    setModified(QStringLiteral("A"), yesterday);
    setModified(QStringLiteral("B"), today);
    setModified(QStringLiteral("C"), yesterday);
    setModified(QStringLiteral("E nested"), today.addDays(1));

    const Result<QList<MeetingRecording>> parsed = parse();
    ASSERT_TRUE(parsed) << parsed.error().message.toStdString();
    // Equal dates keep the listing order, which is by name.
    EXPECT_EQ(folderNames(*parsed), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    ASSERT_EQ(parsed->size(), 3);
    EXPECT_EQ((*parsed)[0].importedAt, today);
    EXPECT_EQ((*parsed)[1].importedAt, yesterday);
    QStringList order;
    for (const RecordingAsset &asset : (*parsed)[0].assets)
        order.append(asset.fileName);
    EXPECT_EQ(order, (QStringList{QStringLiteral("track 1.txt"), QStringLiteral("Track 2.m4a"),
                                  QStringLiteral("Track 10.m4a")}));
}

TEST_F(RecordingFolderParserTest, FailsWithTheMessageOfEachCase)
{
    placeText(QStringLiteral("file.m4a"));
    QDir().mkpath(path(QStringLiteral("empty")));
    placeText(QStringLiteral("hidden only/.secret.m4a"));
    placeText(QStringLiteral("hidden only/.cache/meeting.m4a"));
    placeText(QStringLiteral("documents only/Monday/slides.pdf"));
    placeText(QStringLiteral("nested only/Monday/notes/minutes.txt"));
    placeText(QStringLiteral("nested only/Tuesday/extra/audio.m4a"));
    // The link is expected to give the same message as the file it leads to.
    placeLink(QStringLiteral("linked file"), path(QStringLiteral("file.m4a")));

    const QString notAFolder = QStringLiteral("Select a recording folder, not a file.");
    const QString nothingFound = QStringLiteral("No supported recording files were found in that folder.");
    // The last three cases do hold files, but none that a parse accepts: hidden ones, unsupported
    // ones and ones below folders that are not entered. They must end like an empty folder, not as
    // a success with an empty list.
    const struct {
        const char *chosen;
        QString message;
    } cases[] = {
        {"file.m4a", notAFolder},
        {"linked file", notAFolder},
        {"empty", nothingFound},
        {"hidden only", nothingFound},
        {"documents only", nothingFound},
        {"nested only", nothingFound},
    };
    for (const auto &testCase : cases) {
        const Result<QList<MeetingRecording>> parsed = parse(QLatin1String(testCase.chosen));
        ASSERT_FALSE(parsed) << testCase.chosen;
        EXPECT_EQ(parsed.error().message, testCase.message) << testCase.chosen;
        EXPECT_EQ(parsed.error().kind, Error::Kind::Failure) << testCase.chosen;
    }
    // The message is meant for the user; the code is what callers can test for, so both are
    // checked.
    EXPECT_TRUE(parse(QStringLiteral("file.m4a")).error().is(RecordingFolderParserError::notAFolder));
    EXPECT_TRUE(parse(QStringLiteral("empty")).error().is(RecordingFolderParserError::noRecordingFiles));

    // A folder that does not exist is a file system error naming the path, unlike the parser's own
    // failures above, which are of kind Failure.
    const Result<QList<MeetingRecording>> missing = parse(QStringLiteral("no such folder"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Error::Kind::FileSystem);
    EXPECT_TRUE(missing.error().message.contains(QStringLiteral("no such folder")));

    // None of the cases above produces this error, so its text is checked directly.
    EXPECT_EQ(describe(RecordingFolderParserError::unreadableFolder), QStringLiteral("Quorvane could not read that folder."));
}

TEST_F(RecordingFolderParserTest, ParsesTheSameFolderOnSeveralThreadsAtOnce)
{
    // The suffix of each name picks the format to copy. The temporary byte array lives until the
    // call has returned, so the pointer into it stays valid throughout.
    for (const char *name : {"One/Meeting.m4a", "One/Audio Record/Alice_1.m4a", "Two/Clip.mp4", "Two/Track 2.mp3"})
        placeMedia(QLatin1String(name), QFileInfo(QLatin1String(name)).suffix().toLatin1().constData());

    const Result<QList<MeetingRecording>> alone = parse();
    ASSERT_TRUE(alone);
    // Each slot starts as an error, so one that no thread filled would fail below. The vector has
    // its full size before the threads start, and each thread writes only its own element.
    std::vector<Result<QList<MeetingRecording>>> results(4, std::unexpected(Error::failure(QString())));
    {
        // The inner scope matters: leaving it destroys the jthreads, which joins them, so the
        // results are complete before they are read.
        std::vector<std::jthread> threads;
        for (auto &result : results)
            threads.emplace_back([&] { result = parse(); });
    }
    for (const auto &result : results) {
        ASSERT_TRUE(result) << result.error().message.toStdString();
        EXPECT_EQ(*result, *alone);
    }
}

TEST_F(RecordingFolderParserTest, AChosenFolderThatIsALinkToAFolderIsFollowed)
{
    placeMedia(QStringLiteral("Other disk/Recordings/Monday/Meeting.m4a"), "m4a");
    placeText(QStringLiteral("Other disk/Recordings/Tuesday/notes.txt"));
    placeLink(QStringLiteral("Recordings"), path(QStringLiteral("Other disk/Recordings")));
    placeLink(QStringLiteral("Monday link"), path(QStringLiteral("Other disk/Recordings/Monday")));
    // Inside the followed folder a link is still neither a file nor a folder.
    placeLink(QStringLiteral("Other disk/Recordings/Monday/linked.m4a"),
              path(QStringLiteral("Other disk/Recordings/Monday/Meeting.m4a")));
    const QDateTime modified(QDate(2026, 4, 5), QTime(6, 7, 8), Qt::UTC);
    // Set after the link inside Monday was made, since that also changes the folder's date.
    // Tuesday is one day later and therefore comes first.
    setModified(QStringLiteral("Other disk/Recordings/Monday"), modified);
    setModified(QStringLiteral("Other disk/Recordings/Tuesday"), modified.addDays(1));

    const Result<QList<MeetingRecording>> meetings = parse(QStringLiteral("Recordings"));
    ASSERT_TRUE(meetings) << meetings.error().message.toStdString();
    EXPECT_EQ(folderNames(*meetings), (QStringList{QStringLiteral("Tuesday"), QStringLiteral("Monday")}));
    ASSERT_EQ(meetings->size(), 2);
    // The path keeps the link that was chosen instead of being resolved to "Other disk".
    EXPECT_EQ(meetings->at(1).folderPath, path(QStringLiteral("Recordings/Monday")));

    // Chosen through a link, a meeting is the folder the link leads to, under the path that was chosen.
    const Result<QList<MeetingRecording>> linked = parse(QStringLiteral("Monday link"));
    ASSERT_TRUE(linked) << linked.error().message.toStdString();
    ASSERT_EQ(linked->size(), 1);
    const MeetingRecording &meeting = linked->first();
    EXPECT_EQ(meeting.folderPath, path(QStringLiteral("Monday link")));
    EXPECT_EQ(kinds(meeting), (QMap<QString, Kind>{{QStringLiteral("Monday link/Meeting.m4a"), Kind::audio}}));
    EXPECT_EQ(meeting.importedAt, modified);
    // Identity and date belong to the folder behind the link, so the meeting gets the same
    // recordingID whether it is reached through "Monday link" or through "Recordings".
    EXPECT_EQ(meeting.persistentID, fileIdentity(path(QStringLiteral("Other disk/Recordings/Monday"))));
    EXPECT_EQ(meeting.recordingID(), meetings->at(1).recordingID());
}

TEST_F(RecordingFolderParserTest, EntriesNamedInLatin1AreReadAndThoseTooDeepArePassedOver)
{
    placeMedia(QStringLiteral("Monday/Meeting.m4a"), "m4a");
    // Latin-1 names, which are not UTF-8: files beside the meeting and in its track folder, and a whole
    // meeting folder. Each is read under the name it has on disk.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Monday/Audio Record"))));
    // Both guards exist before the raw names do, so their destructors also run when an ASSERT
    // returns early, and they run before the fixture's own folder is destroyed.
    const NativeTreeRemoval mondayRemoval(path(QStringLiteral("Monday")));
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // break, the "e" would be read as part of \xdf.
    const NativeTreeRemoval latin1Removal(pathFromNative(rawPath("Gr\xfc\xdf" "e")));
    placeRawFile("Monday/Caf\xe9.m4a");
    placeRawFile("Monday/Audio Record/J\xfcrgen_1.m4a");
    ASSERT_EQ(::mkdir(rawPath("Gr\xfc\xdf" "e").constData(), 0700), 0);
    placeRawFile("Gr\xfc\xdf" "e/meeting.m4a");

    // A chain of folders whose paths grow longer than the system can name, with a recording at its bottom.
    const QString deep = path(QStringLiteral("Archive"));
    ASSERT_TRUE(QDir().mkpath(deep));
    // The destructor hands the tree to rm, so it goes away on an early return as well; it is
    // declared before the first of the deep folders is made.
    const struct DeepTreeRemoval {
        QString root;
        ~DeepTreeRemoval() { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), root}); }
    } removal{deep};
    int folder = ::open(QFile::encodeName(deep).constData(), O_DIRECTORY | O_RDONLY);
    const QByteArray component(200, 'd');
    // Each step names only its own 200 bytes, relative to the open parent. The 25 levels with
    // their slashes add 5025 bytes to the path, more than the 4096 Linux accepts in one call. A
    // failed open leaves -1, which ends the loop and is caught by the assertion after it.
    for (int depth = 0; depth < 25 && folder >= 0; ++depth) {
        ASSERT_EQ(::mkdirat(folder, component.constData(), 0700), 0);
        const int inner = ::openat(folder, component.constData(), O_DIRECTORY | O_RDONLY);
        ::close(folder);
        folder = inner;
    }
    ASSERT_GE(folder, 0);
    const int bottom = ::openat(folder, "meeting.m4a", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(bottom, 0);
    ::close(bottom);
    ::close(folder);

    const Result<QList<MeetingRecording>> parsed = parse();
    ASSERT_TRUE(parsed) << parsed.error().message.toStdString();
    const QString latin1Meeting = pathFromNative("Gr\xfc\xdf" "e");
    const QStringList meetingNames = folderNames(*parsed);
    // Compared as sets, because the folders keep whatever dates they got when they were made and
    // their order is therefore not fixed.
    EXPECT_EQ(QSet<QString>(meetingNames.begin(), meetingNames.end()), (QSet<QString>{QStringLiteral("Monday"), latin1Meeting}));
    ASSERT_EQ(parsed->size(), 2);
    const auto monday = std::ranges::find(*parsed, QStringLiteral("Monday"), &MeetingRecording::folderName);
    ASSERT_NE(monday, parsed->end());
    EXPECT_EQ(kinds(*monday), (QMap<QString, Kind>{{QStringLiteral("Monday/Meeting.m4a"), Kind::audio},
                                                   {QStringLiteral("Monday/") + pathFromNative("Caf\xe9.m4a"), Kind::audio},
                                                   {QStringLiteral("Monday/Audio Record/") + pathFromNative("J\xfcrgen_1.m4a"),
                                                    Kind::participantAudio}}));
    // Looking each asset up again by its path shows that the QString still turns back into the
    // exact bytes on disk, Latin-1 names included.
    for (const MeetingRecording &meeting : *parsed) {
        for (const RecordingAsset &asset : meeting.assets)
            EXPECT_TRUE(fileIdentity(asset.path)) << "the path leads to the file";
    }

    // Chosen on their own: the deep folder holds nothing the parser can reach, the meeting keeps its files.
    const Result<QList<MeetingRecording>> deepOnly = parse(QStringLiteral("Archive"));
    // The unreachable depth must end as "no recordings" and not as a file system error; in the
    // parse of the whole tree it must not spoil the other meetings either.
    ASSERT_FALSE(deepOnly);
    EXPECT_TRUE(deepOnly.error().is(RecordingFolderParserError::noRecordingFiles));
    const Result<QList<MeetingRecording>> meetingOnly = parse(QStringLiteral("Monday"));
    ASSERT_TRUE(meetingOnly) << meetingOnly.error().message.toStdString();
    EXPECT_EQ(meetingOnly->first().assets.size(), 3);
}

TEST_F(RecordingFolderParserTest, EntriesAppearingAndVanishingDuringAParseArePassedOver)
{
    placeText(QStringLiteral("Monday/notes.txt"));
    placeText(QStringLiteral("Tuesday/notes.txt"));
    // Files that are no recordings, listed before the temporary one, widen the moment in which it can vanish.
    for (int index = 0; index < 200; ++index)
        placeText(QStringLiteral("Monday/attachment %1").arg(index, 3, 10, QLatin1Char('0')));
    setModified(QStringLiteral("Tuesday"), QDateTime(QDate(2026, 1, 2), QTime(0, 0), Qt::UTC));
    setModified(QStringLiteral("Monday"), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));

    // While the folder is parsed, a recorder writes a temporary file beside a meeting and removes it, and
    // meeting folders arrive (moved into place from a hidden folder) and are taken away again.
    std::atomic<bool> stop = false;
    // A jthread joins when it is destroyed, but this loop watches only the stop flag. Nothing
    // before the flag is set may therefore return early, ASSERT included, or the join would wait
    // forever. The flag is declared first so that it outlives both threads.
    std::jthread temporaryFiles([&] {
        const QByteArray temporary = QFile::encodeName(path(QStringLiteral("Monday/upload.part")));
        while (!stop) {
            ::close(::open(temporary.constData(), O_WRONLY | O_CREAT, 0600));
            ::unlink(temporary.constData());
        }
    });
    std::jthread arrivingFolders([&] {
        const QByteArray staging = QFile::encodeName(path(QStringLiteral(".staging")));
        // Each round moves a folder that already holds its file into place with one rename, under
        // a new name, then empties and removes it. A scan can meet it full, empty or gone between
        // listing and reading.
        for (int round = 0; !stop; ++round) {
            const QByteArray arrived = QFile::encodeName(path(QStringLiteral("Arrived %1").arg(round)));
            ::mkdir(staging.constData(), 0700);
            ::close(::open((staging + "/notes.txt").constData(), O_WRONLY | O_CREAT, 0600));
            ::rename(staging.constData(), arrived.constData());
            ::unlink((arrived + "/notes.txt").constData());
            ::rmdir(arrived.constData());
        }
    });
    int failures = 0;
    QString firstFailure;
    for (int scan = 0; scan < 300; ++scan) {
        const Result<QList<MeetingRecording>> parsed = parse();
        // Arrived folders may or may not be in the result, depending on the moment, so only the
        // two lasting meetings are required.
        const bool expected = parsed && folderNames(*parsed).contains(QStringLiteral("Monday"))
            && folderNames(*parsed).contains(QStringLiteral("Tuesday"));
        // The counter rises only for failed scans, and the text is taken from the first of them,
        // so the message shows how the trouble began.
        if (!expected && failures++ == 0)
            firstFailure = parsed ? folderNames(*parsed).join(QStringLiteral(", ")) : parsed.error().message;
    }
    // Ends both loops; the threads themselves are joined when the test returns.
    stop = true;
    EXPECT_EQ(failures, 0) << "first failed scan: " << firstFailure.toStdString();
}
