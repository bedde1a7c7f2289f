#pragma once

#include "models/ArchiveHealth.h"
#include "models/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

// Checks the archive folder without changing anything in it.
class ArchiveHealthInspecting {
public:
    virtual ~ArchiveHealthInspecting() = default;
    // Fails only when the record files of the archive folder cannot be listed.
    virtual Result<ArchiveHealthSnapshot> inspect() const = 0;
};

// Reads every transcript record of the archive folder, looks for the media each readable one refers to,
// and measures the archive folder, the installed transcription model files and the diarization model
// folder. Keeps nothing between runs and may run on any thread. Hidden entries are skipped, and an entry is
// a folder or a regular file only by its own flags: symbolic links are neither followed nor measured. The records
// are the regular files of a record's name, and whatever else of that name leads to no file (a pipe, a device, a
// folder, a link to one of them or to nothing), which is listed as unreadable.
class ArchiveHealthInspector final : public ArchiveHealthInspecting {
public:
    // The application's own set-up for an archive folder: the candidate files of every whisper model in
    // model order, and the folder "DiarizationModels" inside the archive folder.
    explicit ArchiveHealthInspector(QString archiveFolderURL);
    ArchiveHealthInspector(QString archiveFolderURL, QList<QStringList> transcriptionModelURLGroups,
                           QString speakerModelFolderURL);

    Result<ArchiveHealthSnapshot> inspect() const override;

    const QString &archiveFolderURL() const { return m_archiveFolderURL; }
    const QList<QStringList> &transcriptionModelURLGroups() const { return m_transcriptionModelURLGroups; }
    const QString &speakerModelFolderURL() const { return m_speakerModelFolderURL; }

private:
    Result<QStringList> transcriptRecordURLs() const;
    ArchiveHealthItem inspectTranscriptRecord(const QString &recordURL) const;
    static bool deterministicItemOrder(const ArchiveHealthItem &first, const ArchiveHealthItem &second);
    static std::optional<QString> resolve(const ReviewMediaSource &source, const TranscriptDocument &transcript);

    QString m_archiveFolderURL;
    QList<QStringList> m_transcriptionModelURLGroups;
    QString m_speakerModelFolderURL;
};
