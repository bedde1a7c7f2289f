#pragma once

#include "models/MeetingRecording.h"

#include <QList>
#include <QString>

// What the recording list asks of every listed recording again and again, kept beside it in its order: worked
// out with the list, as the identifiers, digests of the recordings' files, would otherwise take longer than the
// rest of a long inbox's refresh.
struct ListedRecordingKey {
    QString recordingID;
    bool isIncludedSample = false;
};

// Recordings in list order with their keys.
struct ListedRecordings {
    QList<MeetingRecording> recordings;
    QList<ListedRecordingKey> keys;
};
