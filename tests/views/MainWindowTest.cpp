#include "EventLoopWaiting.h"
#include "MainWindow.h"
#include "MeetingFolders.h"
#include "QStringPrinting.h"
#include "RecordingFolderParser.h"
#include "WatchedRecordingNotificationRouter.h"
#include "WorkspaceTest.h"

#include <QTest>

namespace {

// A window over a view model that remembers one folder with two meetings.
class MainWindowTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        router.takePendingRecordingID();
        const QDateTime monday(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        folders.meeting(QStringLiteral("Meetings/Standup"), monday);
        folders.meeting(QStringLiteral("Meetings/Review"), monday.addDays(1));
        RecordingSourceStore(fixture.whisper.settings).add(folders.path(QStringLiteral("Meetings")));
        const auto parsed = RecordingFolderParser().recordings(folders.path(QStringLiteral("Meetings")));
        ASSERT_TRUE(parsed && parsed->size() == 2);
        review = parsed->at(0);
        standup = parsed->at(1);
        ASSERT_EQ(standup.folderName, QStringLiteral("Standup"));
    }

    std::optional<QString> openRecordingID() const
    {
        return viewModel->recording() ? std::optional(viewModel->recording()->recordingID()) : std::nullopt;
    }

    WatchedRecordingNotificationRouter &router = WatchedRecordingNotificationRouter::shared();
    MeetingFolders folders;
    MeetingRecording standup;
    MeetingRecording review;
};

TEST_F(MainWindowTest, TheWorkspaceStartsWhenTheWindowFirstAppearsNotWhenItIsMade)
{
    MainWindow window(*viewModel);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane"));
    QTest::qWait(200);
    EXPECT_TRUE(viewModel->recordingChoices().isEmpty());

    window.show();
    EXPECT_TRUE(waitUntil([&] { return viewModel->recordingChoices().size() == 2; }));
    window.resize(400, 300);
    EXPECT_EQ(window.size(), QSize(720, 640));
}

TEST_F(MainWindowTest, OfTwoClicksBeforeTheWindowAppearsOnlyTheLaterIsOpenedWhenItDoes)
{
    router.setPendingRecordingID(standup.recordingID());
    router.setPendingRecordingID(review.recordingID());

    MainWindow window(*viewModel);
    window.show();

    // Nothing is listed at the first appearance: the recording opens once the reload lists it.
    EXPECT_TRUE(waitUntil([&] { return openRecordingID() == review.recordingID(); }));
    EXPECT_EQ(router.takePendingRecordingID(), std::nullopt);
}

TEST_F(MainWindowTest, AClickWhileTheWindowIsOpenOpensItsRecordingAtOnceAndEmptiesTheSlot)
{
    MainWindow window(*viewModel);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return viewModel->recordingChoices().size() == 2; }));

    router.setPendingRecordingID(standup.recordingID());
    router.post(standup.recordingID());

    EXPECT_EQ(openRecordingID(), standup.recordingID());
    EXPECT_EQ(router.takePendingRecordingID(), std::nullopt);
}

} // namespace
