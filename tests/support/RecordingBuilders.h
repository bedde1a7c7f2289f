#pragma once

#include "models/MeetingRecording.h"

#include <QList>
#include <QString>

// Recording records built by hand, for tests that need a meeting without parsing a folder.

// An asset named after the last component of its path.
RecordingAsset assetAt(const QString &path, RecordingAssetKind kind);

// A recording of the folder with these assets, imported at a fixed date and without a folder identity.
MeetingRecording recordingIn(const QString &folderPath, QList<RecordingAsset> assets);
