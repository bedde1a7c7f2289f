#pragma once

#include "models/Error.h"
#include "models/RecordingAsset.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One meeting, held in one folder. Derived lists and the identifier are computed on every access.
struct MeetingRecording {
    QString folderPath;
    QString folderName;
    // The folder's content modification date when it was parsed; the distant past when none was reported.
    QDateTime importedAt;
    // In file-name order when parsed; a stored copy keeps its stored order.
    QList<RecordingAsset> assets;
    // The folder's file identity text; none when the file system reports none.
    std::optional<QString> persistentID;

    // The identity of the recording everywhere: transcript file names, the recording index, the queue,
    // notifications.
    QString recordingID() const;
    // The identifier that older archives stored: the same digest without the folder's identity.
    QString legacyRecordingID() const;

    // Transcript, caption and chat files, in the order of `assets`.
    QList<RecordingAsset> existingTranscriptAssets() const;
    qsizetype existingTranscriptAssetCount() const;
    // The participant tracks, else the mixed audio files, in file-name order.
    QList<RecordingAsset> audioCandidates() const;
    QList<RecordingAsset> videoAssets() const;
    // What gets transcribed: the audio candidates, else the first video file alone, else nothing.
    QList<RecordingAsset> transcriptionCandidates() const;
    // The first of `transcriptionCandidates()` without building the list; null when there is none.
    const RecordingAsset *firstTranscriptionCandidate() const;

    QJsonObject toJson() const;
    static Result<MeetingRecording> fromJson(const QJsonObject &object);

    bool operator==(const MeetingRecording &) const = default;
};

// The identifiers of the recordings, in their order.
QStringList recordingIDsOf(const QList<MeetingRecording> &recordings);
