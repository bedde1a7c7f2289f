#pragma once

#include "models/Error.h"
#include "models/WhisperCommandConfiguration.h"
#include "models/WhisperModel.h"
#include "services/WhisperModelDownloading.h"
#include "services/WhisperResourceResolver.h"

#include <memory>
#include <optional>
#include <set>
#include <stop_token>

class WhisperSettingsStore;

// The part of making a whisper configuration ready that may take long, handed out by
// `WhisperProvisioner::prepareConfiguration` once the main thread has stored the choice of model. It reads and
// writes no settings (they belong to the main thread), so it may run on any thread.
class PendingWhisperConfiguration {
public:
    // The configuration to run with: with the application's own tool, that tool and the model's installed
    // file, downloaded first when there is none (stopping the token cancels the download); without it, the
    // configuration the resolver found. A download is installed only when it is whole and holds a model, and
    // then in one step, so a model file is never half there. `progress` hears how far a download has come.
    Result<WhisperCommandConfiguration> complete(std::stop_token stopToken = {},
                                                 const WhisperModelDownloadProgressHandler &progress = {}) const;

    // Whether the configuration `complete` gives is to be saved: one made with the application's own tool.
    bool savesConfiguration() const { return !m_resolved.has_value(); }

private:
    friend class WhisperProvisioner;

    WhisperModel m_model = WhisperModel::fastEnglish;
    // The application's own tool, whose model is installed by `complete`; or the resolver's answer.
    QString m_bundledExecutable;
    std::optional<WhisperCommandConfiguration> m_resolved;
    std::shared_ptr<WhisperModelDownloading> m_downloader;
};

// The one place that changes the user's choice of model and language, tells which models are installed,
// downloads a missing model into our model folder, and hands out a configuration a transcription can run
// with. The choice lives in the settings ("selectedWhisperModel", "selectedTranscriptionLanguage"); the
// provisioner keeps no state of its own. The settings are used on the main thread only: every operation here
// runs there, and the download runs apart from them (`PendingWhisperConfiguration`).
class WhisperProvisioner {
public:
    // The settings store must outlive the provisioner.
    WhisperProvisioner(WhisperResourceResolver resolver, WhisperSettingsStore &settingsStore,
                       std::shared_ptr<WhisperModelDownloading> downloader);

    // The model in effect: the multilingual model while the stored language needs it, else the stored one.
    WhisperModel selectedModel() const;

    // Stores the model unless it cannot serve the stored language; when the application's own tool and a
    // file of the model are both there, that set-up becomes the saved configuration.
    void selectModel(WhisperModel model);

    // Stores the language; auto-detection and Chinese also select the multilingual model.
    void selectLanguage(TranscriptionLanguage language);
    // The stored language; English when none or an unknown one is stored.
    TranscriptionLanguage selectedLanguage() const;

    // The choices and the configuration are put in the settings without writing their file; the caller writes it
    // (`writeSettingsFile`) off the main thread and tells the user when it cannot be written.
    QString settingsFileName() const;

    std::set<WhisperModel> installedModels() const;

    // The automatic queue resolves each item's configuration with it anew, without storing any choice.
    const WhisperResourceResolver &resolver() const { return m_resolver; }

    // A configuration ready to run is made in three steps, the middle one on a worker thread:
    // `prepareConfiguration` here, `complete` of what it hands out there, and `finishConfiguration` here.
    //
    // The model in effect is the given one, or the multilingual model when the language (the stored one when
    // none is given) needs it; it is stored as the selection first, whatever follows. With the application's
    // own tool the model is downloaded when missing and the set-up saved; otherwise the resolver's answer is
    // used as it is, or this fails with whisperNotConfigured and nothing is downloaded.
    Result<PendingWhisperConfiguration> prepareConfiguration(WhisperModel model,
                                                             std::optional<TranscriptionLanguage> language);
    // Saves the configuration that `complete` gave, when it is one to save.
    void finishConfiguration(const PendingWhisperConfiguration &pending,
                             const WhisperCommandConfiguration &configuration);

private:

    WhisperResourceResolver m_resolver;
    WhisperSettingsStore *m_settingsStore;
    std::shared_ptr<WhisperModelDownloading> m_downloader;
};
