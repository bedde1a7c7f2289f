/*
 * Checks, end to end, how a Whisper set-up is made ready: a model is chosen, its file is fetched
 * from a local HTTP server and installed, and the configuration is saved. The work runs in three
 * steps: prepareConfiguration stores the choice, complete does the slow part on a worker thread,
 * and finishConfiguration saves the outcome. The fixture's ensureConfiguration runs them in that
 * order, while two tests take the steps apart to look in between. Results are judged by the
 * settings, the models folder and the targets the server was asked for.
 */
#include "services/WhisperProvisioner.h"

#include "LocalHttpServer.h"
#include "ModelDownloadTargets.h"
#include "OpenFiles.h"
#include "WhisperSetup.h"
#include "models/LocalModelInstallState.h"
#include "models/TranscriptionError.h"
#include "platform/FileContents.h"
#include "services/URLSessionWhisperModelDownloader.h"
#include "services/WhisperSettingsStore.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The provisioner with the real downloader, pointed at a server of the test's own.
class WhisperProvisionerTest : public ::testing::Test {
protected:
    // Builds a fresh provisioner over the fixture's settings and folders, so a test may store
    // values first and have a later provisioner pick them up.
    WhisperProvisioner provisioner()
    {
        return WhisperProvisioner(WhisperResourceResolver(setup.settingsStore, setup.resourceFolder, {}),
                                  setup.settingsStore, std::make_shared<URLSessionWhisperModelDownloader>(server.url()));
    }

