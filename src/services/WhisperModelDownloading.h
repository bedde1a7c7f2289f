#pragma once

#include "models/Error.h"
#include "models/WhisperModel.h"

#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

enum class WhisperModelDownloadError { invalidResponse };

QString describe(WhisperModelDownloadError error);

// How far a download has come: the bytes stored so far, and the whole length when the server announced it.
struct WhisperModelDownloadProgress {
    qint64 received = 0;
    std::optional<qint64> total;

    bool operator==(const WhisperModelDownloadProgress &) const = default;
};

// Told of every step of a download, on the thread that runs it.
using WhisperModelDownloadProgressHandler = std::function<void(const WhisperModelDownloadProgress &)>;

// Fetches a model's file from the model hub.
class WhisperModelDownloading {
public:
    virtual ~WhisperModelDownloading() = default;

    // Downloads the model's current file into a new temporary file inside `folder` and hands back its path;
    // the file belongs to the caller from then on. Nothing is left in the folder when the download fails or
    // the token is stopped. Synchronous: call it from a worker thread. `progress` may be empty.
    virtual Result<QString> download(WhisperModel model, const QString &folder, std::stop_token stopToken,
                                     const WhisperModelDownloadProgressHandler &progress) = 0;
};
