#pragma once

#include "models/StoredName.h"

#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <utility>

// The two local transcription models, in the order pickers and menus list them.
enum class WhisperModel { fastEnglish, multilingualQuality };

// The language asked of a transcription.
enum class TranscriptionLanguage { autoDetect, english, chinese };

// What a watched folder does with a new, stable recording.
enum class WatchedRootImportMode { inboxOnly, addAndTranscribe };

template <>
struct StoredNames<WhisperModel> {
    static constexpr std::array table{
        std::pair{WhisperModel::fastEnglish, "fastEnglish"},
        std::pair{WhisperModel::multilingualQuality, "multilingualQuality"},
    };
};

template <>
struct StoredNames<TranscriptionLanguage> {
    static constexpr std::array table{
        std::pair{TranscriptionLanguage::autoDetect, "autoDetect"},
        std::pair{TranscriptionLanguage::english, "english"},
        std::pair{TranscriptionLanguage::chinese, "chinese"},
    };
};

template <>
struct StoredNames<WatchedRootImportMode> {
    static constexpr std::array table{
        std::pair{WatchedRootImportMode::inboxOnly, "inboxOnly"},
        std::pair{WatchedRootImportMode::addAndTranscribe, "addAndTranscribe"},
    };
};

// The texts that name a model or a language everywhere in the interface.
QString title(WhisperModel model);
QString detail(WhisperModel model);
QString title(TranscriptionLanguage language);

// The model's current file, and the older file that is still accepted in the older folders.
QString fileName(WhisperModel model);
QString legacyFileName(WhisperModel model);

// The value of the whisper tool's "-l" argument.
QString whisperCode(TranscriptionLanguage language);

// The English-only model cannot serve auto-detection or Chinese.
bool supports(WhisperModel model, TranscriptionLanguage language);

// The public model hub's repository of ggml whisper model files, where both models come from.
QUrl defaultModelHubURL();

// Where the model's current file is downloaded from: the repository's file path, asking for the download.
QUrl downloadURL(WhisperModel model, const QUrl &modelHubURL);
QUrl downloadURL(WhisperModel model);

// The model a file name (the last path component only) belongs to, by exact comparison with the four known
// names; none for anything else.
std::optional<WhisperModel> identifyWhisperModel(const QString &fileName);
