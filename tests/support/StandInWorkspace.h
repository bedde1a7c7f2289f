#pragma once

#include "WhisperStandIn.h"
#include "models/MeetingRecording.h"
#include "models/WhisperCommandConfiguration.h"
#include "services/TranscriptionService.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What a test that runs the whisper stand-in needs: a folder of its own with the stand-in's log and a model
// file, and a system temporary folder (TMPDIR) and a runtime folder (XDG_RUNTIME_DIR) of its own, so it can
// tell whether anything was left behind in our private folder below the runtime folder.
class StandInWorkspace {
public:
    StandInWorkspace();

    // Whatever is left in our private temporary folder.
    QStringList privateFolderEntries() const;

    // The stand-in as the tool, with the model file and no library or backend folders.
    WhisperCommandConfiguration standInConfiguration() const;

    // A 16 kHz 16-bit WAVE file with speech, which goes to the tool unchanged; `path` is taken below the
    // folder unless it is absolute.
    QString makeToolReadyWave(const QString &path) const;

    // The audio files the stand-in was run on, in order, as its log tells.
    QStringList toolAudioArguments() const;

    // The one recording of a meeting folder, as the folder parser reads it.
    static MeetingRecording parsedRecording(const QString &folderPath);

    // Runs the service on the recording, keeping the progress texts it reports in `progressTexts`.
    Result<TranscriptDocument> transcribeWith(const TranscriptionService &service, const MeetingRecording &recording,
                                              std::stop_token token = {});
    QStringList progressTexts;

    QTemporaryDir folder;
    QString systemTemporary = folder.filePath(QStringLiteral("tmp"));
    ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(systemTemporary)};
    QString runtimeFolder = folder.filePath(QStringLiteral("runtime"));
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder)};
    QString privateFolder = runtimeFolder + QStringLiteral("/Quorvane");
    QString logPath = folder.filePath(QStringLiteral("stand-in.log"));
    ScopedEnvironment log{"WHISPER_STAND_IN_LOG", QFile::encodeName(logPath)};
    QString modelPath = folder.filePath(QStringLiteral("Models/ggml-tiny.en-q5_1.bin"));
};
