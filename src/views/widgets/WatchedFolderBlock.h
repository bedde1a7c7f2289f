#pragma once

#include "models/RecordingSource.h"

#include <QFrame>

class ElidedLabel;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class AutoTranscriptionQueueController;
class RecordingImportController;
class RecordingWatchController;
class RecordingsController;
class SymbolLabel;

// One remembered folder in the settings window: its watch and notification switches, what happens to its new
// recordings, the language and model they are transcribed with, and how its last scan went. Every control
// acts on the folder as it was last shown, and shows a change only once the view model has stored it.
class WatchedFolderBlock final : public QFrame {
    Q_OBJECT

public:
    WatchedFolderBlock(RecordingsController &recordings, RecordingWatchController &watching,
                       AutoTranscriptionQueueController &autoTranscriptionQueue,
                       RecordingImportController &recordingImport, QWidget *parent = nullptr);

    void present(const RecordingSource &source);

private:
    void setWatching(bool watching);
    void setNotifications(bool enabled);
    void setImportMode(WatchedRootImportMode mode, WhisperModel model, TranscriptionLanguage language);
    // Shows the folder as the view model holds it now: a switch it turned back, or a change it has yet to
    // store, shows as the stored value.
    void showStored();

    RecordingsController &m_recordings;
    RecordingWatchController &m_watching;
    AutoTranscriptionQueueController &m_autoTranscriptionQueue;
    RecordingImportController &m_recordingImport;
    RecordingSource m_source;
    QCheckBox *m_watchToggle;
    QCheckBox *m_notifyToggle;
    QFormLayout *m_pickers;
    QComboBox *m_modePicker;
    QComboBox *m_languagePicker;
    QComboBox *m_modelPicker;
    SymbolLabel *m_setupStatus;
    ElidedLabel *m_path;
    SymbolLabel *m_lastError;
    QLabel *m_lastChecked;
    QLabel *m_policy;
};
