#pragma once

#include "models/Error.h"
#include "models/JsonReader.h"
#include "models/MeetingRecording.h"
#include "models/StoredName.h"
#include "models/WhisperModel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <utility>

// Where one recording of the automatic transcription queue stands. Stored as "canceled", with one l.
enum class AutoTranscriptionQueueState { queued, inProgress, failed, canceled, completed };

template <>
struct StoredNames<AutoTranscriptionQueueState> {
    static constexpr std::array table{
        std::pair{AutoTranscriptionQueueState::queued, "queued"},
        std::pair{AutoTranscriptionQueueState::inProgress, "inProgress"},
        std::pair{AutoTranscriptionQueueState::failed, "failed"},
        std::pair{AutoTranscriptionQueueState::canceled, "canceled"},
        std::pair{AutoTranscriptionQueueState::completed, "completed"},
    };
};

// One recording of a watched folder waiting for, or done with, its automatic transcription. It keeps the
// model and language its folder had when it was queued.
struct AutoTranscriptionQueueItem {
    QUuid id;
    QString recordingID;
    // The recording as it was known when queued, with all its assets.
    MeetingRecording recording;
    // The watched folder it came from.
    QString sourceID;
    WhisperModel model = WhisperModel::fastEnglish;
    TranscriptionLanguage language = TranscriptionLanguage::english;
    QDateTime createdAt;
    // When its state or detail last changed.
    QDateTime updatedAt;
    AutoTranscriptionQueueState state = AutoTranscriptionQueueState::queued;
    // The last status or failure text shown with the item.
    std::optional<QString> statusDetail;
    // What a newer version stored with the item that this one does not read, written back as it was: the
    // item's other members, and the recording's object as stored, which is written in place of this version's
    // form of the recording for as long as the recording is the one read from it.
    RetainedJson unknownMembers{};
    RetainedJson storedRecording{};

    // "statusDetail" is left out when there is none.
    QJsonObject toJson() const;
    // Every member but "statusDetail" is required.
    static Result<AutoTranscriptionQueueItem> fromJson(const QJsonObject &object);

    bool operator==(const AutoTranscriptionQueueItem &) const = default;
};

// The whole persisted queue, items in the order the queue keeps them.
struct AutoTranscriptionQueueSnapshot {
    bool isPaused = false;
    QList<AutoTranscriptionQueueItem> items;
    // The members a newer version stored beside these two, written back as they were.
    RetainedJson unknownMembers{};

    // Not paused, no items.
    static AutoTranscriptionQueueSnapshot empty() { return {}; }

    QJsonObject toJson() const;
    // "isPaused" and "items" are both required; one bad item makes the whole snapshot unreadable.
    static Result<AutoTranscriptionQueueSnapshot> fromJson(const QJsonObject &object);

    bool operator==(const AutoTranscriptionQueueSnapshot &) const = default;
};
