// Downloads a 2 GB model from a server on the loopback interface through the whole install path of the
// provisioner (streamed to a hidden file in the Models folder, its length and header checked, renamed into
// place) and measures the process's peak memory meanwhile: a download must cost a small buffer, never its size.

#include "BenchmarkRatio.h"
#include "LocalHttpServer.h"
#include "ProcessMemory.h"
#include "TestEnvironment.h"
#include "WhisperSetup.h"
#include "services/URLSessionWhisperModelDownloader.h"
#include "services/WhisperProvisioner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include <malloc.h>

namespace {

constexpr qint64 modelSize = 2'000'000'000;
constexpr double memoryGoalMegabytes = 50;
constexpr auto goalText = "< 50 MB peak memory beyond the process before it";

int failure(const char *reason)
{
    return reportFailure("model_download", reason, goalText);
}

} // namespace

int main(int argc, char *argv[])
{
    // As in the tests: nothing here may reach the user's own settings or data.
    if (!prepareTestEnvironment().isValid())
        return failure("no temporary folder");
    QCoreApplication application(argc, argv);

    WhisperSetup setup;
    setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    LocalHttpServer server;
    server.respond("/resolve/main/ggml-tiny.en-q5_1.bin?download=true",
                   HttpResponse::ok("lmgg").continuingFor(modelSize - 4));
    WhisperProvisioner provisioner(WhisperResourceResolver(setup.settingsStore, setup.resourceFolder, {}),
                                   setup.settingsStore, std::make_shared<URLSessionWhisperModelDownloader>(server.url()));
    const Result<PendingWhisperConfiguration> pending =
        provisioner.prepareConfiguration(WhisperModel::fastEnglish, TranscriptionLanguage::english);
    if (!pending)
        return failure("the application's tool was not found");

    malloc_trim(0);
    const bool peakReset = resetPeakMemory();
    const long before = statusKilobytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const Result<WhisperCommandConfiguration> configuration = pending->complete();
    const double seconds = timer.elapsed() / 1000.0;
    const long peak = statusKilobytes("VmHWM");
    if (!peakReset || before < 0 || peak < 0)
        return failure("the peak memory could not be measured");
    if (!configuration)
        return failure(qPrintable(configuration.error().message));
    const qint64 installedSize = QFileInfo(configuration->modelPath).size();
    QFile::remove(configuration->modelPath);
    if (installedSize != modelSize)
        return failure("the installed model is not the whole body");

    const double beyondMegabytes = (peak - before) / 1024.0;
    std::printf("installed %.0f MB in %.1f s (%.0f MB/s); memory before %.1f MB, peak %.1f MB\n", modelSize / 1e6,
                seconds, modelSize / 1e6 / seconds, before / 1024.0, peak / 1024.0);
    std::printf("model_download: %.1f MB peak memory beyond the process before it (goal: %s)\n", beyondMegabytes,
                goalText);
    return beyondMegabytes < memoryGoalMegabytes ? 0 : 1;
}
