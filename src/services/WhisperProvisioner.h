#pragma once

#include "Error.h"
#include "WhisperCommandConfiguration.h"
#include "WhisperModel.h"
#include "WhisperModelDownloading.h"
#include "WhisperResourceResolver.h"

#include <memory>
#include <optional>
#include <set>
#include <stop_token>

class WhisperSettingsStore;

// The one place that changes the user's choice of model and language, tells which models are installed,
// downloads a missing model into our model folder, and hands out a configuration a transcription can run
// with. The choice lives in the settings ("selectedWhisperModel", "selectedTranscriptionLanguage"); the
// provisioner keeps no state of its own.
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

    std::set<WhisperModel> installedModels() const;

    // A configuration ready to run for the model, or the multilingual model when the language (the stored
    // one when none is given) needs it; that model is stored as the selection first, whatever follows. With
    // the application's own tool the model is downloaded when missing and the set-up saved; otherwise the
    // resolver's answer is used as it is, or the run fails with whisperNotConfigured. Synchronous: it may
    // download, so call it from a worker thread; stopping the token cancels the download.
    Result<WhisperCommandConfiguration> ensureConfiguration(WhisperModel model,
                                                            std::optional<TranscriptionLanguage> language,
                                                            std::stop_token stopToken = {});

private:
    // The installed file of the model, downloaded first when there is none. A download is installed only
    // when it is whole and holds a model, and then in one step, so a model file is never half there.
    Result<QString> ensureModel(WhisperModel model, std::stop_token stopToken);

    WhisperResourceResolver m_resolver;
    WhisperSettingsStore *m_settingsStore;
    std::shared_ptr<WhisperModelDownloading> m_downloader;
};
