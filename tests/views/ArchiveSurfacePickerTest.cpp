// The switch between the archive's search and health surfaces, over a real view model that may refuse it.

#include "EventLoopWaiting.h"
#include "FailingWrites.h"
#include "TranscriptionWorkspaceTest.h"
#include "views/archive/ArchiveSurfacePicker.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QToolButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ArchiveSurfacePickerTest : public TranscriptionWorkspaceTest {
protected:
    static QToolButton *segment(const QWidget &picker, const QString &title)
    {
        for (QToolButton *button : picker.findChildren<QToolButton *>()) {
            if (button->text() == title)
                return button;
        }
        ADD_FAILURE() << "no segment " << title.toStdString();
        return nullptr;
    }
};

TEST_F(ArchiveSurfacePickerTest, ASegmentAsksTheViewModelToSwitchAndARefusalKeepsTheSurfaceShown)
{
    ArchiveSurfacePicker picker(workspace->navigation());
    picker.show();
    QToolButton *search = segment(picker, QStringLiteral("Search"));
    QToolButton *health = segment(picker, QStringLiteral("Health"));
    EXPECT_EQ(picker.accessibleName(), QStringLiteral("Transcript archive surface"));
    EXPECT_TRUE(search->isChecked());

    QTest::mouseClick(health, Qt::LeftButton);
    EXPECT_TRUE(workspace->navigation().isViewingArchiveHealth());
    EXPECT_TRUE(health->isChecked());
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_FALSE(workspace->navigation().isViewingArchiveHealth());
    EXPECT_TRUE(workspace->navigation().isViewingArchiveSearch());
    EXPECT_TRUE(search->isChecked());
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveHealth().isRefreshing(); }));

    // A click on the surface shown does nothing: the health check does not run again.
    QTest::mouseClick(health, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveHealth().isRefreshing(); }));
    QSignalSpy refreshes(&workspace->archiveHealth(), &ArchiveHealthController::isRefreshingChanged);
    QTest::mouseClick(health, Qt::LeftButton);
    EXPECT_TRUE(health->isChecked());
    EXPECT_EQ(refreshes.size(), 0);
    QTest::mouseClick(search, Qt::LeftButton);

    // A running transcription holds neither back: the picker goes where the view model goes.
    folders.meeting(QStringLiteral("Inbox/Planning"), at(9));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    ASSERT_TRUE(workspace->recordings().recording());
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "60000");
    workspace->transcription().transcribe();
    ASSERT_TRUE(workspace->transcription().isTranscribing());
    QTest::mouseClick(health, Qt::LeftButton);
    EXPECT_TRUE(workspace->navigation().isViewingArchiveHealth());
    EXPECT_TRUE(health->isChecked());
    EXPECT_FALSE(search->isChecked());
    EXPECT_TRUE(workspace->transcription().isTranscribing());

    workspace->transcription().cancelTranscription();
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, 60000));
}

TEST_F(ArchiveSurfacePickerTest, AnEditThatCannotBeWrittenHoldsTheSurfaceWhileTheUserStaysAndGoesAlongOnceWritten)
{
    const MeetingRecording monday = parsed(folders.meeting(QStringLiteral("Inbox/Monday"), at(9)));
    saveTranscript(monday);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    ArchiveSurfacePicker picker(workspace->navigation());
    picker.show();
    QToolButton *search = segment(picker, QStringLiteral("Search"));
    QToolButton *health = segment(picker, QStringLiteral("Health"));
    workspace->navigation().showArchiveSearch();
    workspace->archiveSearch().updateArchiveSearchQuery(QStringLiteral("Monday"));
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveSearch().archiveSearchResults().isEmpty(); }));
    QCoro::waitFor(
        workspace->archiveSearch().openArchiveSearchResult(workspace->archiveSearch().archiveSearchResults().first()));
    ASSERT_EQ(workspace->navigation().archiveScreen(), ArchiveScreen::openedFromSearch);
    ASSERT_TRUE(search->isChecked());

    FailingWrites failing(FailingWrites::Way::fileSizeLimit, fixture.archive);
    failing.stop();
    workspace->transcriptSession().updateTranscriptBlock(0, QStringLiteral("Budget approved."));
    workspace->transcriptSession().saveTypedTextNow();
    ASSERT_TRUE(waitUntil([&] { return workspace->unsavedWrites().holds(UnsavedWrites::Kind::transcript); }));

    fixture.platform->unsavedChangesAnswers = {WorkspacePlatformPort::UnsavedChangesAnswer::stay};
    QTest::mouseClick(health, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return fixture.platform->unsavedChangesQuestions.size() == 1; }));
    QTest::qWait(100);
    EXPECT_TRUE(search->isChecked());
    EXPECT_FALSE(health->isChecked());
    EXPECT_EQ(workspace->navigation().archiveScreen(), ArchiveScreen::openedFromSearch);
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    EXPECT_TRUE(workspace->shownTranscript().transcript()->body.contains(QStringLiteral("Budget approved.")));

    // Once the disk takes writes again, the same click writes the edit and switches without asking.
    failing.resume();
    QTest::mouseClick(health, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return workspace->navigation().isViewingArchiveHealth(); }));
    EXPECT_TRUE(health->isChecked());
    EXPECT_FALSE(search->isChecked());
    EXPECT_EQ(fixture.platform->unsavedChangesQuestions.size(), 1);
    EXPECT_FALSE(workspace->unsavedWrites().holds(UnsavedWrites::Kind::transcript));
    const std::optional<TranscriptDocument> written = savedTranscript(monday);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->body.contains(QStringLiteral("Budget approved.")));
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveHealth().isRefreshing(); }));
}

} // namespace
