#include "WatchedInboxTest.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class WatchedFolderClockTest : public WatchedInboxTest {
protected:
    bool isListed(const QString &meetingFolder) const
    {
        return std::ranges::any_of(workspace->recordings().recordingChoices(), [&](const MeetingRecording &recording) {
            return recording.folderPath == meetingFolder;
        });
    }
};

} // namespace

// A camera with its clock two days ahead dates every file it writes in the future; the meeting still reaches
// the inbox, once the passes have seen it unchanged for the interval.
TEST_F(WatchedFolderClockTest, AMeetingDatedAheadOfTheClockIsReportedOnceSeenUnchanged)
{
    arrive(inbox, QStringLiteral("Kickoff"), fixture.now.addSecs(-600));
    watch(inbox);
    const QString visit = arrive(inbox, QStringLiteral("Site visit"), fixture.now.addDays(2));
    pass();
    pass();
    EXPECT_FALSE(isListed(visit)) << "seen unchanged for one interval only";

    pass();
    EXPECT_EQ(workspace->watching().watchedRecordingNotice(), QStringLiteral("1 completed recording added to the inbox"));
    EXPECT_TRUE(isListed(visit));
}
