/*
 * Exercises the inbox scanner on real files in a temporary folder, and its signature and
 * fingerprint functions on hand-built recordings. The scanner is handed its past on each call: a
 * test passes one scan's fingerprints into the next, and the source carries the IDs and signatures
 * already known. A recording therefore moves from unseen, to seen, to stable and new, and then,
 * once remember() has stored it, to recognized. The order of writes, scans and remember() calls is
 * what each scenario tests, so moving one changes its meaning.
 */
#include "MediaFixtures.h"
#include "platform/FileIdentity.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingInboxScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// A watched folder in a temporary place, written between scans the way a meeting tool writes it. File
// times are set explicitly and every scan is given its own "now", so no test waits.
class RecordingInboxScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
        // folder.
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("Inbox")));
        m_source = RecordingSource::forFolder(path(QStringLiteral("Inbox")));
    }

    QString path(const QString &relativePath) const { return m_root.filePath(relativePath); }

    // Writes (or appends to) a file of the inbox and gives it the modification time `modified`.
    void write(const QString &relativePath, const QByteArray &contents, const QDateTime &modified,
               QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        // The assertions below return from this helper only, which is why it must return void; the
        // calling test carries on after a failure.
        const QString filePath = path(QStringLiteral("Inbox/") + relativePath);
        // mkpath also succeeds when the folder already exists, so the same helper serves for first
        // writes and later changes.
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        QFile file(filePath);
        ASSERT_TRUE(file.open(mode)) << filePath.toStdString();
        ASSERT_EQ(file.write(contents), contents.size());
        // Buffered bytes must reach the file before its time is set, or the write on closing would
        // replace the chosen time with the real one. The time is set while the file is still open,
        // as setFileTime requires.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    void touch(const QString &relativePath, const QDateTime &modified)
    {
        // Append mode with no bytes leaves the contents alone; the default WriteOnly would
        // truncate the file and change its size too.
        write(relativePath, QByteArray(), modified, QIODevice::Append);
    }

    RecordingInboxScanResult scan(const QHash<QString, RecordingInboxScanner::Fingerprint> &previous,
                                  const QDateTime &now) const
    {
        // Neither the source nor the previous fingerprints are changed here, so a test can repeat
        // a scan from the same starting point with another time. A failed scan is recorded as a
        // test failure and gives an empty result, which callers can still query.
        Result<RecordingInboxScanResult> result = m_scanner.scan(m_source, m_parser, previous, now);
        EXPECT_TRUE(result) << (result ? "" : result.error().message.toStdString());
        return result.value_or(RecordingInboxScanResult());
    }

    // What the workspace does with a successful scan: everything recognised or newly reported becomes known.
    void remember(const RecordingInboxScanResult &result)
    {
        // Both the ID and the signature are stored, because either is enough for a later scan to
        // recognize the recording.
        for (const QSet<QString> &ids : {result.recognizedRecordingIDs, result.stableNewRecordingIDs}) {
            for (const QString &id : ids) {
                m_source.knownRecordingIDs.insert(id);
                m_source.knownRecordingSignatures.insert(result.signatures.value(id));
            }
        }
    }

    static QDateTime at(double secondsAfterStart)
    {
        // UTC keeps the offsets free of daylight saving shifts. Fractions survive to the
        // millisecond: at(7.9) is 7900 ms after the start.
        static const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        return start.addMSecs(static_cast<qint64>(secondsAfterStart * 1000));
    }

    QTemporaryDir m_root;
    RecordingSource m_source;
    RecordingFolderParser m_parser;
    RecordingInboxScanner m_scanner;
};

// An empty result gives an empty ID rather than calling first() on an empty list. With several
// recordings the expectation fails and an arbitrary ID comes back, as a hash has no fixed order.
QString onlyID(const RecordingInboxScanResult &result)
{
    EXPECT_EQ(result.recordings.size(), 1);
    return result.recordings.isEmpty() ? QString() : result.recordings.keys().first();
}

} // namespace

