#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/RecordingAsset.h"
#include "models/StoredName.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// A playable file of the meeting a transcript was made from, kept in the transcript for review.
struct ReviewMediaSource {
    enum class Context { mixedAudio, video, participantTrack };
    enum class Provenance { recordedAtTranscription, inferredFromCurrentRecording, associatedAtTranscriptImport };

    // The kind's stored name, ":" and the lower-cased relative path: the same file of the same meeting gets
    // the same id however often the sources are derived.
    QString id;
    // Relinking to another file replaces this and `fileName`; everything else stays.
    QString originalPath;
    // Below the meeting folder, letter case kept; the bare file name for a file outside it.
    QString relativePath;
    QString fileName;
    RecordingAssetKind kind = RecordingAssetKind::audio;
    Context context = Context::mixedAudio;
    std::optional<QString> participantName;
    // How many sources were made from the recording together with this one.
    qint64 sourceCount = 0;
    Provenance provenance = Provenance::recordedAtTranscription;

    // One source per transcription candidate of the recording, in candidate order.
    static QList<ReviewMediaSource> sources(const MeetingRecording &recording, Provenance provenance);
    static QString stableID(RecordingAssetKind kind, const QString &relativePath);

    QString displayName() const;
    std::optional<QString> contextDetail() const;

    QJsonObject toJson() const;
    static Result<ReviewMediaSource> fromJson(const QJsonObject &object);

    bool operator==(const ReviewMediaSource &) const = default;
};

template <>
struct StoredNames<ReviewMediaSource::Context> {
    static constexpr std::array table{
        std::pair{ReviewMediaSource::Context::mixedAudio, "mixedAudio"},
        std::pair{ReviewMediaSource::Context::video, "video"},
        std::pair{ReviewMediaSource::Context::participantTrack, "participantTrack"},
    };
};

template <>
struct StoredNames<ReviewMediaSource::Provenance> {
    static constexpr std::array table{
        std::pair{ReviewMediaSource::Provenance::recordedAtTranscription, "recordedAtTranscription"},
        std::pair{ReviewMediaSource::Provenance::inferredFromCurrentRecording, "inferredFromCurrentRecording"},
        std::pair{ReviewMediaSource::Provenance::associatedAtTranscriptImport, "associatedAtTranscriptImport"},
    };
};
