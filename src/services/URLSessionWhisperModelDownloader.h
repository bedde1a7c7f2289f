#pragma once

#include "WhisperModelDownloading.h"

#include <QUrl>

// Downloads model files over HTTP with QNetworkAccessManager: redirects are followed (never from HTTPS to
// plain HTTP), the body is streamed straight to the temporary file, and a stop aborts the transfer. Runs a
// local event loop on the calling thread, so it serves a worker thread as well as the main thread.
class URLSessionWhisperModelDownloader final : public WhisperModelDownloading {
public:
    // The repository that holds the model files; tests point it at a server of their own.
    explicit URLSessionWhisperModelDownloader(QUrl modelHubURL = defaultModelHubURL());

    // Fails with invalidResponse for any status outside 200 to 299, for a response that is not HTTP, and for
    // a body that broke off or does not match its announced length; with a cancellation when the token is
    // stopped; with the network's own message when no response came at all.
    Result<QString> download(WhisperModel model, const QString &folder, std::stop_token stopToken) override;

private:
    QUrl m_modelHubURL;
};
