/*
 * Fills records from a path and fixed values without touching the disk.
 */
#include "RecordingBuilders.h"

#include <QFileInfo>

RecordingAsset assetAt(const QString &path, RecordingAssetKind kind)
{
    return RecordingAsset{.path = path, .fileName = QFileInfo(path).fileName(), .kind = kind, .byteCount = 5,
                          .durationSeconds = std::nullopt};
}

MeetingRecording recordingIn(const QString &folderPath, QList<RecordingAsset> assets)
{
    // The folder name is what follows the last slash: "/a/b" gives "b", while "/a/b/" would give
    // an empty name.
    return MeetingRecording{.folderPath = folderPath, .folderName = QFileInfo(folderPath).fileName(),
                            .importedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC),
                            .assets = std::move(assets), .persistentID = std::nullopt};
}
