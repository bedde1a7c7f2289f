#pragma once

#include "models/WhisperCommandConfiguration.h"
#include "models/WhisperModel.h"

#include <QString>
#include <QStringList>

#include <optional>

class QSettings;
class WhisperSettingsStore;

// Finds what a run of the whisper tool needs: the tool (the application's own copy among its resources, or
// a locally installed one) and an installed model file, and answers with a ready configuration. It also
// owns the folder layout of model files. It only looks at the file system and the settings: it never
// creates, downloads or saves anything, and keeps no state, so a model installed or a tool removed since
// the last call is seen at once.
class WhisperResourceResolver {
public:
    // The settings store must outlive the resolver. The resource folder is the one that holds "Whisper";
    // the two lists are tried in their order.
    explicit WhisperResourceResolver(WhisperSettingsStore &settingsStore,
                                     QString resourceFolder,
                                     QStringList localExecutableCandidates = defaultLocalExecutableCandidates(),
                                     QStringList localModelCandidates = defaultLocalModelCandidates());

    // Where a locally installed tool is looked for, in lookup order.
    static QStringList defaultLocalExecutableCandidates();
    // The model files a local tool may use, in lookup order: our two current files, then the four older
    // files in the older model folder and in the home folder's ".cache/whisper".
    static QStringList defaultLocalModelCandidates();
    // Every local tool gets these, whichever candidate it is.
    static QString localLibraryDirectoryPath();
    static QString localBackendDirectoryPath();

    // The settings that hold the user's choice of model and language.
    static constexpr auto selectedModelKey = "selectedWhisperModel";
    static constexpr auto selectedLanguageKey = "selectedTranscriptionLanguage";

    // The application's own folder ("Quorvane" in the per-user data folder). Creates nothing.
    static QString applicationSupportURL();
    // Where our model files are kept and downloaded to: "Models" in the application's own folder.
    static QString modelDirectoryURL();

    // The three places a model's file may be, in lookup order, without looking at the disk: the current file
    // in our "Models" folder, then the older file in the older model folder and in the home folder's
    // ".cache/whisper".
    static QStringList modelCandidateURLs(WhisperModel model);

    // The model in effect for these settings: the multilingual model while the stored language needs it,
    // else the stored model, the English one for anything unrecognised.
    static WhisperModel selectedModel(const QSettings &settings);

    // The first of the model's three places where something exists. Looks at the file system only, so any
    // thread may ask.
    static std::optional<QString> installedModelURL(WhisperModel model);

    // The application's own copy of the tool: "whisper-cli" in "Whisper/bin", else "whisper-cli" in
    // "Whisper", else "main" in "Whisper", whichever is first an executable file.
    std::optional<QString> bundledExecutableURL() const;

    // Every place a tool is looked for, in lookup order: the application's own three, then the local ones.
    QStringList executableCandidateURLs() const;

    // How the tool a transcription would use is run, without a model: the saved configuration's tool while it
    // is there, else the application's own tool with its library and backend folders, else the first local
    // tool with the local ones; none when there is no tool. Reads the settings: main thread only.
    std::optional<WhisperCommandConfiguration> toolConfiguration() const;

    // Where the user is sent to set the tool and its models up: the README installed beside the application's
    // resources, named by its path so that it can be found.
    QString setUpGuidance() const;

    // Why `resolve` finds nothing for the model, in the user's words: no tool at any of its places, or no file
    // of the model where the tool found looks for one; with where the README says how to set it up.
    QString missingConfigurationReason(WhisperModel model) const;

    // The configuration for the application's own tool: its libraries and backends are in "lib" and "libexec"
    // beside the folder that holds the tool.
    static WhisperCommandConfiguration bundledConfiguration(const QString &executableURL, const QString &modelURL,
                                                            WhisperModel model);

    // A configuration to run with, or none: the saved one while it is still usable and for the same model,
    // else the application's own tool with an installed model, else a local tool with a local model file.
    // Without a model, the model selected in the settings is used. Saves nothing.
    std::optional<WhisperCommandConfiguration> resolve(std::optional<WhisperModel> model = std::nullopt) const;

private:
    // Earlier versions kept their model files here, below the home folder; files left there still count.
    static QString legacyModelDirectoryURL();

    QStringList bundledExecutableCandidateURLs() const;
    QStringList localModelCandidates(WhisperModel model) const;
    std::optional<WhisperCommandConfiguration> bundledConfiguration(WhisperModel model) const;
    static bool isUsable(const WhisperCommandConfiguration &configuration);
    std::optional<WhisperCommandConfiguration> localConfiguration(WhisperModel model) const;

    WhisperSettingsStore *m_settingsStore;
    QString m_resourceFolder;
    QStringList m_localExecutableCandidates;
    QStringList m_localModelCandidates;
};
