#pragma once

#include "models/Error.h"
#include "models/StoredName.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>
#include <utility>

enum class RecordingAssetKind { video, audio, participantAudio, chatText, transcript, captions, unknown };

template <>
struct StoredNames<RecordingAssetKind> {
    static constexpr std::array table{
        std::pair{RecordingAssetKind::video, "video"},
        std::pair{RecordingAssetKind::audio, "audio"},
        std::pair{RecordingAssetKind::participantAudio, "participantAudio"},
        std::pair{RecordingAssetKind::chatText, "chatText"},
        std::pair{RecordingAssetKind::transcript, "transcript"},
        std::pair{RecordingAssetKind::captions, "captions"},
        std::pair{RecordingAssetKind::unknown, "unknown"},
    };
};

// One recognised file of a meeting, identified by its path.
struct RecordingAsset {
    QString path;
    QString fileName;
    RecordingAssetKind kind = RecordingAssetKind::unknown;
    qint64 byteCount = 0;
    // Only audio and video files have one, and only when it is positive and finite.
    std::optional<double> durationSeconds;

    // The speaker a participant track belongs to, from its file name ("Alice Smith_12.m4a" gives
    // "Alice Smith"), each run of line breaks and control characters in it made one blank; none for every
    // other kind.
    std::optional<QString> participantSpeakerName() const;

    QJsonObject toJson() const;
    static Result<RecordingAsset> fromJson(const QJsonObject &object);

    bool operator==(const RecordingAsset &) const = default;
};
