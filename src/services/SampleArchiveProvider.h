#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/TranscriptDocument.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class SampleArchiveError { missingBundledAudio };

QString describe(SampleArchiveError error);

// The short sample meeting the application carries, so that a user can try everything without a recording
// of their own. Its audio is installed as "Samples/Recordings/Product Planning/Quorvane Sample.m4a" in the
// archive folder and kept identical to the carried copy; the disk is the only state.
class SampleArchiveProvider {
public:
    struct Installation {
        // The sample meeting as the folder parser reads it from the installed folder.
        MeetingRecording recording;
        // True when this installation wrote the audio (it was absent or differed from the carried copy).
        bool refreshedBundledAudio = false;

        bool operator==(const Installation &) const = default;
    };

    // Without a folder the provider uses the Application Support folder; tests pass their own.
    explicit SampleArchiveProvider(std::optional<QString> storageDirectoryOverride = std::nullopt);

    // Installs the audio from the resources folder, or brings an installed copy whose bytes differ back in
    // line, and reads the installed folder as a meeting. A missing resource fails before anything is created.
    Result<Installation> installWithRefreshState(const QString &resourcesFolder) const;
    // The same from the application's own resources folder.
    Result<Installation> installWithRefreshState() const;

    // The installed sample meeting; none on any failure. Installs nothing.
    std::optional<MeetingRecording> installedRecording() const;

    // The sample's fixed transcript for the installed meeting.
    TranscriptDocument transcript(const MeetingRecording &recording, const QDateTime &now) const;

    // Deletes the installed meeting folder; the sample transcript file is the transcript store's.
    VoidResult removeRecording() const;

    // The folder the sample meeting is installed in, installed or not. Creates the storage folder above it.
    Result<QString> recordingFolderURL() const;

private:
    // Created with its parents.
    Result<QString> storageDirectory() const;

    std::optional<QString> m_storageDirectoryOverride;
};
