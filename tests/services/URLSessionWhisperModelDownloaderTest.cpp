/*
 * Drives the downloader against an HTTP server on this machine and checks both what it returns and
 * what it leaves in the target folder. A test registers a response for a target, starts a
 * download, then compares the returned path or error with the folder's entries and sometimes with
 * the targets the server was asked for. Success hands one file over to the caller, while a
 * refusal, a failure or a stop must leave the folder empty. The fixture's folder, server and
 * downloader are shared within one test; where other limits or an unreachable address are needed,
 * the test builds its own downloader.
 */
#include "services/URLSessionWhisperModelDownloader.h"

#include "LocalHttpServer.h"
#include "ModelDownloadTargets.h"
#include "OpenFiles.h"
#include "ProcessMemory.h"
#include "platform/FileContents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <malloc.h>

namespace {

class URLSessionWhisperModelDownloaderTest : public ::testing::Test {
protected:
    QStringList folderEntries() const
    {
        // Hidden entries count too, so a partial file under a dot name would still show up as a
        // leftover.
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    Result<QString> download(std::stop_token stopToken = {})
    {
        return downloader.download(WhisperModel::fastEnglish, folder.path(), stopToken, {});
    }

    QTemporaryDir folder;
    LocalHttpServer server;
    // Members are initialized in the order they are declared, so the server has to stand above
    // this line: its address is asked for here.
    URLSessionWhisperModelDownloader downloader{server.url()};
    // 200,004 bytes in all, the figure that the length sums in the tests below start from.
    QByteArray model = QByteArray("lmgg") + QByteArray(200000, '\x07');
};

} // namespace

TEST(WhisperModel, DownloadAddressOnAGivenHub)
{
    EXPECT_EQ(downloadURL(WhisperModel::multilingualQuality, QUrl(QStringLiteral("http://127.0.0.1:8080/"))),
              QUrl(QStringLiteral("http://127.0.0.1:8080/resolve/main/ggml-small-q5_1.bin?download=true")));
    // Leaving out the hub must give the same address as naming the default one.
    EXPECT_EQ(downloadURL(WhisperModel::fastEnglish),
              downloadURL(WhisperModel::fastEnglish, defaultModelHubURL()));
    EXPECT_EQ(describe(WhisperModelDownloadError::invalidResponse),
              QStringLiteral("The transcription model download could not be completed."));
}

TEST_F(URLSessionWhisperModelDownloaderTest, SuccessfulStatusesGiveTheWholeBodyInAFileOfTheFolder)
{
    // 200 and 299 are the two ends of the success range, so a check for 200 alone would fail the
    // second round.
    for (const int status : {200, 299}) {
        server.respond(englishTarget, HttpResponse::withStatus(status, model));
        const Result<QString> file = download();
        // The text after the assertion is evaluated only when it fails, so the error is not asked
        // of a successful result; the lines below may dereference the path because the assertion
        // returns first.
        ASSERT_TRUE(file) << status << ": " << file.error().message.toStdString();
        EXPECT_EQ(QFileInfo(*file).absolutePath(), folder.path());
        // A file that cannot be read becomes an empty array here and fails the comparison instead
        // of ending the test some other way.
        EXPECT_EQ(readFileContents(*file).value_or(QByteArray()), model);
        EXPECT_EQ(folderEntries().size(), 1) << "only the downloaded file, which now belongs to the caller";
        // Without this the second round would count two entries in the folder.
        QFile::remove(*file);
    }
    // One request a round: a retry or a request made in advance would lengthen this list.
    EXPECT_EQ(server.requestedTargets(), (QList<QByteArray>{englishTarget, englishTarget}));
}

TEST_F(URLSessionWhisperModelDownloaderTest, RedirectsAreFollowedAndTheirBodiesDropped)
{
    // The redirect has a body of its own, so a downloader that wrote each body it received to the
    // file would fail the comparison with the model below.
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
    // The 300, the 500 and the redirect without a target carry the complete model, so the status
    // has to be what rejects them, not the contents. The truncated case is the reverse: its status
    // is fine, but 150,000 bytes come where 200,004 were announced.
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

TEST_F(URLSessionWhisperModelDownloaderTest, ABodyLargerThanAnyModelIsRefusedAsSoonAsThatIsKnown)
{
    // Small enough to be reached quickly. The accepted case sends 200,004 bytes and continues for
    // 99,996 more, which makes exactly 300,000: the limit itself is still allowed.
    constexpr qint64 largest = 300000;
    URLSessionWhisperModelDownloader bounded(server.url(), largest);
    struct Case {
        const char *name;
        HttpResponse response;
        bool accepted;
    };
    // The two refusals need different checks. One byte too many is announced but only 4,096 bytes
    // arrive, so the headers alone must decide; with no announced length, the bytes have to be
    // counted as they come in.
    const Case cases[] = {
        {"exactly the largest", HttpResponse::ok(model).continuingFor(largest - model.size()), true},
        {"announced larger, then silent", HttpResponse::ok(model.left(4096)).announcing(largest + 1).stalling(), false},
        {"no length announced and no end", HttpResponse::ok(model).continuingFor(std::nullopt), false},
    };
    for (const Case &testCase : cases) {
        server.respond(englishTarget, testCase.response);
        QElapsedTimer timer;
        timer.start();
        const Result<QString> file = bounded.download(WhisperModel::fastEnglish, folder.path(), {}, {});
        // A refusal that waited for the rest of the body would overrun this bound.
        EXPECT_LT(timer.elapsed(), 5000) << testCase.name;
        if (testCase.accepted) {
            ASSERT_TRUE(file) << testCase.name << ": " << file.error().message.toStdString();
            EXPECT_EQ(QFileInfo(*file).size(), largest);
            QFile::remove(*file);
            continue;
        }
        ASSERT_FALSE(file) << testCase.name;
        EXPECT_TRUE(file.error().is(WhisperModelDownloadError::invalidResponse))
            << testCase.name << ": " << file.error().message.toStdString();
        EXPECT_EQ(folderEntries(), QStringList()) << testCase.name;
    }
}

TEST_F(URLSessionWhisperModelDownloaderTest, ALargeBodyPassesThroughASmallBuffer)
{
    constexpr qint64 length = 200'000'000;
    server.respond(englishTarget, HttpResponse::ok(model).continuingFor(length - model.size()));
    // Hands free heap memory back to the system, so that the starting figure is not raised by
    // memory earlier work left behind, which the download could reuse unseen.
    malloc_trim(0);
    // The peak covers the life of the process until it is reset; an earlier, higher peak would
    // otherwise be charged to this download.
    ASSERT_TRUE(resetPeakMemory());
    const long before = statusKilobytes("VmRSS");
    const Result<QString> file = download();
    const long peak = statusKilobytes("VmHWM");
    ASSERT_TRUE(file) << file.error().message.toStdString();
    EXPECT_EQ(QFileInfo(*file).size(), length);
    // 51,200 kilobytes is about a quarter of the body. Holding all 200,000,000 bytes would take
    // some 195,000 kilobytes.
    EXPECT_LT(peak - before, 50 * 1024) << "kilobytes beyond what the process held before the download";
}

TEST_F(URLSessionWhisperModelDownloaderTest, ProgressRisesToTheWholeLength)
{
    const qint64 length = model.size() + 5'000'000;
    server.respond(englishTarget, HttpResponse::ok(model).continuingFor(5'000'000));
    QList<WhisperModelDownloadProgress> steps;
    const Result<QString> file =
        downloader.download(WhisperModel::fastEnglish, folder.path(), {},
                            [&](const WhisperModelDownloadProgress &step) { steps.append(step); });
    ASSERT_TRUE(file) << file.error().message.toStdString();
    // Also guards the lines below: an empty list has no last step, and the loop needs two steps to
    // compare anything.
    ASSERT_GE(steps.size(), 2) << "a step for each part that arrived";
    EXPECT_EQ(steps.last(), (WhisperModelDownloadProgress{length, length}));
    // Strictly greater, so a step that repeats the previous count fails. The total must be known
    // from the second step on, not just at the end.
    for (qsizetype index = 1; index < steps.size(); ++index) {
        EXPECT_GT(steps[index].received, steps[index - 1].received);
        EXPECT_EQ(steps[index].total, length);
    }
}

TEST_F(URLSessionWhisperModelDownloaderTest, AnUnreachableHubIsNamedWithTheFileToFetchAndWhereToPutIt)
{
    // A port that was just free: nobody listens there any more.
    QUrl closed;
    {
        LocalHttpServer gone;
        closed = gone.url();
    }
    URLSessionWhisperModelDownloader unreachable(closed);
    const Result<QString> file = unreachable.download(WhisperModel::fastEnglish, folder.path(), {}, {});
    ASSERT_FALSE(file);
    EXPECT_FALSE(file.error().isCancellation());
    // Both placeholders are filled in one call, so a percent sign inside the address could not be
    // taken for the second one.
    EXPECT_EQ(file.error().message,
              QStringLiteral("The transcription model download could not be completed. The model hub could not be "
                             "reached (Connection refused). Download %1 and put the file in “%2” as "
                             "“ggml-tiny.en-q5_1.bin”.")
                  .arg(downloadURL(WhisperModel::fastEnglish, closed).toString(), folder.path()));
    EXPECT_EQ(folderEntries(), QStringList());
}

// A server that keeps the connection open and sends nothing more, or only a byte now and then, ends the download
// once the limit passes without the least bytes, with the address to fetch the file from by hand; a slow server
// that keeps sending enough is waited for.
TEST_F(URLSessionWhisperModelDownloaderTest, AServerThatFallsSilentEndsTheDownloadWithTheManualRoute)
{
    constexpr std::chrono::milliseconds limit(500);
    // Asks for at least four bytes in each 500 ms, in place of the usual limits, so that the
    // silent cases end quickly.
    URLSessionWhisperModelDownloader impatient(server.url(), URLSessionWhisperModelDownloader::largestModelFileSize,
                                               limit, 4);
    struct Case {
        const char *name;
        HttpResponse response;
    };
    const Case silent[] = {
        {"headers, then nothing", HttpResponse::ok({}).announcing(model.size()).stalling()},
        {"part of the body, then nothing", HttpResponse::ok(model.left(4096)).announcing(model.size()).stalling()},
        // Two bytes a limit, against the four it must bring: a byte every five seconds against a minute's least,
        // sped up. It would take 40 s to end by itself.
        {"a byte now and then", HttpResponse::ok(model.left(160)).trickling(250)},
    };
    for (const Case &testCase : silent) {
        server.respond(englishTarget, testCase.response);
        QElapsedTimer timer;
        timer.start();
        const Result<QString> file = impatient.download(WhisperModel::fastEnglish, folder.path(), {}, {});
        // The lower bound shows that the limit was waited out and that no other error ended the
        // download early.
        EXPECT_GE(timer.elapsed(), limit.count()) << testCase.name;
        EXPECT_LT(timer.elapsed(), 5000) << testCase.name;
        ASSERT_FALSE(file) << testCase.name;
        EXPECT_FALSE(file.error().isCancellation()) << testCase.name;
        EXPECT_EQ(file.error().message,
                  QStringLiteral("The transcription model download could not be completed. The model hub stopped "
                                 "sending. Download %1 and put the file in “%2” as “ggml-tiny.en-q5_1.bin”.")
                      .arg(downloadURL(WhisperModel::fastEnglish, server.url()).toString(), folder.path()))
            << testCase.name;
        EXPECT_EQ(folderEntries(), QStringList()) << testCase.name;
    }

    // Twice the limit in all, at ten bytes a limit.
    const QByteArray slowBody = model.left(20);
    server.respond(englishTarget, HttpResponse::ok(slowBody).trickling(50));
    const Result<QString> file = impatient.download(WhisperModel::fastEnglish, folder.path(), {}, {});
    // Twenty bytes at 50 ms each take about a second. A limit on the whole transfer would cut this
    // off at 500 ms; one on each stretch lets it finish.
    ASSERT_TRUE(file) << file.error().message.toStdString();
    EXPECT_EQ(readFileContents(*file).value_or(QByteArray()), slowBody);
}

TEST_F(URLSessionWhisperModelDownloaderTest, StopMidBodyCancelsAndRemovesThePartialFile)
{
    server.respond(englishTarget, HttpResponse::ok(model.left(4096)).announcing(50'000'000).stalling());
    std::stop_source stop;
    // Filled by the worker thread and read only after the join, so it needs no lock.
    std::optional<Result<QString>> result;
    std::thread worker([&] { result = download(stop.get_token()); });

    // The first bytes of the body are out and the server holds the rest back; the client has taken them in
    // before the stop.
    ASSERT_TRUE(server.waitForResponsesWritten(1));
    // The server having written the bytes does not mean they have reached the disk. Waiting for
    // 4,096 bytes in the file makes sure there is a partial file for the stop to remove.
    ASSERT_TRUE(waitForFileBeingWritten(folder.path(), 4096));
    QElapsedTimer timer;
    timer.start();
    stop.request_stop();
    worker.join();
    // Nearly 50,000,000 announced bytes are still missing, so the stop has to interrupt a transfer
    // that is waiting for data.
    EXPECT_LT(timer.elapsed(), 5000);

    // Two separate questions: whether the worker stored a result at all, and then whether that
    // result is a failure.
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(*result);
    EXPECT_TRUE(result->error().isCancellation()) << result->error().message.toStdString();
    EXPECT_EQ(folderEntries(), QStringList());
}
