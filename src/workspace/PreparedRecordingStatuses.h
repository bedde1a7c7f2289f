#pragma once

#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The status of one listed recording as one reading of the index gives it.
struct ResolvedRecordingStatus {
    MeetingRecording recording;
    QString recordingID;
    RecordingStatus status = RecordingStatus::new_;
    std::optional<QString> detail;
    // Its stored entry, when it has one.
    std::optional<RecordingIndexEntry> entry;
    // The index does not hold the status and detail shown yet.
    bool needsWrite = false;
};

// What the recording list shows of its recordings' statuses at one moment.
struct ShownRecordingStatuses {
    QHash<QString, RecordingStatus> statuses;
    QHash<QString, QString> details;
    QHash<QString, RecordingIndexEntry> entries;
};

// A reload's statuses, worked out on its worker thread: they stand only while no status was saved since
// `statusSaveCount` was taken.
struct PreparedRecordingStatuses {
    QSet<QString> savedTranscriptIDs;
    QList<ResolvedRecordingStatus> resolved;
    quint64 statusSaveCount = 0;
    // What was shown when the reload began, and those of `resolved` that differ from it or that the index
    // lacks. While the same is shown, applying these alone does what applying all would, and a reload of a
    // long list that changed nothing costs the window nothing.
    ShownRecordingStatuses shown;
    QList<ResolvedRecordingStatus> differing;
};