TEST_F(RecordingInboxScannerTest, ReportsARecordingOnceItIsStableAndNeverAgain)
{
    write(QStringLiteral("Standup/meeting.m4a"), "fake", at(0));

    // The first sight of a recording is never stable, however old its files.
    const RecordingInboxScanResult first = scan({}, at(600));
    const QString id = onlyID(first);
    // Four bytes of "fake" and the file's own time. The third member stays empty here, where the
    // file is not dated ahead of the scan.
    EXPECT_EQ(first.fingerprints.value(id), (RecordingInboxScanner::Fingerprint{4, at(0), {}}));
    EXPECT_EQ(first.recordings.value(id).folderName, QStringLiteral("Standup"));
    EXPECT_TRUE(first.signatures.contains(id));
    EXPECT_TRUE(first.stableNewRecordingIDs.isEmpty());
    EXPECT_TRUE(first.recognizedRecordingIDs.isEmpty());

    // The fingerprint matches the one from 600 and the file is 604 seconds old, so both conditions
    // for stability hold.
    const RecordingInboxScanResult second = scan(first.fingerprints, at(604));
    EXPECT_EQ(second.stableNewRecordingIDs, QSet<QString>{id});
    EXPECT_TRUE(second.recognizedRecordingIDs.isEmpty());
    remember(second);

    // Once known it is never reported again, even as a second recording arrives beside it.
    write(QStringLiteral("Retro/meeting.m4a"), "other", at(605));
    // The new file is already 95 seconds old, but its recording is missing from the second scan's
    // fingerprints, so this counts as its first sight. The fourth scan can then report it.
    const RecordingInboxScanResult third = scan(second.fingerprints, at(700));
    EXPECT_TRUE(third.stableNewRecordingIDs.isEmpty());
    EXPECT_EQ(third.recognizedRecordingIDs, QSet<QString>{id});
    EXPECT_EQ(third.recordings.size(), 2);

    const RecordingInboxScanResult fourth = scan(third.fingerprints, at(704));
    EXPECT_EQ(fourth.recognizedRecordingIDs, QSet<QString>{id});
    EXPECT_EQ(fourth.stableNewRecordingIDs.size(), 1);
    EXPECT_FALSE(fourth.stableNewRecordingIDs.contains(id));
}

TEST_F(RecordingInboxScannerTest, StableOnlyOnceTheNewestChangeIsEightSecondsOld)
{
    // The older file alone would be old enough; the newest change decides.
    write(QStringLiteral("Standup/meeting.m4a"), "fake", at(-100));
    write(QStringLiteral("Standup/chat.txt"), "hello", at(0));
    // The fingerprint covers the whole folder: 4 bytes of audio plus 5 of chat make 9, and the
    // later of the two times is kept.
    const RecordingInboxScanResult first = scan({}, at(0));
    const QString id = onlyID(first);
    EXPECT_EQ(first.fingerprints.value(id), (RecordingInboxScanner::Fingerprint{9, at(0), {}}));

    // The limit is inclusive: 7.9 seconds is too young and 8 is enough. Each case starts again
    // from the first scan's fingerprints, so the cases do not influence each other.
    const struct {
        double now;
        bool stable;
    } cases[] = {
        {-5, false}, // a change later than the scan
        {0, false},
        {7.9, false},
        {8, true},
        {11.9, true},
    };
    for (const auto &[now, stable] : cases)
        EXPECT_EQ(scan(first.fingerprints, at(now)).stableNewRecordingIDs.contains(id), stable) << now;
}

TEST_F(RecordingInboxScannerTest, AChangingRecordingIsNotStableUntilItStopsChanging)
{
    write(QStringLiteral("Standup/meeting.m4a"), "fake", at(0));
    const RecordingInboxScanResult first = scan({}, at(20));
    const QString id = onlyID(first);

    // Grown between the scans, with its old time put back: only the size tells.
    write(QStringLiteral("Standup/meeting.m4a"), "more", at(0), QIODevice::Append);
    // At 40 seconds the file is old enough by its date, so only the difference between 4 and 8
    // bytes holds it back.
    const RecordingInboxScanResult grown = scan(first.fingerprints, at(40));
    EXPECT_EQ(grown.fingerprints.value(id).byteCount, 8);
    EXPECT_TRUE(grown.stableNewRecordingIDs.isEmpty());

    // Touched without growing: only the time tells.
    touch(QStringLiteral("Standup/meeting.m4a"), at(30));
    // The change is 14 seconds old, past the limit, so age alone would pass it; the time differing
    // from the previous fingerprint is what stops it.
    const RecordingInboxScanResult touched = scan(grown.fingerprints, at(44));
    EXPECT_TRUE(touched.stableNewRecordingIDs.isEmpty());

    // Left alone since the previous scan, and long enough.
    EXPECT_EQ(scan(touched.fingerprints, at(48)).stableNewRecordingIDs, QSet<QString>{id});
}

