#include "URLSessionWhisperModelDownloader.h"

#include "LocalHttpServer.h"
#include "FileContents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QByteArray englishTarget = "/resolve/main/ggml-tiny.en-q5_1.bin?download=true";

class URLSessionWhisperModelDownloaderTest : public ::testing::Test {
protected:
    QStringList folderEntries() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    Result<QString> download(std::stop_token stopToken = {})
    {
        return downloader.download(WhisperModel::fastEnglish, folder.path(), stopToken);
    }

    QTemporaryDir folder;
    LocalHttpServer server;
    URLSessionWhisperModelDownloader downloader{server.url()};
    QByteArray model = QByteArray("lmgg") + QByteArray(200000, '\x07');
};

} // namespace

TEST(WhisperModel, DownloadAddressOnAGivenHub)
{
    EXPECT_EQ(downloadURL(WhisperModel::multilingualQuality, QUrl(QStringLiteral("http://127.0.0.1:8080/"))),
              QUrl(QStringLiteral("http://127.0.0.1:8080/resolve/main/ggml-small-q5_1.bin?download=true")));
    EXPECT_EQ(downloadURL(WhisperModel::fastEnglish),
              downloadURL(WhisperModel::fastEnglish, defaultModelHubURL()));
    EXPECT_EQ(describe(WhisperModelDownloadError::invalidResponse),
              QStringLiteral("The transcription model download could not be completed."));
}

TEST_F(URLSessionWhisperModelDownloaderTest, SuccessfulStatusesGiveTheWholeBodyInAFileOfTheFolder)
{
    for (const int status : {200, 299}) {
        server.respond(englishTarget, HttpResponse::withStatus(status, model));
        const Result<QString> file = download();
        ASSERT_TRUE(file) << status << ": " << file.error().message.toStdString();
        EXPECT_EQ(QFileInfo(*file).absolutePath(), folder.path());
        EXPECT_EQ(readFileContents(*file).value_or(QByteArray()), model);
        EXPECT_EQ(folderEntries().size(), 1) << "only the downloaded file, which now belongs to the caller";
        QFile::remove(*file);
    }
    EXPECT_EQ(server.requestedTargets(), (QList<QByteArray>{englishTarget, englishTarget}));
}

TEST_F(URLSessionWhisperModelDownloaderTest, RedirectsAreFollowedAndTheirBodiesDropped)
{
    server.respond(englishTarget, HttpResponse::withStatus(302, "Moved elsewhere")
                                      .redirectingTo("/storage/ggml-tiny.en-q5_1.bin"));
    server.respond("/storage/ggml-tiny.en-q5_1.bin", HttpResponse::ok(model));
    const Result<QString> file = download();
    ASSERT_TRUE(file) << file.error().message.toStdString();
    EXPECT_EQ(readFileContents(*file).value_or(QByteArray()), model);
    EXPECT_EQ(server.requestedTargets(),
              (QList<QByteArray>{englishTarget, QByteArrayLiteral("/storage/ggml-tiny.en-q5_1.bin")}));
}

TEST_F(URLSessionWhisperModelDownloaderTest, RejectedOrBrokenResponsesLeaveNothingBehind)
{
    struct Case {
        const char *name;
        HttpResponse response;
    };
    const Case cases[] = {
        {"300", HttpResponse::withStatus(300, model)},
        {"304", HttpResponse::withStatus(304)},
        {"404", HttpResponse::withStatus(404, "Entry not found")},
        {"500", HttpResponse::withStatus(500, model)},
        {"redirect without a target", HttpResponse::withStatus(302, model)},
        {"truncated body", HttpResponse::ok(model.left(150000)).announcing(model.size())},
    };
    for (const Case &testCase : cases) {
        server.respond(englishTarget, testCase.response);
        const Result<QString> file = download();
        ASSERT_FALSE(file) << testCase.name;
        EXPECT_TRUE(file.error().is(WhisperModelDownloadError::invalidResponse))
            << testCase.name << ": " << file.error().message.toStdString();
        EXPECT_EQ(folderEntries(), QStringList()) << testCase.name;
    }
}

TEST_F(URLSessionWhisperModelDownloaderTest, NoServerGivesTheNetworkError)
{
    // A port that was just free: nobody listens there any more.
    QUrl closed;
    {
        LocalHttpServer gone;
        closed = gone.url();
    }
    URLSessionWhisperModelDownloader unreachable(closed);
    const Result<QString> file = unreachable.download(WhisperModel::fastEnglish, folder.path(), {});
    ASSERT_FALSE(file);
    EXPECT_FALSE(file.error().is(WhisperModelDownloadError::invalidResponse));
    EXPECT_FALSE(file.error().isCancellation());
    EXPECT_FALSE(file.error().message.isEmpty());
    EXPECT_EQ(folderEntries(), QStringList());
}

TEST_F(URLSessionWhisperModelDownloaderTest, StopMidBodyCancelsAndRemovesThePartialFile)
{
    server.respond(englishTarget, HttpResponse::ok(model.left(4096)).announcing(50'000'000).stalling());
    std::stop_source stop;
    std::optional<Result<QString>> result;
    std::thread worker([&] { result = download(stop.get_token()); });

    // The first bytes of the body are out and the server holds the rest back; give the client a moment to
    // take them in before the stop.
    ASSERT_TRUE(server.waitForResponsesWritten(1));
    QThread::msleep(100);
    QElapsedTimer timer;
    timer.start();
    stop.request_stop();
    worker.join();
    EXPECT_LT(timer.elapsed(), 5000);

    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(*result);
    EXPECT_TRUE(result->error().isCancellation()) << result->error().message.toStdString();
    EXPECT_EQ(folderEntries(), QStringList());
}
