#pragma once

#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"

#include <QString>

// A listed recording with what the inbox asks of it again and again while it refreshes: its identifier, whether
// it is the included sample, and its shown status.
struct InboxRecording {
    MeetingRecording recording;
    QString recordingID;
    bool isIncludedSample = false;
    RecordingStatus status = RecordingStatus::new_;
};
