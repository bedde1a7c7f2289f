#pragma once

#include <QList>

struct MeetingRecording;

// Putting a list of recordings in place of the one shown, as the remembered folders' reload puts its list.
class RecordingListApplying {
public:
    // With `selectSingleRecording`, a list of one user recording opens it in place of the list.
    virtual void applyRememberedRecordings(const QList<MeetingRecording> &recordings, bool selectSingleRecording) = 0;

protected:
    ~RecordingListApplying() = default;
};
