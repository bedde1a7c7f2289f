#pragma once

// The remembered recordings the list benchmarks generate: the same names for every benchmark that lists them.

#include "RecordingBuilders.h"

#include <QList>

// Meetings as a meeting tool names them, numbers inside names so that the natural order has work to do: a
// mixed recording, two participant tracks and a chat file each.
inline QList<MeetingRecording> generatedRecordings(int recordingCount)
{
    QList<MeetingRecording> recordings;
    for (int index = 0; index < recordingCount; ++index) {
        const QString folder = QStringLiteral("/meetings/Team %1 Weekly %2").arg(index % 37).arg(recordingCount - index);
        RecordingAsset mixed = assetAt(folder + QStringLiteral("/meeting.m4a"), RecordingAssetKind::audio);
        mixed.durationSeconds = 1800 + index;
        MeetingRecording recording = recordingIn(
            folder, {mixed, assetAt(folder + QStringLiteral("/Audio Record/Ana_1.m4a"), RecordingAssetKind::participantAudio),
                     assetAt(folder + QStringLiteral("/Audio Record/Ben_2.m4a"), RecordingAssetKind::participantAudio),
                     assetAt(folder + QStringLiteral("/chat.txt"), RecordingAssetKind::chatText)});
        recording.importedAt = recording.importedAt.addSecs(index * 60);
        recordings.append(recording);
    }
    return recordings;
}
