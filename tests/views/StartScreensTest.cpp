// The two start screens of the detail area: the first-launch screen with its ways in, and the transcripts
// section's search screen.

#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "WorkspaceTest.h"
#include "views/archive/ArchiveSurfacePicker.h"
#include "views/archive/SavedTranscriptSearchView.h"
#include "views/archive/TranscriptArchiveSearchView.h"
#include "views/frame/EmptyRecordingView.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Finds controls by the text a user reads, anywhere below the screen, so the tests do not depend
// on how the widgets are nested.
class StartScreensTest : public WorkspaceTest {
protected:
    static QStringList labelTexts(const QWidget &screen)
    {
        QStringList texts;
        for (QLabel *label : screen.findChildren<QLabel *>()) {
            // Labels without text are skipped so that they do not shift the positions compared
            // below.
            if (!label->text().isEmpty())
                texts.append(label->text());
        }
        return texts;
    }

    static QPushButton *button(const QWidget &screen, const QString &text)
    {
        for (QPushButton *candidate : screen.findChildren<QPushButton *>()) {
            if (candidate->text() == text)
                return candidate;
        }
        // A missing button is recorded with its text, which names the culprit before the null
        // result is used.
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
};

} // namespace

TEST_F(StartScreensTest, TheEmptyScreenOffersImportTheSampleTheSearchAndTheHealthOfTheArchive)
{
    EmptyRecordingView screen(EmptyRecordingView::Controllers{
        .archiveSearch = viewModel->archiveSearch(),
        .navigation = viewModel->navigation(),
        .peopleCatalog = viewModel->peopleCatalog(),
        .recordingImport = viewModel->recordingImport(),
        .sampleArchive = viewModel->sampleArchive(),
    });
    screen.show();
    // Only the first three texts are compared, in widget tree order; labels further on, such as
    // those of the embedded search, are left open.
    EXPECT_EQ(labelTexts(screen).mid(0, 3),
              (QStringList{QStringLiteral("Import a Recording Folder"),
                           QStringLiteral("Drop a local meeting recording folder here, or use Ctrl+O."),
                           QStringLiteral("Try speaker repair, search, timestamps, and export without downloading a "
                                          "model.")}));
    EXPECT_EQ(screen.findChildren<TranscriptArchiveSearchView *>().size(), 1);

    QTest::mouseClick(button(screen, QStringLiteral("Import Recording Folder…")), Qt::LeftButton);
    // The fake platform records the request instead of opening a dialog. The ASSERT guards the
    // first() that follows.
    ASSERT_EQ(fixture.platform->folderChoosers.size(), 1);
    EXPECT_EQ(fixture.platform->folderChoosers.first().title, QStringLiteral("Import Recording Folder"));

    QTest::mouseClick(button(screen, QStringLiteral("Explore the Included Sample")), Qt::LeftButton);
    // The sample does not have to be open when the click returns, so the test waits. It must be
    // showing before the next click, or the final check for no transcript would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return viewModel->shownTranscript().isSampleTranscript(); }));

    QTest::mouseClick(button(screen, QStringLiteral("View Archive Health")), Qt::LeftButton);
    EXPECT_TRUE(viewModel->navigation().isViewingArchiveHealth());
    // Going to the archive's health also closes the sample opened above.
    EXPECT_EQ(viewModel->shownTranscript().transcript(), std::nullopt);
}

TEST_F(StartScreensTest, TheSearchScreenHeadsTheSearchWithItsTitleAndTheSurfaceSwitch)
{
    SavedTranscriptSearchView screen(viewModel->navigation(), viewModel->archiveSearch(), viewModel->peopleCatalog());
    EXPECT_TRUE(labelTexts(screen).contains(QStringLiteral("Search Transcripts")));
    // Exactly one of each: a second switch or search on the screen would fail as surely as a
    // missing one.
    EXPECT_EQ(screen.findChildren<ArchiveSurfacePicker *>().size(), 1);
    EXPECT_EQ(screen.findChildren<TranscriptArchiveSearchView *>().size(), 1);
}
