#pragma once

#include "MeetingRecording.h"
#include "RecordingIndex.h"

#include <QString>

// A listed recording with what the inbox asks of it again and again while it refreshes: its identifier, a
// digest, and its shown status, worked out once for the whole refresh.
struct InboxRecording {
    MeetingRecording recording;
    QString recordingID;
    bool isIncludedSample = false;
    RecordingStatus status = RecordingStatus::new_;
};
