#include "FakeRecordingNotifications.h"

QCoro::Task<Result<bool>> FakeRecordingNotifications::requestAuthorization()
{
    ++permissionRequests;
    co_return permission;
}

QCoro::Task<VoidResult> FakeRecordingNotifications::notifyNewRecording(MeetingRecording recording,
                                                                       QString sourceRootPath)
{
    if (postFailure)
        co_return std::unexpected(*postFailure);
    posts.append({recording.recordingID(), std::move(sourceRootPath)});
    co_return VoidResult{};
}
