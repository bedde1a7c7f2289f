#include "TranscriptBuilders.h"
#include "services/RecentTranscriptFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A kept document must never stand for a file that changed since: replaced by a store's write (a new file),
// rewritten in place with another date, or removed.
TEST(RecentTranscriptFiles, AKeptTranscriptIsReadAgainOnceItsFileChanges)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Meeting.quorvane.json"));
    RecentTranscriptFiles &files = RecentTranscriptFiles::shared();

    ASSERT_TRUE(writeTranscriptFile(path, transcriptOf(QStringLiteral("/meetings/A"), QStringLiteral("First"))));
    ASSERT_EQ(files.read(path).value().title, QStringLiteral("First"));
    ASSERT_EQ(files.read(path).value().title, QStringLiteral("First"));

    ASSERT_TRUE(writeTranscriptFile(path, transcriptOf(QStringLiteral("/meetings/A"), QStringLiteral("Second"))));
    EXPECT_EQ(files.read(path).value().title, QStringLiteral("Second")) << "replaced by a write";

    // Rewritten in place, the same file with the same length and another date.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    ASSERT_TRUE(setModificationTime(path, date));
    ASSERT_EQ(files.read(path).value().title, QStringLiteral("Second"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray text = file.readAll();
        text.replace("Second", "Sequel");
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(text), text.size());
    }
    ASSERT_TRUE(setModificationTime(path, date.addSecs(1)));
    EXPECT_EQ(files.read(path).value().title, QStringLiteral("Sequel")) << "rewritten in place";

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(files.read(path)) << "removed";
}

} // namespace
