/*
 * Permission requests and posts are counted or recorded as the coroutines run, and only a held
 * permission that is still pending makes one of them wait. A set post failure is returned before
 * anything is appended, so the recorded posts are those that succeeded.
 */
#include "FakeRecordingNotifications.h"

#include <qcoro/qcorofuture.h>

QCoro::Task<Result<bool>> FakeRecordingNotifications::requestAuthorization()
{
    ++permissionRequests;
    if (heldPermission) {
        // The copy lives in the coroutine's frame, so the test may reset or replace heldPermission
        // while the request is waiting.
        const QFuture<Result<bool>> answer = *heldPermission;
        const Result<bool> answered = co_await answer;
        co_return answered;
    }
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

QCoro::Task<VoidResult> FakeRecordingNotifications::notifyNewRecordings(QList<MeetingRecording> recordings,
                                                                        QString sourceRootPath)
{
    if (postFailure)
        co_return std::unexpected(*postFailure);
    // value(0) yields a default-constructed recording for an empty list, so an empty batch is
    // recorded with a count of 0 instead of reading out of range.
    posts.append({recordings.value(0).recordingID(), std::move(sourceRootPath), recordings.size()});
    co_return VoidResult{};
}
