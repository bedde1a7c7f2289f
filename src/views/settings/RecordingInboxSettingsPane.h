#pragma once

#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/KeyedRowList.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class AutoTranscriptionQueueController;
class RecordingImportController;
class RecordingWatchController;
class RecordingsController;
class TranscriptionController;
class WatchedFolderBlock;

// The remembered recording folders with their watch settings, and a scan of every watched folder at once.
// Folders are remembered by importing them in the main window: this pane adds and forgets none.
class RecordingInboxSettingsPane final : public QWidget {
    Q_OBJECT

public:
    RecordingInboxSettingsPane(RecordingsController &recordings, TranscriptionController &transcription,
                               RecordingWatchController &watching,
                               AutoTranscriptionQueueController &autoTranscriptionQueue,
                               RecordingImportController &recordingImport, QWidget *parent = nullptr);

private:
    void refresh();

    RecordingsController &m_recordings;
    TranscriptionController &m_transcription;
    RecordingWatchController &m_watching;
    AutoTranscriptionQueueController &m_autoTranscriptionQueue;
    RecordingImportController &m_recordingImport;
    DeferredRefresh m_refresh;
    QLabel *m_noFolders;
    KeyedRowList<QString, WatchedFolderBlock> m_blocks;
    QPushButton *m_checkNow;
};
