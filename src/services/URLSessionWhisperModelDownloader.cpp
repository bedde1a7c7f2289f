#include "services/URLSessionWhisperModelDownloader.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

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

// What is read from the network ahead of the file: the whole of the download's memory, however large the
// model, since the network is read no faster than the file is written.
constexpr qint64 networkBufferSize = 1024 * 1024;

Error storageError(const QString &folder, const QFile &file)
{
    return Error::fileSystem(
        QStringLiteral("The model download could not be stored in “%1”: %2").arg(folder, file.errorString()));
}

Error oversizedBody()
{
    const WhisperModelDownloadError error = WhisperModelDownloadError::invalidResponse;
    return Error::from(error, describe(error) + QStringLiteral(" The server sent more than a model file holds."));
}

// Without the hub the user can still fetch the file elsewhere and put it where the resolver looks for it.
Error hubGaveNoFile(const QString &why, const QUrl &address, WhisperModel model, const QString &folder)
{
    return Error::failure(describe(WhisperModelDownloadError::invalidResponse)
                          + QStringLiteral(" %1 Download %2 and put the file in “%3” as “%4”.")
                                .arg(why, address.toString(), QDir::toNativeSeparators(folder), fileName(model)));
}

Error unreachableHub(const QNetworkReply &reply, WhisperModel model, const QString &folder)
{
    return hubGaveNoFile(QStringLiteral("The model hub could not be reached (%1).").arg(reply.errorString()),
                         reply.request().url(), model, folder);
}

Error silentHub(const QNetworkReply &reply, WhisperModel model, const QString &folder)
{
    return hubGaveNoFile(QStringLiteral("The model hub stopped sending."), reply.request().url(), model, folder);
}

std::optional<qint64> announcedLength(const QNetworkReply &reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? std::optional(length.toLongLong()) : std::nullopt;
}

} // namespace

URLSessionWhisperModelDownloader::URLSessionWhisperModelDownloader(QUrl modelHubURL, qint64 largestBody,
                                                                   std::chrono::milliseconds silenceLimit,
                                                                   qint64 leastBytesPerSilenceLimit)
    : m_modelHubURL(std::move(modelHubURL))
    , m_largestBody(largestBody)
    , m_silenceLimit(silenceLimit)
    , m_leastBytesPerSilenceLimit(leastBytesPerSilenceLimit)
{
}

Result<QString> URLSessionWhisperModelDownloader::download(WhisperModel model, const QString &folder,
                                                           std::stop_token stopToken,
                                                           const WhisperModelDownloadProgressHandler &progress)
{
    if (stopToken.stop_requested())
        return std::unexpected(Error::cancelled());

    // Beside the model's final place, so the caller can rename it into place in one step. Where the file system
    // allows, it has no name at all until it is whole; elsewhere a hidden one that the resolver never looks for.
    // Either way a crash mid-download leaves nothing that is taken for a model. Named so that Qt's file classes
    // reach the folder whatever its name.
    QTemporaryFile file(QDir(qtReachableFolder(folder)).filePath(QStringLiteral(".download-XXXXXX")));
    if (!file.open())
        return std::unexpected(storageError(folder, file));

    QNetworkAccessManager manager;
    QNetworkRequest request(downloadURL(model, m_modelHubURL));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // An encoded body would be decoded on the way and could never match the announced length.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply *reply = manager.get(request);
    reply->setReadBufferSize(networkBufferSize);

    QEventLoop loop;
    // A failure found on the way; the transfer is aborted then.
    std::optional<Error> refusal;
    const auto refuse = [&](Error error) {
        if (!refusal)
            refusal = std::move(error);
        reply->abort();
    };
    // The HTTP layer itself stops at the announced length; a body that announces none is bounded here.
    const auto refuseOversized = [&](qint64 length) {
        if (length > m_largestBody)
            refuse(oversizedBody());
    };
    // Counted from the request and from every sign of life since: a redirect, the headers, and each time the body
    // has brought the least bytes since the count last began; a body that only trickles in is no sign of life.
    QTimer silence;
    silence.setSingleShot(true);
    // A coarse timer may fire a twentieth early: a download would then end before the limit it was given.
    silence.setTimerType(Qt::PreciseTimer);
    silence.setInterval(m_silenceLimit);
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] { refuse(silentHub(*reply, model, folder)); });
    qint64 receivedWhenHeard = 0;
    const auto heard = [&] {
        receivedWhenHeard = file.size();
        silence.start();
    };
    QObject::connect(reply, &QNetworkReply::redirected, &loop, heard);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, heard);
    silence.start();
    const auto store = [&] {
        if (refusal || !reply->isOpen())
            return;
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size() || !file.flush())
            return refuse(storageError(folder, file));
        refuseOversized(file.size());
        if (file.size() - receivedWhenHeard >= m_leastBytesPerSilenceLimit)
            heard();
        if (!refusal && progress && !chunk.isEmpty())
            progress({.received = file.size(), .total = announcedLength(*reply)});
    };

    // A body announced larger than any model is refused before any of it is stored.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop,
                     [&] { refuseOversized(announcedLength(*reply).value_or(0)); });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, store);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A stop can come from any thread; the abort must run on this one, where the reply lives.
    const std::stop_callback onStop(stopToken, [reply] {
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    if (!reply->isFinished())
        loop.exec();
    store();

    if (refusal)
        return std::unexpected(*refusal);
    if (stopToken.stop_requested())
        return std::unexpected(Error::cancelled());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            return std::unexpected(unreachableHub(*reply, model, folder));
        return std::unexpected(Error::from(WhisperModelDownloadError::invalidResponse));
    }
    const int code = status.toInt();
    if (code < 200 || code > 299)
        return std::unexpected(Error::from(WhisperModelDownloadError::invalidResponse));
    // Once a good response began, a body that broke off is no model, whatever the connection said.
    if (reply->error() != QNetworkReply::NoError)
        return std::unexpected(Error::from(WhisperModelDownloadError::invalidResponse));
    const std::optional<qint64> announced = announcedLength(*reply);
    if (announced && *announced != file.size())
        return std::unexpected(Error::from(WhisperModelDownloadError::invalidResponse));

    if (::fsync(file.handle()) != 0)
        return std::unexpected(storageError(folder, file));
    file.setAutoRemove(false);
    return file.fileName();
}
