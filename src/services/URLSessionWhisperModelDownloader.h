#pragma once

#include "services/WhisperModelDownloading.h"

#include <QUrl>

#include <chrono>

// Downloads model files over HTTP with QNetworkAccessManager: redirects are followed (never from HTTPS to
// plain HTTP), the body is streamed straight to the temporary file through a small buffer, whatever its size,
// and a stop aborts the transfer. Runs a local event loop on the calling thread, so it serves a worker thread
// as well as the main thread.
class URLSessionWhisperModelDownloader final : public WhisperModelDownloading {
public:
    // No whisper model file is larger: the full-precision large models are just under 3.1 GB.
    static constexpr qint64 largestModelFileSize = 3'100'000'000;

    // How long a download may go without a byte before it is given up: a server that keeps the connection open
    // and sends nothing would otherwise hold the install in "Downloading" for good.
    static constexpr std::chrono::milliseconds longestSilence = std::chrono::seconds(60);
    // What the body must bring within each such stretch: a server that sends a byte now and then holds the
    // install as surely as a silent one, as a model would take it years. About a kilobyte a second, slower than
    // any connection a model could come over.
    static constexpr qint64 leastBytesPerSilence = 64 * 1024;

    // The repository that holds the model files, the most a body may hold, the longest silence and what counts as
    // more than silence; tests give their own.
    explicit URLSessionWhisperModelDownloader(QUrl modelHubURL = defaultModelHubURL(),
                                              qint64 largestBody = largestModelFileSize,
                                              std::chrono::milliseconds silenceLimit = longestSilence,
                                              qint64 leastBytesPerSilenceLimit = leastBytesPerSilence);

    // Fails with invalidResponse for any status outside 200 to 299, for a response that is not HTTP, for a
    // body that broke off or does not match its announced length, and for a body (announced or sent) larger
    // than the largest body, as soon as that is known; with a cancellation when the token is stopped; when no
    // response came at all, or nothing came for the silence limit, or the body trickled in slower than the
    // least bytes per silence limit, with a failure that says why the model hub gave no file and how to install
    // the file by hand.
    Result<QString> download(WhisperModel model, const QString &folder, std::stop_token stopToken,
                             const WhisperModelDownloadProgressHandler &progress) override;

private:
    QUrl m_modelHubURL;
    qint64 m_largestBody;
    std::chrono::milliseconds m_silenceLimit;
    qint64 m_leastBytesPerSilenceLimit;
};
