/*
 * Works out from a recording's assets which files to transcribe, which transcripts it already has
 * and what identifier it goes by, and converts the record to JSON and back. Participant tracks are
 * preferred to mixed audio, and that to video; the candidate list and its first entry are found by
 * separate code that must agree on this. The identifier hashes the persistent identity when there
 * is one, else the first candidate's path, else the folder's. Nothing is cached, so results follow
 * the fields as they stand.
 */
#include "models/MeetingRecording.h"

#include "models/JsonReader.h"
#include "models/NaturalSort.h"
#include "models/Sha256.h"

#include <algorithm>
#include <iterator>


namespace {

QList<RecordingAsset> assetsOfKind(const QList<RecordingAsset> &assets, RecordingAssetKind kind)
{
    QList<RecordingAsset> selected;
    for (const RecordingAsset &asset : assets) {
        if (asset.kind == kind)
            selected.append(asset);
    }
    naturalSort(selected, &RecordingAsset::fileName);
    return selected;
}

// The first asset of the kind in the order of `assetsOfKind`, without building that list: the identifier is
// worked out for every listed recording at each refresh of a long inbox.
const RecordingAsset *firstOfKind(const QList<RecordingAsset> &assets, RecordingAssetKind kind)
{
    const RecordingAsset *first = nullptr;
    for (const RecordingAsset &asset : assets) {
        // Strictly less, so of names that compare equal, such as "A.m4a" and "a.m4a", the earlier
        // asset stays first, as the stable sort in `assetsOfKind` leaves it.
        if (asset.kind == kind && (first == nullptr || naturalLess(asset.fileName, first->fileName)))
            first = &asset;
    }
    return first;
}

bool isExistingTranscript(const RecordingAsset &asset)
{
    return asset.kind == RecordingAssetKind::transcript || asset.kind == RecordingAssetKind::captions
        || asset.kind == RecordingAssetKind::chatText;
}

} // namespace

QString MeetingRecording::recordingID() const
{
    // An identity "42" is hashed as "resource:42", which keeps it apart from a path of the same
    // characters.
    if (persistentID)
        return sha256Hex(QStringLiteral("resource:") + *persistentID);
    return legacyRecordingID();
}

QString MeetingRecording::legacyRecordingID() const
{
    const RecordingAsset *candidate = firstTranscriptionCandidate();
    // This digest moves with the first candidate: a participant track added beside a lone mixed
    // file takes over as the hashed path.
    return sha256Hex(candidate != nullptr ? candidate->path : folderPath);
}

QStringList recordingIDsOf(const QList<MeetingRecording> &recordings)
{
    QStringList ids;
    ids.reserve(recordings.size());
    for (const MeetingRecording &recording : recordings)
        ids.append(recording.recordingID());
    return ids;
}

QList<RecordingAsset> MeetingRecording::existingTranscriptAssets() const
{
    QList<RecordingAsset> selected;
    std::ranges::copy_if(assets, std::back_inserter(selected), isExistingTranscript);
    return selected;
}

qsizetype MeetingRecording::existingTranscriptAssetCount() const
{
    return std::ranges::count_if(assets, isExistingTranscript);
}

QList<RecordingAsset> MeetingRecording::audioCandidates() const
{
    // A single participant track is enough to leave out the mixed files.
    QList<RecordingAsset> participants = assetsOfKind(assets, RecordingAssetKind::participantAudio);
    if (!participants.isEmpty())
        return participants;
    return assetsOfKind(assets, RecordingAssetKind::audio);
}

QList<RecordingAsset> MeetingRecording::videoAssets() const
{
    return assetsOfKind(assets, RecordingAssetKind::video);
}

QList<RecordingAsset> MeetingRecording::transcriptionCandidates() const
{
    QList<RecordingAsset> audio = audioCandidates();
    if (!audio.isEmpty())
        return audio;
    const QList<RecordingAsset> videos = videoAssets();
    if (!videos.isEmpty())
        return {videos.first()};
    return {};
}

const RecordingAsset *MeetingRecording::firstTranscriptionCandidate() const
{
    // The kinds must stay in the order `transcriptionCandidates` tries them, or the identifier
    // would hash a file other than the first one transcribed. The pointer returned leads into
    // `assets` and lasts only until that list changes.
    for (const RecordingAssetKind kind :
         {RecordingAssetKind::participantAudio, RecordingAssetKind::audio, RecordingAssetKind::video}) {
        if (const RecordingAsset *first = firstOfKind(assets, kind))
            return first;
    }
    return nullptr;
}

QJsonObject MeetingRecording::toJson() const
{
    QJsonObject object{
        {QStringLiteral("folderPath"), folderPath},
        {QStringLiteral("folderName"), folderName},
        {QStringLiteral("importedAt"), toIso8601(importedAt)},
        {QStringLiteral("assets"), jsonArrayOf(assets)},
    };
    // With no identity the key is left out, not written as null.
    if (persistentID)
        object.insert(QStringLiteral("persistentID"), *persistentID);
    return object;
}

Result<MeetingRecording> MeetingRecording::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    MeetingRecording recording{
        .folderPath = reader.requiredString(QStringLiteral("folderPath")),
        .folderName = reader.requiredString(QStringLiteral("folderName")),
        .importedAt = reader.requiredDate(QStringLiteral("importedAt")),
        .assets = reader.requiredList<RecordingAsset>(QStringLiteral("assets"), RecordingAsset::fromJson),
        .persistentID = reader.optionalString(QStringLiteral("persistentID")),
    };
    // Failure is asked for once, after every field was read, so a partly filled record is never
    // returned.
    if (reader.failed())
        return std::unexpected(reader.error());
    return recording;
}
