#pragma once

#include "Error.h"
#include "TranscriptionProgress.h"
#include "WhisperCommandConfiguration.h"
#include "WhisperJSONTranscriptParser.h"
#include "WhisperModel.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>

// The kind of output asked of the whisper tool; every run asks for JSON.
enum class WhisperOutputFormat { text, json };

// Transcription with the outside whisper command-line tool. The steps below turn one audio or video file
// into timed segments: check or convert the audio, run the tool, read its JSON output. Each runs
// synchronously on the caller's worker thread, one child process at a time, and stops when the token does.
struct WhisperCommandTranscriptionService {
    WhisperCommandConfiguration configuration;
    TranscriptionLanguage language = TranscriptionLanguage::english;
    WhisperModel model = WhisperModel::fastEnglish;

    // The path the tool can read: the source itself when it is FLAC, MP3, Ogg Vorbis or WAVE (after a look
    // at its header), otherwise a 16 kHz 16-bit WAVE file converted into our private temporary folder. A
    // failed or cancelled conversion leaves no file behind.
    Result<QString> convertToWhisperInputIfNeeded(const QString &sourcePath, std::stop_token stopToken) const;

    // The header check of a source that goes to the tool unchanged (its first 128 KiB).
    static VoidResult validateDirectRuntimeInput(const QString &sourcePath);

    // Runs the tool on prepared audio and reads what it wrote. The tool's output file is removed whatever
    // the outcome; a run that wrote none fails, whatever its exit status said.
    Result<WhisperParsedTranscript> transcribePreparedAudio(
        const QString &audioPath, const std::function<void(const TranscriptionProgress &)> &progress,
        std::stop_token stopToken) const;

    QStringList arguments(const QString &audioPath, const QString &outputBasePath,
                          WhisperOutputFormat outputFormat) const;

    // This process's environment with the tool's library folder in front of LD_LIBRARY_PATH, its backend
    // folder as GGML_BACKEND_DIR, and without GGML_BACKEND_PATH.
    QProcessEnvironment environment() const;

    // Deletes converted audio once it has been used; a source that went to the tool directly is kept.
    static void removeTemporaryAudio(const QString &preparedPath, const QString &originalPath);
};
