#pragma once

#include "models/Error.h"
#include "models/TranscriptionProgress.h"
#include "models/WhisperCommandConfiguration.h"
#include "models/WhisperJSONTranscriptParser.h"
#include "models/WhisperModel.h"
#include "services/SpeakerDiarizationService.h"
#include "services/TranscriptionService.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>

// This process's environment with the tool's library folder in front of LD_LIBRARY_PATH, its backend folder
// as GGML_BACKEND_DIR, and without GGML_BACKEND_PATH: how every run of the tool is started.
QProcessEnvironment whisperToolEnvironment(const WhisperCommandConfiguration &configuration);

// The kind of output asked of the whisper tool; every run asks for JSON.
enum class WhisperOutputFormat { text, json };

// Transcription with the outside whisper command-line tool. A recording with participant tracks has every
// track transcribed and each turn named after its track; any other recording has its first candidate
// transcribed and its speakers told apart by the diarization service, falling back to one speaker when that
// fails. One child process at a time; the value holds no state between runs, so it can serve several
// recordings one after another.
class WhisperCommandTranscriptionService final : public TranscriptionService {
public:
    WhisperCommandConfiguration configuration;
    TranscriptionLanguage language = TranscriptionLanguage::english;
    // Checked against the language, and recorded in the transcript's metadata.
    WhisperModel model = WhisperModel::fastEnglish;
    // Used for recordings without participant tracks.
    std::shared_ptr<SpeakerDiarizationService> diarizationService;

    // A partial document never comes out: one failing track fails the whole run. Every converted audio file
    // is removed before the run ends, whatever its outcome.
    Result<TranscriptDocument> transcribe(const MeetingRecording &recording, const ProgressCallback &progress,
                                          std::stop_token stopToken) const override;

private:
    friend class WhisperCommandLineTest;

    struct TranscriptionBodyResult {
        QString body;
        std::optional<QString> detectedLanguage;
        QString task;
    };

    Result<TranscriptionBodyResult> transcribeBody(const QList<RecordingAsset> &candidates,
                                                   const ProgressCallback &progress, std::stop_token stopToken) const;
    Result<TranscriptionBodyResult> transcribeParticipantTracks(const QList<RecordingAsset> &candidates,
                                                                const ProgressCallback &progress,
                                                                std::stop_token stopToken) const;
    Result<TranscriptionBodyResult> transcribeSingleSource(const RecordingAsset &source, const ProgressCallback &progress,
                                                           std::stop_token stopToken) const;

    // The steps below turn one audio or video file into timed segments: check or convert the audio, run the
    // tool, read its JSON output. Each runs synchronously on the caller's worker thread and stops when the
    // token does.

    // The path the tool can read: the source itself when it is FLAC, MP3, Ogg Vorbis or WAVE (after a look
    // at its header), otherwise a 16 kHz 16-bit WAVE file converted into our private temporary folder. A
    // failed or cancelled conversion leaves no file behind.
    Result<QString> convertToWhisperInputIfNeeded(const QString &sourcePath, std::stop_token stopToken) const;

    // The header check of a source that goes to the tool unchanged (its first 128 KiB): FLAC, WAVE and MP3
    // files must start as their format does, an Ogg file must hold Vorbis.
    static VoidResult validateDirectRuntimeInput(const QString &sourcePath);

    // Runs the tool on prepared audio and reads what it wrote. The tool's output file is removed whatever
    // the outcome; a run that wrote none fails, whatever its exit status said.
    Result<WhisperParsedTranscript> transcribePreparedAudio(const QString &audioPath, const ProgressCallback &progress,
                                                            std::stop_token stopToken) const;

    // The model as the tool is to find it (the configured one, or a link to it for a path that is not UTF-8).
    QStringList arguments(const QString &modelPath, const QString &audioPath, const QString &outputBasePath,
                          WhisperOutputFormat outputFormat) const;

    QProcessEnvironment environment() const { return whisperToolEnvironment(configuration); }

    // Deletes converted audio once it has been used; a source that went to the tool directly is kept.
    static void removeTemporaryAudio(const QString &preparedPath, const QString &originalPath);
};
