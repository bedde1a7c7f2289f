// The switch between the archive's search and health surfaces, over a real view model that may refuse it.

#include "EventLoopWaiting.h"
#include "TranscriptionWorkspaceTest.h"
#include "views/archive/ArchiveSurfacePicker.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/RecordingsController.h"
#include "workspace/TranscriptionController.h"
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

} // namespace