    // Hidden entries are listed too, because a half-written download may carry a hidden name. A
    // folder that does not exist also gives an empty list, so a test that cares about the folder
    // itself has to check exists().
    QStringList modelsFolderEntries() const
    {
        return QDir(setup.modelsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The raw stored name, which can differ from selectedModel(): with autoDetect and fastEnglish
    // stored, this gives fastEnglish while selectedModel() answers multilingualQuality.
    QString storedModel() const { return setup.settings.value(QStringLiteral("selectedWhisperModel")).toString(); }

    // A snapshot by value of every key, so that two of them, taken before and after a step, reveal
    // a key that was added, removed or changed.
    QVariantMap storedSettings() const
    {
        QVariantMap values;
        for (const QString &key : setup.settings.allKeys())
            values.insert(key, setup.settings.value(key));
        return values;
    }

    // Makes a configuration ready as the workspace does: the settings steps on this thread, which stands for
    // the main thread, and the rest on a worker thread, which leaves the settings alone while it runs.
    Result<WhisperCommandConfiguration> ensureConfiguration(WhisperProvisioner &subject, WhisperModel model,
                                                            std::optional<TranscriptionLanguage> language,
                                                            std::stop_token stopToken = {})
    {
        const Result<PendingWhisperConfiguration> pending = subject.prepareConfiguration(model, language);
        if (!pending)
            return std::unexpected(pending.error());
        // Taken after prepareConfiguration, which may itself store the model, so that only the
        // worker's part is measured.
        const QVariantMap before = storedSettings();
        Result<WhisperCommandConfiguration> configuration;
        std::thread worker([&] { configuration = pending->complete(stopToken); });
        // The lambda writes to a local by reference, so the join has to come before configuration
        // or the settings are read here.
        worker.join();
        // EXPECT and not ASSERT, since a fatal assertion returns void and would not compile in a
        // function that returns a value.
        EXPECT_EQ(storedSettings(), before) << "the worker thread touched the settings";
        // Only a success is finished. After a failure, whatever configuration was saved earlier
        // stays, which the test with the broken downloads relies on.
        if (configuration)
            subject.finishConfiguration(*pending, *configuration);
        return configuration;
    }

    // For tests that need no provisioner afterwards: one is built for this call and lives through
    // all three steps.
    Result<WhisperCommandConfiguration> ensureConfiguration(WhisperModel model,
                                                            std::optional<TranscriptionLanguage> language,
                                                            std::stop_token stopToken = {})
    {
        WhisperProvisioner subject = provisioner();
        return ensureConfiguration(subject, model, language, stopToken);
    }

    // Writes straight to the settings, past the provisioner, so a test can set up pairs that do
    // not fit, such as autoDetect with fastEnglish, or a language name that means nothing.
    void store(const char *language, const char *model)
    {
        setup.settings.setValue(QStringLiteral("selectedTranscriptionLanguage"), language);
        setup.settings.setValue(QStringLiteral("selectedWhisperModel"), model);
    }

    WhisperSetup setup;
    LocalHttpServer server;
    // Padded by 100000 bytes so that the first 5000 or 8192 bytes, which some tests send alone,
    // are truly only a part of the file.
    QByteArray modelBytes = WhisperSetup::modelBytes() + QByteArray(100000, '\x02');
};

} // namespace

TEST(LocalModelInstallState, Labels)
{
    EXPECT_EQ(LocalModelInstallState::installed().label(), QStringLiteral("Local model installed"));
    EXPECT_EQ(LocalModelInstallState::missing().label(), QStringLiteral("Model required before first transcription"));
    EXPECT_EQ(LocalModelInstallState::installing().label(), QStringLiteral("Downloading local model"));
    EXPECT_EQ(LocalModelInstallState::cancelled().label(), QStringLiteral("Model install cancelled"));
    EXPECT_EQ(LocalModelInstallState::failed(QStringLiteral("Disk full")).label(),
              QStringLiteral("Model install failed: Disk full"));
    // Equality takes in the reason as well as the kind of state: two failures match only with the
    // same text, and a failure without text still differs from a missing model.
    EXPECT_EQ(LocalModelInstallState::failed(QStringLiteral("a")), LocalModelInstallState::failed(QStringLiteral("a")));
    EXPECT_NE(LocalModelInstallState::failed(QStringLiteral("a")), LocalModelInstallState::failed(QStringLiteral("b")));
    EXPECT_NE(LocalModelInstallState::failed(QString()), LocalModelInstallState::missing());
}

TEST_F(WhisperProvisionerTest, MissingModelIsDownloadedInstalledAndSavedWithTheApplicationTool)
{
    const QString tool = setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    server.respond(englishTarget, HttpResponse::ok(modelBytes));
    WhisperProvisioner subject = provisioner();
    EXPECT_EQ(subject.installedModels(), std::set<WhisperModel>());

    const Result<WhisperCommandConfiguration> configuration =
        ensureConfiguration(subject, WhisperModel::fastEnglish, TranscriptionLanguage::english);
    ASSERT_TRUE(configuration) << configuration.error().message.toStdString();
    const QString installed = setup.modelsFolder() + QStringLiteral("/ggml-tiny.en-q5_1.bin");
    EXPECT_EQ(*configuration,
              WhisperResourceResolver::bundledConfiguration(tool, installed, WhisperModel::fastEnglish));
    EXPECT_EQ(setup.settingsStore.load(), *configuration);
    EXPECT_EQ(readFileContents(installed).value_or(QByteArray()), modelBytes);
    // An exact match of the list also shows that no partial file was left beside the installed
    // one.
    EXPECT_EQ(modelsFolderEntries(), QStringList{QStringLiteral("ggml-tiny.en-q5_1.bin")});
    EXPECT_EQ(subject.installedModels(), std::set<WhisperModel>{WhisperModel::fastEnglish});

    // Installed now: a second call downloads nothing.
    ASSERT_TRUE(ensureConfiguration(subject, WhisperModel::fastEnglish, std::nullopt));
    // The server's list covers both calls, so a single entry means the second one made no request.
    EXPECT_EQ(server.requestedTargets(), QList<QByteArray>{englishTarget});
}

TEST_F(WhisperProvisionerTest, DownloadThatIsNotAWholeModelInstallsNothing)
{
    setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    // Names another model and other paths than the one being installed, so that any overwriting by
    // a failed install would show.
    const WhisperCommandConfiguration earlier{QStringLiteral("/earlier/whisper-cli"), QStringLiteral("/earlier/m.bin"),
                                              {}, {}, WhisperModel::multilingualQuality};
    struct Case {
        const char *name;
        HttpResponse response;
    };
    // Each response fails for a different reason. The page arrives with a good status, so only its
    // content gives it away; the broken-off body announces the full size but sends 5000 bytes; and
    // the 404 carries a complete model, so the status alone must be enough to refuse it.
    const Case cases[] = {
        {"a page instead of a model", HttpResponse::ok("<html><body>Sign in to continue</body></html>")},
        {"an empty body", HttpResponse::ok({})},
        {"a body that breaks off", HttpResponse::ok(modelBytes.left(5000)).announcing(modelBytes.size())},
        {"not found", HttpResponse::withStatus(404, modelBytes)},
    };
    for (const Case &testCase : cases) {
        setup.settingsStore.save(earlier);
        // Put back for every case, because the case before left fastEnglish stored. Without this,
        // the last check of the loop could pass on an old value.
        setup.settings.setValue(QStringLiteral("selectedWhisperModel"), QStringLiteral("multilingualQuality"));
        server.respond(englishTarget, testCase.response);
        const Result<WhisperCommandConfiguration> configuration =
            ensureConfiguration(WhisperModel::fastEnglish, TranscriptionLanguage::english);
        ASSERT_FALSE(configuration) << testCase.name;
        // The whole message is compared: here the hub did answer, so the advice about fetching the
        // file by hand, given when it cannot be reached, must not appear.
        EXPECT_EQ(configuration.error().message,
                  QStringLiteral("The transcription model download could not be completed."))
            << testCase.name;
        EXPECT_EQ(modelsFolderEntries(), QStringList()) << testCase.name;
        EXPECT_EQ(setup.settingsStore.load(), earlier) << testCase.name;
        // prepareConfiguration stores the choice before the download starts, and a failed download
        // does not take it back.
        EXPECT_EQ(storedModel(), QStringLiteral("fastEnglish")) << "the selection stays stored: " << testCase.name;
    }
}

TEST_F(WhisperProvisionerTest, WithoutTheHubTheFailureSaysWhereAFileFetchedByHandGoesAndItIsUsedFromThere)
{
    setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    QUrl closed;
    {
        // Lives only for this block. Its address is kept while the server itself is gone, so the
        // download finds nobody there.
        LocalHttpServer gone;
        closed = gone.url();
    }
    // Built by hand because provisioner() would point at the fixture's running server.
    WhisperProvisioner subject(WhisperResourceResolver(setup.settingsStore, setup.resourceFolder, {}),
                               setup.settingsStore, std::make_shared<URLSessionWhisperModelDownloader>(closed));
    const Result<WhisperCommandConfiguration> failed =
        ensureConfiguration(subject, WhisperModel::multilingualQuality, TranscriptionLanguage::english);
    ASSERT_FALSE(failed);
    const QString message = failed.error().message;
    // Compared only up to the bracket, as the detail inside it is not fixed by this test.
    EXPECT_TRUE(message.startsWith(QStringLiteral("The transcription model download could not be completed. "
                                                  "The model hub could not be reached (")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(downloadURL(WhisperModel::multilingualQuality, closed).toString()))
        << message.toStdString();

    // Put by hand exactly where the message says.
    static const QRegularExpression destination(QStringLiteral("put the file in “(.+)” as “(.+)”\\.$"));
    // The first group is the folder and the second the file name. The file below is written from
    // these two alone, so advice naming a wrong place would make the rest of the test fail.
    const QRegularExpressionMatch named = destination.match(message);
    ASSERT_TRUE(named.hasMatch()) << message.toStdString();
    const QString byHand = setup.writeModel(QDir(named.captured(1)).filePath(named.captured(2)));
    // The same provisioner notices the new file, so nobody has to start over after copying it. The
    // address is still dead, which means the success below cannot come from a download.
    EXPECT_EQ(subject.installedModels(), std::set<WhisperModel>{WhisperModel::multilingualQuality});
    const Result<WhisperCommandConfiguration> configuration =
        ensureConfiguration(subject, WhisperModel::multilingualQuality, TranscriptionLanguage::english);
    ASSERT_TRUE(configuration) << configuration.error().message.toStdString();
    EXPECT_EQ(configuration->modelPath, byHand);
}

TEST_F(WhisperProvisionerTest, OlderInstalledFileIsUsedWithoutADownload)
{
    // This tool lies directly in the Whisper folder and not in its bin folder as in other tests;
    // both places have to be found.
    const QString tool = setup.installTool(QStringLiteral("Whisper/whisper-cli"));
    // Both the folder and the file name differ from what a download would install, yet the file
    // counts as multilingualQuality.
    const QString cached = setup.writeModel(setup.homePath(QStringLiteral(".cache/whisper/ggml-base.bin")));
    WhisperProvisioner subject = provisioner();
    EXPECT_EQ(subject.installedModels(), std::set<WhisperModel>{WhisperModel::multilingualQuality});

    const Result<WhisperCommandConfiguration> configuration =
        ensureConfiguration(subject, WhisperModel::multilingualQuality, TranscriptionLanguage::chinese);
    ASSERT_TRUE(configuration) << configuration.error().message.toStdString();
    EXPECT_EQ(configuration->modelPath, cached);
    EXPECT_EQ(configuration->executablePath, tool);
    EXPECT_EQ(server.requestedTargets(), QList<QByteArray>());
}

TEST_F(WhisperProvisionerTest, WithoutTheApplicationToolNothingIsDownloaded)
{
    // The server could deliver a good model, so the absence of a request below is due to the
    // missing tool and not to a missing answer.
    server.respond(englishTarget, HttpResponse::ok(modelBytes));
    const Result<WhisperCommandConfiguration> configuration =
        ensureConfiguration(WhisperModel::fastEnglish, TranscriptionLanguage::english);
    ASSERT_FALSE(configuration);
    EXPECT_TRUE(configuration.error().is(TranscriptionError::whisperNotConfigured));
    EXPECT_EQ(server.requestedTargets(), QList<QByteArray>());
    // Not even the folder is created, which an empty list of entries could not tell.
    EXPECT_FALSE(QDir(setup.modelsFolder()).exists());

    // A usable saved set-up of the model is handed out as it is, and not saved again.
    const QString tool = setup.installTool(setup.homePath(QStringLiteral("opt/whisper-cli")));
    const QString model = setup.writeModel(setup.homePath(QStringLiteral("models/ggml-tiny.en-q5_1.bin")));
    // The model is left unset here and must come back unset, which shows that the saved set-up is
    // returned as it stands and not rebuilt as a bundled one.
    const WhisperCommandConfiguration saved{tool, model, {}, {}, std::nullopt};
    setup.settingsStore.save(saved);
    EXPECT_EQ(ensureConfiguration(WhisperModel::fastEnglish, std::nullopt), saved);
}

TEST_F(WhisperProvisionerTest, LanguageDecidesTheModelInEffect)
{
    setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    // Both model files are in place, so whichever one the language leads to is found without a
    // download.
    setup.writeModel(setup.modelsFolder() + QStringLiteral("/ggml-tiny.en-q5_1.bin"));
    setup.writeModel(setup.modelsFolder() + QStringLiteral("/ggml-small-q5_1.bin"));
    struct Case {
        const char *storedLanguage;
        std::optional<TranscriptionLanguage> language;
        WhisperModel expected;
    };
    // The call asks for fastEnglish each time. A language given with the call wins over the stored
    // one: english stored with chinese given leads to multilingualQuality, and chinese stored with
    // english given keeps fastEnglish. With none given the stored one decides, and an unknown
    // stored name leaves the English model standing.
    const Case cases[] = {
        {"english", TranscriptionLanguage::chinese, WhisperModel::multilingualQuality},
        {"english", TranscriptionLanguage::autoDetect, WhisperModel::multilingualQuality},
        {"chinese", std::nullopt, WhisperModel::multilingualQuality},
        {"something else", std::nullopt, WhisperModel::fastEnglish},
        {"chinese", TranscriptionLanguage::english, WhisperModel::fastEnglish},
    };
    for (const Case &testCase : cases) {
        // Sets both keys again, since the case before may have replaced the stored model.
        store(testCase.storedLanguage, "fastEnglish");
        const Result<WhisperCommandConfiguration> configuration =
            ensureConfiguration(WhisperModel::fastEnglish, testCase.language);
        ASSERT_TRUE(configuration) << testCase.storedLanguage;
        EXPECT_EQ(configuration->model, testCase.expected) << testCase.storedLanguage;
        // The model in effect is written back even when it is not the one asked for, so the stored
        // choice and the configuration agree.
        EXPECT_EQ(storedModel(), toStoredName(testCase.expected)) << testCase.storedLanguage;
        EXPECT_EQ(setup.settings.value(QStringLiteral("selectedTranscriptionLanguage")).toString(),
                  QString::fromLatin1(testCase.storedLanguage))
            << "the language is not stored";
    }
}

TEST_F(WhisperProvisionerTest, SelectingModelsAndLanguages)
{
    WhisperProvisioner subject = provisioner();
    store("chinese", "multilingualQuality");
    subject.selectModel(WhisperModel::fastEnglish);
    EXPECT_EQ(storedModel(), QStringLiteral("multilingualQuality")) << "English only cannot serve Chinese";

    // Going back to English does not bring back the English-only model, as the multilingual one
    // serves English too.
    subject.selectLanguage(TranscriptionLanguage::english);
    EXPECT_EQ(storedModel(), QStringLiteral("multilingualQuality"));
    EXPECT_EQ(subject.selectedModel(), WhisperModel::multilingualQuality);

    // A stored pair that does not fit is resolved on reading: automatic detection may meet other
    // languages, so the multilingual model is reported.
    store("autoDetect", "fastEnglish");
    EXPECT_EQ(subject.selectedModel(), WhisperModel::multilingualQuality);

    // Choosing Chinese selects the multilingual model, and with our tool and its file there that set-up is
    // saved; without the file the saved configuration stays.
    const QString tool = setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    store("english", "fastEnglish");
    subject.selectLanguage(TranscriptionLanguage::chinese);
    EXPECT_EQ(setup.settings.value(QStringLiteral("selectedTranscriptionLanguage")).toString(),
              QStringLiteral("chinese"));
    EXPECT_EQ(storedModel(), QStringLiteral("multilingualQuality"));
    EXPECT_EQ(setup.settingsStore.load(), WhisperCommandConfiguration{});

    const QString small = setup.writeModel(setup.modelsFolder() + QStringLiteral("/ggml-small-q5_1.bin"));
    // This model is already the selected one. Selecting it again still saves the set-up, now that
    // its file exists.
    subject.selectModel(WhisperModel::multilingualQuality);
    EXPECT_EQ(setup.settingsStore.load(),
              WhisperResourceResolver::bundledConfiguration(tool, small, WhisperModel::multilingualQuality));
}

TEST_F(WhisperProvisionerTest, StoppingTheDownloadCancelsTheInstall)
{
    setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    // Sends 8192 bytes of an announced 200 million and then stalls, so the download cannot end by
    // itself and only the stop request can finish it.
    server.respond(multilingualTarget, HttpResponse::ok(modelBytes.left(8192)).announcing(200'000'000).stalling());
    WhisperProvisioner subject = provisioner();
    // The steps are taken singly because ensureConfiguration would wait for the worker, while this
    // test has to act in the middle of the download.
    const Result<PendingWhisperConfiguration> pending =
        subject.prepareConfiguration(WhisperModel::multilingualQuality, std::nullopt);
    ASSERT_TRUE(pending);
    std::stop_source stop;
    // Optional, so that a worker that never delivered an answer can be told from one that did. It
    // is read only after the join.
    std::optional<Result<WhisperCommandConfiguration>> result;
    std::thread worker([&] { result = pending->complete(stop.get_token()); });
    // Two waits in order: first the server has sent its part, then those bytes have reached the
    // file. Stopping earlier could miss the state this test is about, a download partly on disk.
    ASSERT_TRUE(server.waitForResponsesWritten(1));
    ASSERT_TRUE(waitForFileBeingWritten(setup.modelsFolder(), 8192));
    // What the download has written so far is never taken for a model, so a crash now would leave none: it
    // has no name yet where the file system allows that, and a hidden one elsewhere.
    EXPECT_LE(modelsFolderEntries().size(), 1);
    for (const QString &entry : modelsFolderEntries())
        EXPECT_TRUE(entry.startsWith(QLatin1Char('.'))) << entry.toStdString();
    EXPECT_EQ(subject.installedModels(), std::set<WhisperModel>());
    stop.request_stop();
    worker.join();

    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(*result);
    // A stop is reported as a cancellation, apart from a failed download, and the partial file is
    // gone once complete returns.
    EXPECT_TRUE(result->error().isCancellation());
    EXPECT_EQ(modelsFolderEntries(), QStringList());
    EXPECT_EQ(setup.settingsStore.load(), WhisperCommandConfiguration{});
}

// The settings belong to the main thread: the choice is stored before the worker starts, and the set-up only
// once the main thread has the worker's answer.
TEST_F(WhisperProvisionerTest, OnlyTheMainThreadStepsUseTheSettings)
{
    const QString tool = setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    server.respond(englishTarget, HttpResponse::ok(modelBytes));
    // Starts from the other model, so that the change to fastEnglish made by prepareConfiguration
    // can be seen.
    store("english", "multilingualQuality");
    WhisperProvisioner subject = provisioner();

    const Result<PendingWhisperConfiguration> pending =
        subject.prepareConfiguration(WhisperModel::fastEnglish, std::nullopt);
    ASSERT_TRUE(pending);
    EXPECT_EQ(storedModel(), QStringLiteral("fastEnglish"));
    // Known before the worker starts: finishing this one will write a configuration.
    EXPECT_TRUE(pending->savesConfiguration());

    const QVariantMap before = storedSettings();
    Result<WhisperCommandConfiguration> configuration;
    std::thread worker([&] { configuration = pending->complete(); });
    worker.join();
    ASSERT_TRUE(configuration) << configuration.error().message.toStdString();
    EXPECT_EQ(server.requestedTargets(), QList<QByteArray>{englishTarget});
    EXPECT_EQ(storedSettings(), before);
    // The model is downloaded by now, but the saved configuration is still the empty default:
    // complete only returns its answer, and saving it is left to finishConfiguration.
    EXPECT_EQ(setup.settingsStore.load(), WhisperCommandConfiguration{});

    subject.finishConfiguration(*pending, *configuration);
    EXPECT_EQ(setup.settingsStore.load(),
              WhisperResourceResolver::bundledConfiguration(tool, setup.modelsFolder() + QStringLiteral("/ggml-tiny.en-q5_1.bin"),
                                                            WhisperModel::fastEnglish));
}
