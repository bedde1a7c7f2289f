/*
 * Holds the fixed facts about the transcription models and languages: display texts, file names,
 * tool codes and which pairs work together. `fileName` links the rest, since `downloadURL` builds
 * on it and `identifyWhisperModel` compares against it, so a renamed model file changes both what
 * is fetched and what is recognized.
 */
#include "models/WhisperModel.h"

QString title(WhisperModel model)
{
    switch (model) {
    case WhisperModel::fastEnglish:
        return QStringLiteral("Fast English");
    case WhisperModel::multilingualQuality:
        return QStringLiteral("Multilingual");
    }
    return {};
}

QString detail(WhisperModel model)
{
    switch (model) {
    case WhisperModel::fastEnglish:
        return QStringLiteral("English only \u00B7 31 MB");
    case WhisperModel::multilingualQuality:
        return QStringLiteral("Required for Auto and Chinese \u00B7 181 MB");
    }
    return {};
}

QString title(TranscriptionLanguage language)
{
    switch (language) {
    case TranscriptionLanguage::autoDetect:
        return QStringLiteral("Auto-detect");
    case TranscriptionLanguage::english:
        return QStringLiteral("English");
    case TranscriptionLanguage::chinese:
        return QStringLiteral("Chinese");
    }
    return {};
}

QString fileName(WhisperModel model)
{
    switch (model) {
    case WhisperModel::fastEnglish:
        return QStringLiteral("ggml-tiny.en-q5_1.bin");
    case WhisperModel::multilingualQuality:
        return QStringLiteral("ggml-small-q5_1.bin");
    }
    return {};
}

// Used here only for recognition; `downloadURL` asks for the current name alone.
QString legacyFileName(WhisperModel model)
{
    switch (model) {
    case WhisperModel::fastEnglish:
        return QStringLiteral("ggml-base.en.bin");
    case WhisperModel::multilingualQuality:
        return QStringLiteral("ggml-base.bin");
    }
    return {};
}

QString whisperCode(TranscriptionLanguage language)
{
    switch (language) {
    case TranscriptionLanguage::autoDetect:
        return QStringLiteral("auto");
    case TranscriptionLanguage::english:
        return QStringLiteral("en");
    case TranscriptionLanguage::chinese:
        return QStringLiteral("zh");
    }
    return {};
}

bool supports(WhisperModel model, TranscriptionLanguage language)
{
    // The multilingual model accepts each language; the English one passes only for `english`, so
    // `autoDetect` is refused even if the speech is English.
    return model == WhisperModel::multilingualQuality || language == TranscriptionLanguage::english;
}

QUrl defaultModelHubURL()
{
    return QUrl(QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp"));
}

QUrl downloadURL(WhisperModel model, const QUrl &modelHubURL)
{
    QUrl url = modelHubURL;
    QString path = url.path();
    // Trailing slashes are dropped so the joined path has no double slash:
    // "/ggerganov/whisper.cpp/" and the same without its last slash both give
    // "/ggerganov/whisper.cpp/resolve/main/ggml-small-q5_1.bin" for the multilingual model.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/resolve/main/") + fileName(model));
    // Replaces any query the hub address already had.
    url.setQuery(QStringLiteral("download=true"));
    return url;
}

QUrl downloadURL(WhisperModel model)
{
    return downloadURL(model, defaultModelHubURL());
}

std::optional<WhisperModel> identifyWhisperModel(const QString &name)
{
    for (const WhisperModel model : allCases<WhisperModel>()) {
        // Either name gives the same model: "ggml-small-q5_1.bin" and "ggml-base.bin" both mean
        // `multilingualQuality`. The comparison is case-sensitive, and a name with a folder in
        // front matches nothing.
        if (name == fileName(model) || name == legacyFileName(model))
            return model;
    }
    return std::nullopt;
}
