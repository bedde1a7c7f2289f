// The switch between the archive's search and health surfaces, over the application's navigation, whose way away
// from the shown transcript holds while an edit of it cannot be written and the user stays, as it does in the window.

#include "EventLoopWaiting.h"
#include "FailingWrites.h"
#include "FakePlatformPort.h"
#include "ShownTranscriptTestAccess.h"
#include "TranscriptBuilders.h"
#include "WorkspaceFixture.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "views/archive/ArchiveSurfacePicker.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllersOnDemand.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ArchiveSurfacePickerTest : public ::testing::Test {
protected:
    ArchiveSurfacePickerTest()
    {
        QObject::connect(&archiveHealth, &ArchiveHealthController::isRefreshingChanged, &picker, [this] {
            if (archiveHealth.isRefreshing())
                ++inspections;
        });
    }

    static QToolButton *segment(const QWidget &picker, const QString &title)
    {
        for (QToolButton *button : picker.findChildren<QToolButton *>()) {
            if (button->text() == title)
                return button;
        }
        ADD_FAILURE() << "no segment " << title.toStdString();
        return nullptr;
    }

    // A transcript in the window, which a switch of surface closes.
    void showTranscript()
    {
        controllers->shownTranscript().setTranscript(transcriptOf(QStringLiteral("/meetings/Weekly"),
                                                                  QStringLiteral("Weekly")));
    }
    bool showsTranscript() const { return controllers->shownTranscript().transcript().has_value(); }

    // The inspection the health surface asked for has ended, so the next one is counted apart.
    void finishInspection()
    {
        ASSERT_TRUE(waitUntil([this] { return !archiveHealth.isRefreshing(); }));
    }

    WorkspaceFixture fixture;
    std::unique_ptr<WorkspaceControllersOnDemand> controllers = fixture.makeControllersFor(
        [](WorkspaceControllersOnDemand &view) { view.navigation(); }, fixture.collaborators());
    WorkspaceNavigationController &navigation = controllers->navigation();
    ArchiveHealthController &archiveHealth = controllers->archiveHealth();
    ArchiveSurfacePicker picker{navigation};
    QToolButton *search = segment(picker, QStringLiteral("Search"));
    QToolButton *health = segment(picker, QStringLiteral("Health"));
    // The archive's inspections begun since the picker was made.
    int inspections = 0;
};

TEST_F(ArchiveSurfacePickerTest, ASegmentAsksTheNavigationToSwitchAndAClickOnTheShownSurfaceDoesNothing)
{
    picker.show();
    EXPECT_EQ(picker.accessibleName(), QStringLiteral("Transcript archive surface"));
    EXPECT_TRUE(search->isChecked());

    showTranscript();
    QTest::mouseClick(health, Qt::LeftButton);
    EXPECT_TRUE(navigation.isViewingArchiveHealth());
    EXPECT_TRUE(health->isChecked());
    EXPECT_EQ(inspections, 1);
    EXPECT_FALSE(showsTranscript());
    finishInspection();
    showTranscript();
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_FALSE(navigation.isViewingArchiveHealth());
    EXPECT_TRUE(navigation.isViewingArchiveSearch());
    EXPECT_TRUE(search->isChecked());
    EXPECT_FALSE(health->isChecked());
    EXPECT_FALSE(showsTranscript());

    // A click on the surface shown does nothing: the health check does not run again, and the transcript stays.
    showTranscript();
    QTest::mouseClick(health, Qt::LeftButton);
    EXPECT_FALSE(showsTranscript());
    finishInspection();
    showTranscript();
    QTest::mouseClick(health, Qt::LeftButton);
    EXPECT_TRUE(health->isChecked());
    EXPECT_EQ(inspections, 2);
    EXPECT_TRUE(showsTranscript());

    // Whatever else moves the window, the picker follows.
    navigation.setArchiveScreen(ArchiveScreen::search);
    EXPECT_TRUE(search->isChecked());
    EXPECT_FALSE(health->isChecked());
}

TEST_F(ArchiveSurfacePickerTest, WhileTheUserStaysWithTheShownTranscriptTheSurfaceItWasOpenedFromHolds)
{
    const TranscriptDocument weekly = transcriptOf(QStringLiteral("/meetings/Weekly"), QStringLiteral("Weekly"));
    ASSERT_TRUE(controllers->store().transcripts().save(weekly));
    ShownTranscriptTestAccess::show(*controllers, std::nullopt, weekly);
    ASSERT_EQ(navigation.archiveScreen(), ArchiveScreen::openedFromSearch);
    picker.show();
    ASSERT_TRUE(search->isChecked());

    // An edit the disk refuses is kept, and leaving the transcript asks the user, who stays.
    FailingWrites failing(FailingWrites::Way::fileSizeLimit, fixture.archive);
    failing.stop();
    controllers->transcriptSession().updateTranscriptBlock(0, QStringLiteral("Budget approved."));
    controllers->transcriptSession().saveTypedTextNow();
    ASSERT_TRUE(waitUntil([&] { return controllers->unsavedWrites().holds(UnsavedWrites::Kind::transcript); }));
    fixture.platform->unsavedChangesAnswers = {WorkspacePlatformPort::UnsavedChangesAnswer::stay};
    QTest::mouseClick(health, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return fixture.platform->unsavedChangesQuestions.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !controllers->unsavedWrites().isSettling(); }));
    EXPECT_TRUE(search->isChecked());
    EXPECT_FALSE(health->isChecked());
    EXPECT_EQ(navigation.archiveScreen(), ArchiveScreen::openedFromSearch);
    EXPECT_TRUE(showsTranscript());
    EXPECT_EQ(inspections, 0);

    // Once the disk takes writes again, the same click writes the edit and switches.
    failing.resume();
    QTest::mouseClick(health, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigation.isViewingArchiveHealth(); }));
    EXPECT_TRUE(health->isChecked());
    EXPECT_FALSE(search->isChecked());
    EXPECT_FALSE(showsTranscript());
    EXPECT_EQ(inspections, 1);
    EXPECT_EQ(fixture.platform->unsavedChangesQuestions.size(), 1);
    finishInspection();
}

} // namespace
