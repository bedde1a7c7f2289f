#pragma once

#include "Error.h"
#include "WhisperModel.h"

#include <QString>

#include <stop_token>

enum class WhisperModelDownloadError { invalidResponse };

QString describe(WhisperModelDownloadError error);

// Fetches a model's file from the model hub.
class WhisperModelDownloading {
public:
    virtual ~WhisperModelDownloading() = default;

    // Downloads the model's current file into a new temporary file inside `folder` and hands back its path;
    // the file belongs to the caller from then on. Nothing is left in the folder when the download fails or
    // the token is stopped. Synchronous: call it from a worker thread.
    virtual Result<QString> download(WhisperModel model, const QString &folder, std::stop_token stopToken) = 0;
};
