#pragma once

#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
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

// Which of the three tables of shown statuses a change replaced.
struct ChangedStatusTables {
    bool statuses = false;
    bool details = false;
    bool entries = false;
};

// What the recording list shows of its recordings' statuses at one moment.
struct ShownRecordingStatuses {
    QHash<QString, RecordingStatus> statuses;
    QHash<QString, QString> details;
    QHash<QString, RecordingIndexEntry> entries;

    // Puts the statuses in, but those `skips` turns down. A table is copied and changed only where a status
    // differs from it, so one that changes in nothing stays shared with whatever it was copied from.
    ChangedStatusTables apply(const QList<ResolvedRecordingStatus> &resolved,
                              const std::function<bool(const ResolvedRecordingStatus &)> &skips);
};

// Copies of shown tables with statuses put in, made on a worker, and what that changed: a first list puts in
// thousands, which the window takes whole while it still shows the tables they were copied from.
struct MadeStatusTables {
    ShownRecordingStatuses tables;
    ChangedStatusTables changes;

    static MadeStatusTables from(ShownRecordingStatuses shown, const QList<ResolvedRecordingStatus> &statuses);
};

// Statuses a worker wrote to the index, as the write left them, put into the tables shown when the write began.
struct StoredStatuses {
    QList<ResolvedRecordingStatus> statuses;
    MadeStatusTables applied;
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
    // `shown` with `differing` put in.
    MadeStatusTables applied;
};
