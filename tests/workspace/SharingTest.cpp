// Handing the shown transcript on: a temporary export offered through the desktop's menu, or an export saved
// where the user chooses.

#include "FakePlatformPort.h"
#include "MediaFixtures.h"
#include "QStringPrinting.h"
#include "TranscriptBuilders.h"
#include "WhisperStandIn.h"
#include "ArchiveControllersTest.h"
#include "EventLoopWaiting.h"
#include "HeldStoreLock.h"
#include "platform/FileContents.h"
#include "services/TranscriptFileStore.h"
#include "workspace/PeopleController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSharingController.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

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
        const qsizetype sharedBefore = fixture.platform->sharedFiles.size();
        controllers->sharing().share(format);
        ASSERT_TRUE(waitUntil([&] { return fixture.platform->sharedFiles.size() > sharedBefore; }));
        const QString shared = fixture.platform->sharedFiles.last();
        EXPECT_EQ(QFileInfo(shared).fileName(), QStringLiteral("Weekly.") + fileExtension(format));
        EXPECT_EQ(readFileContents(shared).value_or(QByteArray()), rendering(format));
        EXPECT_EQ(controllers->statusAlerts().statusText(), status);
    }

    // Sharing again writes another file in another folder, and leaves the first one.
    controllers->sharing().share(TranscriptExportFormat::text);
    ASSERT_TRUE(waitUntil([&] { return fixture.platform->sharedFiles.size() == 4; }));
    const QStringList shared = fixture.platform->sharedFiles;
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
    EXPECT_TRUE(waitUntil([&] { return controllers->statusAlerts().statusText() == QStringLiteral("Share failed"); }));
    EXPECT_TRUE(fixture.platform->sharedFiles.isEmpty());
    ASSERT_TRUE(controllers->statusAlerts().errorMessage());
    EXPECT_FALSE(controllers->statusAlerts().errorMessage()->isEmpty());
}

// The chooser proposes the title as the file's name, offers the format's files, and starts where a user keeps
// documents, then where the last export went.
TEST_F(SharingTest, ExportingProposesTheTitleAndWritesWhereTheUserChose)
{
    open(QStringLiteral("Weekly: review"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString chosen = scratch.filePath(QStringLiteral("For the team.md"));
    fixture.platform->saveAnswers = {chosen};
    controllers->sharing().exportTranscript(TranscriptExportFormat::markdown);
    ASSERT_EQ(fixture.platform->saveChoosers.size(), 1);
    EXPECT_EQ(fixture.platform->saveChoosers.last().proposedFileName, QStringLiteral("Weekly: review.md"));
    EXPECT_EQ(fixture.platform->saveChoosers.last().nameFilter, QStringLiteral("Markdown (*.md)"));
    EXPECT_EQ(fixture.platform->saveChoosers.last().startFolder, documents);
    ASSERT_TRUE(waitUntil(
        [&] { return controllers->statusAlerts().statusText() == QStringLiteral("Exported For the team.md"); }));
    EXPECT_EQ(readFileContents(chosen).value_or(QByteArray()), rendering(TranscriptExportFormat::markdown));

    // Cancelled: nothing written, nothing said; it started where the last export went.
    controllers->sharing().exportTranscript(TranscriptExportFormat::html);
    const WorkspacePlatformPort::SaveChooser &html = fixture.platform->saveChoosers.last();
    EXPECT_EQ(html.proposedFileName, QStringLiteral("Weekly: review.html"));
    EXPECT_EQ(html.nameFilter, QStringLiteral("HTML page (*.html)"));
    EXPECT_EQ(html.startFolder, QFileInfo(chosen).absolutePath());
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Exported For the team.md"));

    // A place that cannot be written: the alert says why, the status line stays, and the next chooser still
    // starts where the last written export went.
    fixture.platform->saveAnswers = {chosen + QStringLiteral("/inside a file.txt")};
    controllers->sharing().exportTranscript(TranscriptExportFormat::text);
    EXPECT_EQ(fixture.platform->saveChoosers.last().nameFilter, QStringLiteral("Plain text (*.txt)"));
    ASSERT_TRUE(waitUntil([&] { return controllers->statusAlerts().errorMessage().has_value(); }));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Exported For the team.md"));
    controllers->sharing().exportTranscript(TranscriptExportFormat::text);
    EXPECT_EQ(fixture.platform->saveChoosers.last().startFolder, QFileInfo(chosen).absolutePath());
}

// Whole-archive work holds the people catalog's lock while it reads it; the export that names linked people is
// written on a worker, and shows the people as last changed in the window.
TEST_F(SharingTest, AnExportOfLinkedPeopleNeverHoldsTheWindow)
{
    open(QStringLiteral("Weekly"));
    const std::optional<Person> ada = controllers->peopleCatalog().createPerson(QStringLiteral("Ada"), std::nullopt);
    ASSERT_TRUE(ada);
    const QString speaker = controllers->shownTranscript().transcript()->speakerPaletteSlots.firstKey();
    controllers->peopleCatalog().assignPerson(ada->id, speaker);
    ASSERT_TRUE(controllers->peopleCatalog().updatePerson(ada->id, QStringLiteral("Ada Lovelace"), std::nullopt));
    std::optional<HeldStoreLock> held(std::in_place, fixture.archive + QStringLiteral("/People.json"),
                                      std::chrono::seconds(1));

    QElapsedTimer elapsed;
    elapsed.start();
    controllers->sharing().share(TranscriptExportFormat::text);
    const qint64 blocked = elapsed.elapsed();
    held.reset();

    EXPECT_LT(blocked, 200);
    ASSERT_TRUE(waitUntil([&] { return !fixture.platform->sharedFiles.isEmpty(); }));
    EXPECT_TRUE(readFileContents(fixture.platform->sharedFiles.first()).value_or(QByteArray()).contains("Ada Lovelace"));
}

TEST_F(SharingTest, WithoutATranscriptNothingIsSharedOrExported)
{
    for (const TranscriptExportFormat format : allTranscriptExportFormats) {
        controllers->sharing().share(format);
        controllers->sharing().exportTranscript(format);
    }
    EXPECT_TRUE(fixture.platform->sharedFiles.isEmpty());
    EXPECT_TRUE(fixture.platform->proposedSaveNames().isEmpty());
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("No recording loaded"));
}

} // namespace