// A camera or another computer with its clock ahead dates its files in the future: such a recording counts as
// stable once the scans have seen it unchanged for the interval, as a recording of sound dates does.
TEST_F(RecordingInboxScannerTest, FilesDatedAheadOfTheClockAreStableOnceSeenUnchangedForTheInterval)
{
    const struct {
        const char *name;
        qint64 aheadSeconds;
    } cases[] = {
        {"10 minutes ahead", 10 * 60},
        {"2 days ahead", 2 * 24 * 3600},
    };
    double now = 0;
    for (const auto &[name, aheadSeconds] : cases) {
        write(QString::fromLatin1(name) + QStringLiteral("/meeting.m4a"), "fake", at(now + double(aheadSeconds)));
        const RecordingInboxScanResult first = scan({}, at(now));
        const RecordingInboxScanResult second = scan(first.fingerprints, at(now + 4));
        EXPECT_TRUE(second.stableNewRecordingIDs.isEmpty()) << name << ": seen unchanged for 4 seconds only";
        // This is only 4 seconds after the second scan. The 8 seconds are reached because the
        // second scan's fingerprints carry the time of the first sight forward instead of
        // restarting it.
        const RecordingInboxScanResult third = scan(second.fingerprints, at(now + 8));
        ASSERT_EQ(third.stableNewRecordingIDs.size(), 1) << name;
        EXPECT_EQ(third.recordings.value(*third.stableNewRecordingIDs.begin()).folderName, QString::fromLatin1(name));
        // Earlier recordings stay in the inbox. Unless remembered, the first one would become
        // stable again in the next round, and the count of one would fail.
        remember(third);
        now += 100;
    }

    // The clock set back an hour between two scans: the watch starts again from the corrected time rather than
    // waiting for the clock to pass the first sighting again.
    write(QStringLiteral("Set back/meeting.m4a"), "fake", at(now + 3600));
    const RecordingInboxScanResult before = scan({}, at(now + 3600));
    // Here now is 200: the file and the scan before it stand at 3800, this scan at 204. The wait
    // counts from 204, so the scan at 212 is the first to complete it.
    const RecordingInboxScanResult after = scan(before.fingerprints, at(now + 4));
    EXPECT_TRUE(after.stableNewRecordingIDs.isEmpty());
    EXPECT_EQ(scan(after.fingerprints, at(now + 12)).stableNewRecordingIDs.size(), 1);
}

TEST_F(RecordingInboxScannerTest, AKnownIdentifierIsRecognizedWhateverItsFilesBecome)
{
    write(QStringLiteral("Standup/meeting.m4a"), "fake", at(0));
    const RecordingInboxScanResult first = scan({}, at(20));
    const QString id = onlyID(first);
    // Only the ID is stored, not the signature, so recognition below can come from the ID alone.
    // The rewrite takes the audio from 4 to 21 bytes, which changes its signature as well.
    m_source.knownRecordingIDs.insert(id);

    write(QStringLiteral("Standup/meeting.m4a"), "a different recording", at(21));
    write(QStringLiteral("Standup/captions.vtt"), "WEBVTT", at(21));
    const RecordingInboxScanResult later = scan(first.fingerprints, at(100));
    EXPECT_EQ(later.recognizedRecordingIDs, QSet<QString>{id});
    EXPECT_TRUE(later.stableNewRecordingIDs.isEmpty());
}

TEST_F(RecordingInboxScannerTest, ARecordingKnownBySignatureIsNotNewUnderANewIdentifier)
{
    write(QStringLiteral("Standup/meeting.m4a"), "fake", at(0));
    const RecordingInboxScanResult first = scan({}, at(20));
    const QString oldID = onlyID(first);
    remember(scan(first.fingerprints, at(24)));
    // Without this the checks below would say nothing about recognition, since the signature is
    // stored together with the ID.
    ASSERT_TRUE(m_source.knownRecordingIDs.contains(oldID));

    // Moved into a new folder: the folder is a new identity, the file keeps its own.
    ASSERT_TRUE(QDir(path(QStringLiteral("Inbox"))).mkdir(QStringLiteral("Standup (moved)")));
    // The new folder was made while the old one still existed, so the two cannot share an
    // identity. Renaming within the inbox keeps the file's identity and size, the parts its
    // signature is made of.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("Inbox/Standup/meeting.m4a")),
                              path(QStringLiteral("Inbox/Standup (moved)/meeting.m4a"))));
    ASSERT_TRUE(QDir(path(QStringLiteral("Inbox"))).rmdir(QStringLiteral("Standup")));

    const RecordingInboxScanResult moved = scan(first.fingerprints, at(30));
    // The moved folder is now unchanged since the previous scan and its file is 40 seconds old. It
    // would count as new if its signature were not known.
    const RecordingInboxScanResult again = scan(moved.fingerprints, at(40));
    const QString newID = onlyID(again);
    EXPECT_NE(newID, oldID);
    EXPECT_EQ(again.recognizedRecordingIDs, QSet<QString>{newID});
    EXPECT_TRUE(again.stableNewRecordingIDs.isEmpty());
    EXPECT_EQ(again.signatures.value(newID), first.signatures.value(oldID));
}

