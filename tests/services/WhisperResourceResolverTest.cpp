/*
 * Checks how a whisper command configuration (tool, model file and library folders) is found from
 * saved settings, files on disk and the selection in the settings. A test lays out files and
 * settings through the fixture, then asks a resolver made on the spot for its answer. Together the
 * tests pin down an order: a usable saved configuration first, then the application's own tool
 * with an installed model, then the first executable local tool with a local model. Several tests
 * add files from the lowest rank upwards, so that every new file has to beat the one that answered
 * before it.
 */
#include "WhisperSetup.h"
#include "platform/ApplicationSupport.h"
#include "services/WhisperResourceResolver.h"
#include "services/WhisperSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so files and settings laid out by one test are
// not there for the next.
class WhisperResourceResolverTest : public ::testing::Test {
protected:
    // A new resolver for every call, so an expectation cannot pass on something an earlier
    // resolver object remembered. The fourth constructor argument, the list of local model
    // candidates, is left at its default here; OnlyTheFirstExecutableLocalToolIsTried passes its
    // own.
    WhisperResourceResolver resolver()
    {
        return WhisperResourceResolver(setup.settingsStore, setup.resourceFolder, localTools);
    }

    // One of the local tool candidates, made executable.
    QString installLocalTool(int index)
    {
        return setup.installTool(localTools.at(index));
    }

    // Must stay the first member: the initialisers below call it, and members are initialised in
    // the order they are declared.
    WhisperSetup setup;
    // The order is the search order, and the tests refer to entries by index: 0 and 1 are
    // whisper-cli, 2 is whisper-cpp. The paths lie under the set-up's home, so a whisper tool
    // installed on the machine running the tests is not picked up through this list.
    QStringList localTools{setup.homePath(QStringLiteral("usr/local/bin/whisper-cli")),
                           setup.homePath(QStringLiteral("usr/bin/whisper-cli")),
                           setup.homePath(QStringLiteral("usr/local/bin/whisper-cpp"))};
    // The two current file names, looked for in the models folder. The older ggml-base names are
    // looked for only in the two folders below.
    QString currentEnglish = setup.modelsFolder() + QStringLiteral("/ggml-tiny.en-q5_1.bin");
    QString currentMultilingual = setup.modelsFolder() + QStringLiteral("/ggml-small-q5_1.bin");
    QString legacyFolder = setup.homePath(QStringLiteral("Library/Application Support/Quorvane/Models"));
    QString cacheFolder = setup.homePath(QStringLiteral(".cache/whisper"));
};

} // namespace

