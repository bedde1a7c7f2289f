/*
 * Checks that a whisper configuration is stored as JSON bytes under a single settings key and is
 * read back strictly. Each test works on its own settings file in a temporary folder, partly
 * through the store and partly by looking at the raw value beside it. Reading gives either the
 * complete stored configuration or the empty one.
 */
#include "services/WhisperSettingsStore.h"

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString key = QStringLiteral("whisperCommandConfiguration");

// Every field has its own non-empty value, so a field that is lost or swapped on the way through
// the settings shows up in the comparison.
WhisperCommandConfiguration sampleConfiguration()
{
    return {
        .executablePath = QStringLiteral("/opt/whisper/bin/whisper-cli"),
        .modelPath = QStringLiteral("/data/Models/ggml-small-q5_1.bin"),
        .libraryDirectoryPath = QStringLiteral("/opt/whisper/lib"),
        .backendDirectoryPath = QStringLiteral("/opt/whisper/libexec"),
        .model = WhisperModel::multilingualQuality,
    };
}

class WhisperSettingsStoreTest : public ::testing::Test {
protected:
    // The order of these members matters: the path needs the folder, and the settings need the
    // path. They are destroyed in reverse, so the settings write out their last changes while the
    // folder still exists.
    QTemporaryDir folder;
    QString settingsPath = folder.filePath(QStringLiteral("settings.ini"));
    QSettings settings{settingsPath, QSettings::IniFormat};
};

} // namespace

TEST_F(WhisperSettingsStoreTest, NothingStoredLoadsTheEmptyConfiguration)
{
    WhisperSettingsStore store(settings);
    EXPECT_EQ(store.load(), WhisperCommandConfiguration{});
    // Loading must not write a default value back.
    EXPECT_FALSE(settings.contains(key));
}

TEST_F(WhisperSettingsStoreTest, SavedConfigurationSurvivesTheSettingsFile)
{
    WhisperSettingsStore store(settings);
    store.save(sampleConfiguration());
    // Forces the value out to the file, so that the second QSettings object reads what was really
    // stored, including its type as bytes.
    settings.sync();

    QSettings reopened(settingsPath, QSettings::IniFormat);
    EXPECT_EQ(reopened.value(key).typeId(), QMetaType::QByteArray);
    EXPECT_EQ(WhisperSettingsStore(reopened).load(), sampleConfiguration());
}

TEST_F(WhisperSettingsStoreTest, AConfigurationWithoutModelWritesNoModelMember)
{
    WhisperCommandConfiguration configuration = sampleConfiguration();
    configuration.model.reset();
    WhisperSettingsStore store(settings);
    store.save(configuration);

    const QJsonObject stored = QJsonDocument::fromJson(settings.value(key).toByteArray()).object();
    EXPECT_FALSE(stored.contains(QStringLiteral("model")));
    // The four paths remain. An unset model is left out entirely, not written as null.
    EXPECT_EQ(stored.size(), 4);
    EXPECT_EQ(store.load(), configuration);
}

TEST_F(WhisperSettingsStoreTest, TwoStoresOnTheSameSettingsShareTheValue)
{
    WhisperSettingsStore writer(settings);
    WhisperSettingsStore reader(settings);
    // The reader loads once before anything is saved, so a store that kept its first result would
    // fail the last expectation.
    EXPECT_EQ(reader.load(), WhisperCommandConfiguration{});
    writer.save(sampleConfiguration());
    EXPECT_EQ(reader.load(), sampleConfiguration());
}

TEST_F(WhisperSettingsStoreTest, StoredValuesAreReadStrictly)
{
    // A fragment with all four paths and a trailing comma inside it, to be closed by a case below.
    // The two folders are empty strings, which count as present.
    const QByteArray paths = R"("executablePath":"/bin/w","modelPath":"/m/ggml-base.bin",)"
                             R"("libraryDirectoryPath":"","backendDirectoryPath":"")";
    const WhisperCommandConfiguration withoutModel{QStringLiteral("/bin/w"), QStringLiteral("/m/ggml-base.bin"), {}, {},
                                                   std::nullopt};
    WhisperCommandConfiguration withModel = withoutModel;
    withModel.model = WhisperModel::fastEnglish;

    // An absent model and a null one both mean no model, and an unknown member such as "extra" is
    // ignored. A misspelt model, a missing path, or a path that is null or a number discards
    // everything, even the paths that were readable.
    const std::pair<QVariant, WhisperCommandConfiguration> cases[] = {
        {QVariant("{" + paths + "}"), withoutModel},
        {QVariant("{" + paths + R"(,"model":null})"), withoutModel},
        {QVariant("{" + paths + R"(,"model":"fastEnglish","extra":[1,2]})"), withModel},
        // Anything unreadable is the empty configuration, never a partly filled one.
        {QVariant("{" + paths + R"(,"model":"FastEnglish"})"), {}},
        {QVariant("{" + paths + R"(,"model":1})"), {}},
        {QVariant(QByteArray(R"({"executablePath":"/bin/w","modelPath":"/m","libraryDirectoryPath":""})")), {}},
        {QVariant(QByteArray(
             R"({"executablePath":"/bin/w","modelPath":"/m","libraryDirectoryPath":"","backendDirectoryPath":null})")),
         {}},
        {QVariant(QByteArray(
             R"({"executablePath":1,"modelPath":"/m","libraryDirectoryPath":"","backendDirectoryPath":""})")),
         {}},
        {QVariant(QByteArray("not json")), {}},
        {QVariant(QByteArray("[]")), {}},
        // The value must be bytes: the same JSON as a text does not count.
        {QVariant(QString::fromUtf8("{" + paths + "}")), {}},
    };
    // One store serves all cases, so each load must look at the value just set.
    WhisperSettingsStore store(settings);
    for (const auto &[stored, expected] : cases) {
        settings.setValue(key, stored);
        EXPECT_EQ(store.load(), expected) << stored.toString().toStdString();
        EXPECT_EQ(settings.value(key), stored) << "loading must leave the stored value alone";
    }
}