TEST_F(RecordingInboxScannerTest, SignaturesSortTheirPartsAsTextAndTheOlderFormIsRecognized)
{
    write(QStringLiteral("Standup/Meeting.M4A"), QByteArray(20, 'a'), at(0));
    write(QStringLiteral("Standup/chat.txt"), QByteArray(100, 'b'), at(0));
    // Identities differ on every run, so the expected text is built from the real files.
    const QString audio = fileIdentity(path(QStringLiteral("Inbox/Standup/Meeting.M4A"))).value();
    const QString chat = fileIdentity(path(QStringLiteral("Inbox/Standup/chat.txt"))).value();
    // Sorted as text, "100:" comes before "20:" although 20 is the smaller number. The older form
    // puts the lower-cased file name first in each part, so Meeting.M4A appears as meeting.m4a.
    const QString current = QStringLiteral("100:") + chat + QStringLiteral("|20:") + audio;
    const QString legacy = QStringLiteral("chat.txt:100:") + chat + QStringLiteral("|meeting.m4a:20:") + audio;

    m_source.knownRecordingSignatures = {legacy};
    // Nothing was seen before and the ID is not known, so the older signature alone makes the
    // match. The result still carries the current form.
    const RecordingInboxScanResult result = scan({}, at(20));
    const QString id = onlyID(result);
    EXPECT_EQ(result.signatures.value(id), current);
    EXPECT_EQ(RecordingInboxScanner::recordingSignature(result.recordings.value(id)), current);
    EXPECT_EQ(RecordingInboxScanner::legacyRecordingSignature(result.recordings.value(id)), legacy);
    EXPECT_EQ(result.recognizedRecordingIDs, QSet<QString>{id});
}

TEST(RecordingInboxScanner, FilesThatCannotBeReadFallBackToSizesAndTheImportDate)
{
    const QDateTime imported(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
    MeetingRecording gone;
    gone.folderPath = QStringLiteral("/nowhere/Call");
    gone.importedAt = imported;
    RecordingAsset audio;
    // No file exists at this path, so the size must come from the asset itself, the identity
    // becomes "unknown" and the import date stands in for the modification time.
    audio.path = QStringLiteral("/nowhere/Call/Call.m4a");
    audio.fileName = QStringLiteral("Call.m4a");
    audio.byteCount = 1024;
    gone.assets = {audio};
    EXPECT_EQ(RecordingInboxScanner::recordingSignature(gone), QStringLiteral("1024:unknown"));
    EXPECT_EQ(RecordingInboxScanner::legacyRecordingSignature(gone), QStringLiteral("call.m4a:1024:unknown"));
    EXPECT_EQ(RecordingInboxScanner::fingerprint(gone), (RecordingInboxScanner::Fingerprint{1024, imported, {}}));
}

TEST(RecordingInboxScanner, ByteTotalsHoldAtTheLargestValueInsteadOfOverflowing)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    MeetingRecording huge;
    // The total runs to largest - 4, then the second 6 would pass the limit by 2 and is held at
    // largest. The final 1 checks that a total already at the limit stays there.
    for (const qint64 size : {largest - 10, qint64(6), qint64(6), qint64(1)}) {
        RecordingAsset asset;
        asset.path = QStringLiteral("/nowhere/Huge/a.m4a");
        asset.byteCount = size;
        huge.assets.append(asset);
    }
    EXPECT_EQ(RecordingInboxScanner::fingerprint(huge).byteCount, largest);
}

TEST_F(RecordingInboxScannerTest, AFolderThatCannotBeParsedFailsTheScanWithTheParsersError)
{
    write(QStringLiteral("Standup/meeting.m4a"), "fake", at(0));
    m_source.path = path(QStringLiteral("Inbox/Standup/meeting.m4a"));
    // The scanner is called directly because the fixture's scan() treats failure as a test
    // failure. The path names an existing file, so the error is about its kind and not its
    // absence.
    const Result<RecordingInboxScanResult> onFile = m_scanner.scan(m_source, m_parser, {}, at(20));
    ASSERT_FALSE(onFile);
    EXPECT_TRUE(onFile.error().is(RecordingFolderParserError::notAFolder));

    m_source.path = path(QStringLiteral("Gone"));
    // A path with nothing at it fails as a file system error, and does not pass for an empty
    // inbox.
    const Result<RecordingInboxScanResult> gone = m_scanner.scan(m_source, m_parser, {}, at(20));
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind, Error::Kind::FileSystem);
}
