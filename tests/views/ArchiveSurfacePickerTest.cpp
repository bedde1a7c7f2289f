// The switch between the archive's search and health surfaces, over a real navigation whose way away from the shown
// transcript the test lets go or refuses, as the user's answer about edits that could not be written does.

#include "FakeArchiveHealthRefresher.h"
#include "NavigationOverDoubles.h"
#include "views/archive/ArchiveSurfacePicker.h"
#include "workspace/StatusAlertsController.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ArchiveSurfacePickerTest : public ::testing::Test {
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

    QTemporaryDir archive;
    StatusAlertsController statusAlerts;
    FakeArchiveHealthRefresher archiveHealth;
    NavigationOverDoubles surfaces{archive.path(), statusAlerts, archiveHealth};
    WorkspaceNavigationController &navigation = surfaces.navigation;
    FakeSavedTranscriptOpener &opener = surfaces.opener;
    ArchiveSurfacePicker picker{navigation};
    QToolButton *search = segment(picker, QStringLiteral("Search"));
    QToolButton *health = segment(picker, QStringLiteral("Health"));
};

TEST_F(ArchiveSurfacePickerTest, ASegmentAsksTheNavigationToSwitchAndAClickOnTheShownSurfaceDoesNothing)
{
    picker.show();
    EXPECT_EQ(picker.accessibleName(), QStringLiteral("Transcript archive surface"));
    EXPECT_TRUE(search->isChecked());

    QTest::mouseClick(health, Qt::LeftButton);
    EXPECT_TRUE(navigation.isViewingArchiveHealth());
    EXPECT_TRUE(health->isChecked());
    EXPECT_EQ(archiveHealth.refreshes, 1);
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_FALSE(navigation.isViewingArchiveHealth());
    EXPECT_TRUE(navigation.isViewingArchiveSearch());
    EXPECT_TRUE(search->isChecked());
    EXPECT_FALSE(health->isChecked());

    // A click on the surface shown does nothing: the health check does not run again.
    QTest::mouseClick(health, Qt::LeftButton);
    QTest::mouseClick(health, Qt::LeftButton);
    EXPECT_TRUE(health->isChecked());
    EXPECT_EQ(archiveHealth.refreshes, 2);
    EXPECT_EQ(opener.closes, 3);

    // Whatever else moves the window, the picker follows.
    navigation.setArchiveScreen(ArchiveScreen::search);
    EXPECT_TRUE(search->isChecked());
    EXPECT_FALSE(health->isChecked());
}

TEST_F(ArchiveSurfacePickerTest, WhileTheUserStaysWithTheShownTranscriptTheSurfaceItWasOpenedFromHolds)
{
    navigation.setArchiveScreen(ArchiveScreen::openedFromSearch);
    picker.show();
    ASSERT_TRUE(search->isChecked());

    opener.userStays = true;
    QTest::mouseClick(health, Qt::LeftButton);
    EXPECT_EQ(opener.refusedMoves, 1);
    EXPECT_TRUE(search->isChecked());
    EXPECT_FALSE(health->isChecked());
    EXPECT_EQ(navigation.archiveScreen(), ArchiveScreen::openedFromSearch);
    EXPECT_EQ(archiveHealth.refreshes, 0);

    // Once the transcript may be left, the same click switches.
    opener.userStays = false;
    QTest::mouseClick(health, Qt::LeftButton);
    EXPECT_TRUE(navigation.isViewingArchiveHealth());
    EXPECT_TRUE(health->isChecked());
    EXPECT_FALSE(search->isChecked());
    EXPECT_EQ(opener.closes, 1);
    EXPECT_EQ(archiveHealth.refreshes, 1);
}

} // namespace
