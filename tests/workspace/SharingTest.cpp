// Handing the shown transcript on: a temporary export offered through the desktop's menu, or an export saved
// where the user chooses.

#include "MediaFixtures.h"
#include "QStringPrinting.h"
#include "TranscriptBuilders.h"
#include "WhisperStandIn.h"
#include "ArchiveControllersTest.h"
#include "platform/FileContents.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSharingController.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SharingTest : public ArchiveControllersTest {
protected:
    void open(const QString &title)
    {
        TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/Weekly"), title);
        ASSERT_TRUE(store.transcripts().save(transcript));
        openFirstSearchResult(QStringLiteral("good morning"));
    }

    // What the store writes for the shown transcript in that format.
    QByteArray rendering(TranscriptExportFormat format) const
    {
        const QString path = scratch.filePath(QStringLiteral("expected.") + fileExtension(format));
        EXPECT_TRUE(store.exporter().exportFile(*controllers->shownTranscript().transcript(), format, path));
        return readFileContents(path).value_or(QByteArray());
    }

    QTemporaryDir scratch;
};

TEST_F(SharingTest, SharingWritesAFreshTemporaryExportAndOffersIt)
{
    open(QStringLiteral("Weekly"));
    const std::pair<TranscriptExportFormat, QString> formats[] = {
        {TranscriptExportFormat::html, QStringLiteral("Prepared HTML for sharing")},
        {TranscriptExportFormat::markdown, QStringLiteral("Prepared Markdown for sharing")},
        {TranscriptExportFormat::text, QStringLiteral("Prepared TXT for sharing")},
    };
    for (const auto &[format, status] : formats) {
        controllers->sharing().share(format);
        ASSERT_FALSE(fixture.platform->sharedFiles.isEmpty());
        const QString shared = fixture.platform->sharedFiles.last();
        EXPECT_EQ(QFileInfo(shared).fileName(), QStringLiteral("Weekly.") + fileExtension(format));
        EXPECT_EQ(readFileContents(shared).value_or(QByteArray()), rendering(format));
        EXPECT_EQ(controllers->statusAlerts().statusText(), status);
    }

    // Sharing again writes another file in another folder, and leaves the first one.
    controllers->sharing().share(TranscriptExportFormat::text);
    const QStringList shared = fixture.platform->sharedFiles;
    ASSERT_EQ(shared.size(), 4);
    EXPECT_NE(QFileInfo(shared[2]).absolutePath(), QFileInfo(shared[3]).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(shared[2]));
    EXPECT_TRUE(QFileInfo::exists(shared[3]));
}

TEST_F(SharingTest, AnExportThatCannotBeWrittenForSharingIsReported)
{
    open(QStringLiteral("Weekly"));
    // A file where the temporary folder should be: our private folder cannot be made below it.
    const QString notAFolder = scratch.filePath(QStringLiteral("not-a-folder"));
    writeTextFile(notAFolder, "x");
    const ScopedEnvironment temporary("TMPDIR", QFile::encodeName(notAFolder));
    controllers->sharing().share(TranscriptExportFormat::markdown);
    EXPECT_TRUE(fixture.platform->sharedFiles.isEmpty());
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Share failed"));
    ASSERT_TRUE(controllers->statusAlerts().errorMessage());
    EXPECT_FALSE(controllers->statusAlerts().errorMessage()->isEmpty());
}

TEST_F(SharingTest, ExportingProposesTheTitleAndWritesWhereTheUserChose)
{
    open(QStringLiteral("Weekly: review"));
    const QString chosen = scratch.filePath(QStringLiteral("For the team.md"));
    fixture.platform->saveAnswers = {chosen};
    controllers->sharing().exportTranscript(TranscriptExportFormat::markdown);
    EXPECT_EQ(fixture.platform->proposedSaveNames, QStringList{QStringLiteral("Weekly: review.md")});
    EXPECT_EQ(readFileContents(chosen).value_or(QByteArray()), rendering(TranscriptExportFormat::markdown));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Exported For the team.md"));

    // Cancelled: nothing written, nothing said.
    controllers->sharing().exportTranscript(TranscriptExportFormat::html);
    EXPECT_EQ(fixture.platform->proposedSaveNames.last(), QStringLiteral("Weekly: review.html"));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Exported For the team.md"));

    // A place that cannot be written: the alert says why, the status line stays.
    fixture.platform->saveAnswers = {chosen + QStringLiteral("/inside a file.txt")};
    controllers->sharing().exportTranscript(TranscriptExportFormat::text);
    ASSERT_TRUE(controllers->statusAlerts().errorMessage());
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Exported For the team.md"));
}

TEST_F(SharingTest, WithoutATranscriptNothingIsSharedOrExported)
{
    for (const TranscriptExportFormat format : allTranscriptExportFormats) {
        controllers->sharing().share(format);
        controllers->sharing().exportTranscript(format);
    }
    EXPECT_TRUE(fixture.platform->sharedFiles.isEmpty());
    EXPECT_TRUE(fixture.platform->proposedSaveNames.isEmpty());
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("No recording loaded"));
}

} // namespace
