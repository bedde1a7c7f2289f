#include "URLSessionWhisperModelDownloader.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <unistd.h>

QString describe(WhisperModelDownloadError error)
{
    switch (error) {
    case WhisperModelDownloadError::invalidResponse:
        return QStringLiteral("The transcription model download could not be completed.");
    }
    return {};
}

namespace {

Error storageError(const QString &folder, const QFile &file)
{
    return Error::fileSystem(
        QStringLiteral("The model download could not be stored in “%1”: %2").arg(folder, file.errorString()));
}

} // namespace

URLSessionWhisperModelDownloader::URLSessionWhisperModelDownloader(QUrl modelHubURL)
    : m_modelHubURL(std::move(modelHubURL))
{
}

Result<QString> URLSessionWhisperModelDownloader::download(WhisperModel model, const QString &folder,
                                                           std::stop_token stopToken)
{
    if (stopToken.stop_requested())
        return std::unexpected(Error::cancelled());

    // Hidden, and beside the model's final place, so the caller can rename it into place in one step.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral(".download-XXXXXX")));
    if (!file.open())
        return std::unexpected(storageError(folder, file));

    QNetworkAccessManager manager;
    QNetworkRequest request(downloadURL(model, m_modelHubURL));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // An encoded body would be decoded on the way and could never match the announced length.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply *reply = manager.get(request);

    QEventLoop loop;
    bool writeFailed = false;
    const auto store = [&] {
        if (!reply->isOpen())
            return;
        const QByteArray chunk = reply->readAll();
        if (!writeFailed && (file.write(chunk) != chunk.size() || !file.flush())) {
            writeFailed = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, store);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A stop can come from any thread; the abort must run on this one, where the reply lives.
    const std::stop_callback onStop(stopToken, [reply] {
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    if (!reply->isFinished())
        loop.exec();
    store();

    if (writeFailed)
        return std::unexpected(storageError(folder, file));
    if (stopToken.stop_requested())
        return std::unexpected(Error::cancelled());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            return std::unexpected(Error::failure(reply->errorString()));
        return std::unexpected(Error::from(WhisperModelDownloadError::invalidResponse));
    }
    const int code = status.toInt();
    if (code < 200 || code > 299)
        return std::unexpected(Error::from(WhisperModelDownloadError::invalidResponse));
    // Once a good response began, a body that broke off is no model, whatever the connection said.
    if (reply->error() != QNetworkReply::NoError)
        return std::unexpected(Error::from(WhisperModelDownloadError::invalidResponse));
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != file.size())
        return std::unexpected(Error::from(WhisperModelDownloadError::invalidResponse));

    if (::fsync(file.handle()) != 0)
        return std::unexpected(storageError(folder, file));
    file.setAutoRemove(false);
    return file.fileName();
}
