#pragma once

#include "models/WhisperCommandConfiguration.h"

class QSettings;

// Keeps the last whisper configuration that was worked out, so later runs and launches can offer it again
// without searching. Holds no copy: every load reads the settings anew, so two stores on the same settings
// see each other's saves.
class WhisperSettingsStore final {
public:
    // The settings must outlive the store.
    explicit WhisperSettingsStore(QSettings &settings);

    WhisperSettingsStore(const WhisperSettingsStore &) = delete;
    WhisperSettingsStore &operator=(const WhisperSettingsStore &) = delete;

    // The stored configuration, or the empty one when none is stored or the stored value cannot be read.
    // Never changes the settings.
    WhisperCommandConfiguration load() const;

    // Replaces the stored configuration.
    void save(const WhisperCommandConfiguration &configuration);

    QSettings &settings() const { return m_settings; }

private:
    QSettings &m_settings;
};