TEST_F(WhisperResourceResolverTest, ApplicationFolderIsTheDataFolderAndIsNotCreated)
{
    const QString folder = WhisperResourceResolver::applicationSupportURL();
    EXPECT_EQ(folder, applicationSupportFolder());
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Quorvane")));
    EXPECT_TRUE(folder.startsWith(setup.home.path()));
    // Asking for the path must have no side effect on the disk. This holds only as long as nothing
    // earlier in the test writes a model or a setting there.
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(WhisperResourceResolverTest, ModelCandidatesInLookupOrder)
{
    // For one model the order is the current file, then the older name in the legacy folder, then
    // the older name in the cache.
    EXPECT_EQ(WhisperResourceResolver::modelCandidateURLs(WhisperModel::fastEnglish),
              (QStringList{currentEnglish, legacyFolder + QStringLiteral("/ggml-base.en.bin"),
                           cacheFolder + QStringLiteral("/ggml-base.en.bin")}));
    EXPECT_EQ(WhisperResourceResolver::modelCandidateURLs(WhisperModel::multilingualQuality),
              (QStringList{currentMultilingual, legacyFolder + QStringLiteral("/ggml-base.bin"),
                           cacheFolder + QStringLiteral("/ggml-base.bin")}));
    // The combined list goes place by place, not model by model: both current files, then both
    // legacy ones, then both cached ones, with English ahead of multilingual in each pair. Joining
    // the two lists above end to end would give another order.
    EXPECT_EQ(WhisperResourceResolver::defaultLocalModelCandidates(),
              (QStringList{currentEnglish, currentMultilingual, legacyFolder + QStringLiteral("/ggml-base.en.bin"),
                           legacyFolder + QStringLiteral("/ggml-base.bin"),
                           cacheFolder + QStringLiteral("/ggml-base.en.bin"),
                           cacheFolder + QStringLiteral("/ggml-base.bin")}));
    EXPECT_FALSE(QDir(applicationSupportFolder()).exists());
}

TEST_F(WhisperResourceResolverTest, InstalledModelPrefersTheCurrentFileWhateverTheDates)
{
    EXPECT_EQ(resolver().installedModelURL(WhisperModel::fastEnglish), std::nullopt);

    // Starts with the place that ranks last. Each file added later has to take over from the one
    // before, which shows the ranking and not merely that a file is found.
    const QString cached = setup.writeModel(cacheFolder + QStringLiteral("/ggml-base.en.bin"));
    EXPECT_EQ(resolver().installedModelURL(WhisperModel::fastEnglish), cached);
    EXPECT_EQ(resolver().installedModelURL(WhisperModel::multilingualQuality), std::nullopt)
        << "the older English file belongs to the English model only";

    const QString legacy = setup.writeModel(legacyFolder + QStringLiteral("/ggml-base.en.bin"));
    EXPECT_EQ(resolver().installedModelURL(WhisperModel::fastEnglish), legacy);

    // Written before the two older files are written again, so that a choice by modification time
    // would pick one of those and fail the test.
    setup.writeModel(currentEnglish);
    // The older files are newer, yet the current file wins.
    setup.writeModel(legacy);
    setup.writeModel(cached);
    EXPECT_EQ(resolver().installedModelURL(WhisperModel::fastEnglish), currentEnglish);

    // The current name counts only in our folder, the older name only in the older places.
    setup.writeModel(legacyFolder + QStringLiteral("/ggml-small-q5_1.bin"));
    // Both decoys are multilingual files with a known name in the wrong folder: the current name
    // in the legacy folder and the older name in the models folder. Neither may be paired with the
    // other's place.
    setup.writeModel(setup.modelsFolder() + QStringLiteral("/ggml-base.bin"));
    EXPECT_EQ(resolver().installedModelURL(WhisperModel::multilingualQuality), std::nullopt);
}

TEST_F(WhisperResourceResolverTest, ApplicationToolIsTheFirstExecutableResource)
{
    EXPECT_EQ(resolver().bundledExecutableURL(), std::nullopt);

    // The false leaves the file without permission to run. It sits at the path that ranks first,
    // so it also shows that an unusable file there does not count as found.
    setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"), false);
    EXPECT_EQ(resolver().bundledExecutableURL(), std::nullopt) << "a tool that cannot run is passed over";

    // From here the tools are installed in reverse rank: Whisper/main, then Whisper/whisper-cli,
    // then Whisper/bin/whisper-cli. Each one must replace the previous answer while the
    // lower-ranked files are still in place.
    const QString main = setup.installTool(QStringLiteral("Whisper/main"));
    EXPECT_EQ(resolver().bundledExecutableURL(), main);

    const QString direct = setup.installTool(QStringLiteral("Whisper/whisper-cli"));
    EXPECT_EQ(resolver().bundledExecutableURL(), direct);

    // The same path as the tool that could not run above, this time executable, so it now wins.
    const QString inBin = setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    EXPECT_EQ(resolver().bundledExecutableURL(), inBin);

    // A folder of that name is no tool.
    QDir(setup.resourceFolder).removeRecursively();
    // The resource folder was emptied first, as Whisper/main or Whisper/whisper-cli would
    // otherwise answer. Folders normally carry the execute permission, so a check of that
    // permission alone would accept this one.
    QDir().mkpath(setup.resourceFolder + QStringLiteral("/Whisper/bin/whisper-cli"));
    EXPECT_EQ(resolver().bundledExecutableURL(), std::nullopt);
}

TEST_F(WhisperResourceResolverTest, ApplicationToolFindsItsLibrariesBesideItsFolder)
{
    const QString resources = setup.resourceFolder;
    // The library folders are taken from the parent of the folder holding the tool. For
    // Whisper/bin/whisper-cli that parent is Whisper, giving Whisper/lib and Whisper/libexec. The
    // paths are worked out from the text alone: the tool and the model named here were never
    // created.
    EXPECT_EQ(WhisperResourceResolver::bundledConfiguration(resources + QStringLiteral("/Whisper/bin/whisper-cli"),
                                                            QStringLiteral("/m/ggml-small-q5_1.bin"),
                                                            WhisperModel::multilingualQuality),
              (WhisperCommandConfiguration{resources + QStringLiteral("/Whisper/bin/whisper-cli"),
                                           QStringLiteral("/m/ggml-small-q5_1.bin"),
                                           resources + QStringLiteral("/Whisper/lib"),
                                           resources + QStringLiteral("/Whisper/libexec"),
                                           WhisperModel::multilingualQuality}));
    // The same rule one level higher: Whisper/main lies directly in Whisper, whose parent is the
    // resource folder, so the result is lib and libexec beside Whisper and not inside it.
    EXPECT_EQ(WhisperResourceResolver::bundledConfiguration(resources + QStringLiteral("/Whisper/main"),
                                                            QStringLiteral("/m/ggml-base.en.bin"),
                                                            WhisperModel::fastEnglish),
              (WhisperCommandConfiguration{resources + QStringLiteral("/Whisper/main"),
                                           QStringLiteral("/m/ggml-base.en.bin"), resources + QStringLiteral("/lib"),
                                           resources + QStringLiteral("/libexec"), WhisperModel::fastEnglish}));
}

TEST_F(WhisperResourceResolverTest, UsableSavedConfigurationOfTheSameModelIsReturnedUnchanged)
{
    const QString tool = setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    const QString small = setup.writeModel(currentMultilingual);
    // Both models are installed, so the second expectation below can be answered by the
    // application's tool, and the first would get a different configuration if the saved one were
    // ignored.
    setup.writeModel(currentEnglish);
    // Saved long ago without its model, and with folders that no longer exist.
    const WhisperCommandConfiguration saved{tool, small, QStringLiteral("/gone/lib"), QStringLiteral("/gone/libexec"),
                                            std::nullopt};
    setup.settingsStore.save(saved);

    // The saved entry names no model, yet it answers for the multilingual one because its file
    // name, ggml-small-q5_1.bin, identifies it. Comparing with the whole saved value shows that
    // neither the missing model nor the vanished folders are filled in or corrected on the way.
    EXPECT_EQ(resolver().resolve(WhisperModel::multilingualQuality), saved);
    // For the other model the application's tool with the other installed file answers.
    EXPECT_EQ(resolver().resolve(WhisperModel::fastEnglish),
              WhisperResourceResolver::bundledConfiguration(tool, currentEnglish, WhisperModel::fastEnglish));
}

TEST_F(WhisperResourceResolverTest, SavedConfigurationThatCannotRunIsPassedOver)
{
    const QString tool = setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    const QString model = setup.writeModel(currentEnglish);
    // This file does exist, so the last case below can be rejected only because its name tells
    // nothing about the model.
    const QString unknownModel = setup.writeModel(setup.homePath(QStringLiteral("models/my-own-model.bin")));
    const QString notRunnable = setup.installTool(QStringLiteral("elsewhere/whisper-cli"), false);
    // The answer expected for every unusable entry: the application's tool with the installed
    // English file. Both are in place throughout, so passing over the saved entry still leads to a
    // result.
    const WhisperCommandConfiguration bundled =
        WhisperResourceResolver::bundledConfiguration(tool, model, WhisperModel::fastEnglish);

    // Each entry is spoilt in one respect only: a tool without permission to run, a model file
    // that is not there, an empty model path, an empty tool path, and a model that cannot be
    // identified. The other parts stay usable, so a failure points at one check.
    const WhisperCommandConfiguration unusable[] = {
        {notRunnable, model, {}, {}, WhisperModel::fastEnglish},
        {tool, setup.homePath(QStringLiteral("gone/ggml-tiny.en-q5_1.bin")), {}, {}, WhisperModel::fastEnglish},
        {tool, QString(), {}, {}, WhisperModel::fastEnglish},
        {QString(), model, {}, {}, WhisperModel::fastEnglish},
        // A model file whose name identifies as nothing, saved without a model.
        {tool, unknownModel, {}, {}, std::nullopt},
    };
    for (const WhisperCommandConfiguration &saved : unusable) {
        // Saving replaces the entry of the previous round, so each round is judged by its own
        // saved configuration.
        setup.settingsStore.save(saved);
        EXPECT_EQ(resolver().resolve(WhisperModel::fastEnglish), bundled) << saved.executablePath.toStdString()
                                                                          << " " << saved.modelPath.toStdString();
    }
}

TEST_F(WhisperResourceResolverTest, WithoutAnInstalledModelTheLocalToolIsTriedNext)
{
    setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    // Only the multilingual model has a file, and no local tool is installed yet. The English
    // request therefore finds nothing, although the application's tool is ready to run.
    const QString cached = setup.writeModel(cacheFolder + QStringLiteral("/ggml-base.bin"));
    EXPECT_EQ(resolver().resolve(WhisperModel::fastEnglish), std::nullopt);

    // The application's tool does take an older file when it is the model's own.
    EXPECT_EQ(resolver().resolve(WhisperModel::multilingualQuality)->executablePath,
              setup.resourceFolder + QStringLiteral("/Whisper/bin/whisper-cli"));

    const QString englishCached = setup.writeModel(cacheFolder + QStringLiteral("/ggml-base.en.bin"));
    // With the application's tool gone and nothing saved, only a local tool can answer the
    // requests below.
    QDir(setup.resourceFolder).removeRecursively();
    const QString localTool = installLocalTool(1);
    // The tool is candidate 1, under usr/bin, but the library folders are still the fixed
    // /usr/local ones. For a local tool they are not worked out from its path as they are for the
    // application's own tool.
    EXPECT_EQ(resolver().resolve(WhisperModel::fastEnglish),
              (WhisperCommandConfiguration{localTool, englishCached, QStringLiteral("/usr/local/lib"),
                                           QStringLiteral("/usr/local/lib/ggml"), WhisperModel::fastEnglish}));
    EXPECT_EQ(resolver().resolve(WhisperModel::multilingualQuality)->modelPath, cached);
}

TEST_F(WhisperResourceResolverTest, OnlyTheFirstExecutableLocalToolIsTried)
{
    // The first candidate exists but cannot run; the second can and has no model; the third could use one.
    setup.installTool(localTools.at(0), false);
    installLocalTool(1);
    installLocalTool(2);
    // A multilingual file only, so the English request fails for want of a model while the
    // multilingual request just below succeeds with the same tool, candidate 1.
    const QString modelOfTheOtherKind = setup.writeModel(currentMultilingual);
    EXPECT_EQ(resolver().resolve(WhisperModel::fastEnglish), std::nullopt)
        << "a later tool is not tried when the first runnable one has no model";
    EXPECT_EQ(resolver().resolve(WhisperModel::multilingualQuality)->executablePath, localTools.at(1));

    // Model candidates are kept in their order and taken exactly as listed.
    const QString listed = setup.homePath(QStringLiteral("models/../models/ggml-base.en.bin"));
    // Written under the plain path, while the candidate spells the same file with a detour through
    // "..". The expected configuration holds the detour, so a resolver that tidied the path would
    // fail.
    setup.writeModel(setup.homePath(QStringLiteral("models/ggml-base.en.bin")));
    // The three candidates are a file that is missing, one that exists but belongs to the
    // multilingual model, and one that fits. The English request has to step over the first two to
    // reach the third.
    const WhisperResourceResolver custom(setup.settingsStore, setup.resourceFolder, localTools,
                                         {setup.homePath(QStringLiteral("missing/ggml-tiny.en-q5_1.bin")),
                                          modelOfTheOtherKind, listed});
    EXPECT_EQ(custom.resolve(WhisperModel::fastEnglish),
              (WhisperCommandConfiguration{localTools.at(1), listed, QStringLiteral("/usr/local/lib"),
                                           QStringLiteral("/usr/local/lib/ggml"), WhisperModel::fastEnglish}));
}

TEST_F(WhisperResourceResolverTest, WithoutAModelTheSelectionInTheSettingsDecides)
{
    // A tool and both model files are installed, so resolve() finds a configuration whichever
    // model is selected, and its model shows the selection.
    const QString tool = setup.installTool(QStringLiteral("Whisper/whisper-cli"));
    setup.writeModel(currentEnglish);
    setup.writeModel(currentMultilingual);
    struct Case {
        const char *language;
        const char *model;
        WhisperModel expected;
    };
    // A null pointer means the setting is absent. English keeps the chosen model, while autoDetect
    // and chinese need the multilingual one: autoDetect with fastEnglish gives
    // multilingualQuality. Unknown values fall back to the English defaults, and model names are
    // compared with their case, so "MultilingualQuality" counts as unknown.
    const Case cases[] = {
        {nullptr, nullptr, WhisperModel::fastEnglish},
        {"english", "multilingualQuality", WhisperModel::multilingualQuality},
        {"autoDetect", "fastEnglish", WhisperModel::multilingualQuality},
        {"chinese", nullptr, WhisperModel::multilingualQuality},
        {"english", "large", WhisperModel::fastEnglish},
        {"klingon", "MultilingualQuality", WhisperModel::fastEnglish},
    };
    for (const Case &testCase : cases) {
        // Without this a value set by the previous case would remain, and a null entry would no
        // longer test an absent setting.
        setup.settings.clear();
        if (testCase.language)
            setup.settings.setValue(QStringLiteral("selectedTranscriptionLanguage"), testCase.language);
        if (testCase.model)
            setup.settings.setValue(QStringLiteral("selectedWhisperModel"), testCase.model);
        EXPECT_EQ(WhisperResourceResolver::selectedModel(setup.settings), testCase.expected);
        // Called without a model, resolve() has to arrive at the same choice as selectedModel()
        // above.
        EXPECT_EQ(resolver().resolve()->model, testCase.expected);
    }
}

// The tool a transcription would run, and what the user is told when nothing can run, as the set-up grows:
// nothing at all, a local tool, the application's own tool, a saved configuration.
TEST_F(WhisperResourceResolverTest, TheToolInUseAndWhyNothingResolves)
{
    // The wording used while no README lies beside the resources.
    // TheGuidanceNamesTheInstalledReadme covers the case where one does.
    const QString guidance = QStringLiteral("The section “The whisper tool” of Quorvane's README says how to set it up.");
    const QString bundledTool = setup.resourceFolder + QStringLiteral("/Whisper/bin/whisper-cli");
    const QStringList bundledCandidates{bundledTool, setup.resourceFolder + QStringLiteral("/Whisper/whisper-cli"),
                                        setup.resourceFolder + QStringLiteral("/Whisper/main")};
    EXPECT_EQ(resolver().executableCandidateURLs(), bundledCandidates + localTools);
    EXPECT_EQ(resolver().toolConfiguration(), std::nullopt);
    // With no tool at all the message lists every tool path tried, in search order, and the
    // requested model plays no part in it.
    EXPECT_EQ(resolver().missingConfigurationReason(WhisperModel::fastEnglish),
              QStringLiteral("No whisper-cli was found. It was looked for at: ")
                  + (bundledCandidates + localTools).join(QStringLiteral(", ")) + QStringLiteral(". ") + guidance);

    // A local tool without a local model: the model is what is missing, at the local tool's places.
    const QString localTool = installLocalTool(1);
    // toolConfiguration() looks for a tool only: the model path is empty and the model unset, even
    // though resolve() would find nothing at this point.
    EXPECT_EQ(resolver().toolConfiguration(),
              (WhisperCommandConfiguration{localTool, QString(), QStringLiteral("/usr/local/lib"),
                                           QStringLiteral("/usr/local/lib/ggml"), std::nullopt}));
    EXPECT_EQ(resolver().missingConfigurationReason(WhisperModel::fastEnglish),
              QStringLiteral("whisper-cli is at %1, but no file of the Fast English model was found. It was looked "
                             "for at: %2, %3, %4. ")
                      .arg(localTool, currentEnglish, legacyFolder + QStringLiteral("/ggml-base.en.bin"),
                           cacheFolder + QStringLiteral("/ggml-base.en.bin"))
                  + guidance);

    // The application's own tool comes first, with its own folders and the model's three places.
    setup.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    const QString whisperFolder = setup.resourceFolder + QStringLiteral("/Whisper");
    EXPECT_EQ(resolver().toolConfiguration(),
              (WhisperCommandConfiguration{bundledTool, QString(), whisperFolder + QStringLiteral("/lib"),
                                           whisperFolder + QStringLiteral("/libexec"), std::nullopt}));
    // Only the beginning is compared, up to the first model place. That is enough to show that
    // both the tool and the requested model have changed since the message above.
    EXPECT_TRUE(resolver()
                    .missingConfigurationReason(WhisperModel::multilingualQuality)
                    .startsWith(QStringLiteral("whisper-cli is at %1, but no file of the Multilingual model was "
                                               "found. It was looked for at: %2, ")
                                    .arg(bundledTool, currentMultilingual)));

    // A saved configuration's tool is the one that runs while it is there.
    const QString savedTool = setup.installTool(setup.homePath(QStringLiteral("opt/whisper/whisper-cli")));
    // The saved model file was never written in this test, so the entry could not be resolved as a
    // whole. Its tool still ranks first, and its library folder is kept, while the model path and
    // the model are dropped from the answer.
    setup.settingsStore.save({savedTool, currentEnglish, QStringLiteral("/opt/whisper/lib"), QString(),
                              WhisperModel::fastEnglish});
    EXPECT_EQ(resolver().toolConfiguration(),
              (WhisperCommandConfiguration{savedTool, QString(), QStringLiteral("/opt/whisper/lib"), QString(),
                                           std::nullopt}));
}

// An installation carries its README beside its resources; the message names it where it is.
TEST_F(WhisperResourceResolverTest, TheGuidanceNamesTheInstalledReadme)
{
    // The ".." is removed because the message is expected to show the tidied path: for resources
    // in X/share the README would be X/doc/quorvane/README.md.
    const QString readme = QDir::cleanPath(setup.resourceFolder + QStringLiteral("/../doc/quorvane/README.md"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(readme).path()));
    QFile file(readme);
    // An empty file will do, since it is enough that the README exists. ASSERT stops the test
    // here, as the expectation below means nothing without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(resolver().missingConfigurationReason(WhisperModel::fastEnglish)
                    .endsWith(QStringLiteral(". The section “The whisper tool” of %1 says how to set it up.").arg(readme)));
}
