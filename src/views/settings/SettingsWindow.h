#pragma once

#include <QWidget>

class QTabWidget;
class AutoTranscriptionQueueController;
class RecordingImportController;
class RecordingWatchController;
class RecordingsController;
class TranscriptionController;

// The settings window: one per process, shown beside the main window and never blocking it. It works on the
// same view model as the main window, so a choice made in either shows in both at once. Closing it only hides
// it, and never ends the application; whatever it started (a download, a scan, the queue) goes on meanwhile.
//
// Escape and Ctrl+W close it, as they close any window that is not the main one.
//
// Its panes, in order: the language and local model, the recording inbox, the automatic transcription queue.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    // What the panes show and change.
    struct Controllers {
        TranscriptionController &transcription;
        RecordingsController &recordings;
        RecordingWatchController &watching;
        AutoTranscriptionQueueController &autoTranscriptionQueue;
        RecordingImportController &recordingImport;
    };

    explicit SettingsWindow(const Controllers &controllers, QWidget *parent = nullptr);

    QTabWidget &panes() const { return *m_panes; }

    // Shows the window in front. A window that was closed opens sized to its content and centred on `over`;
    // one already open stays where the user put it.
    void present(const QWidget &over);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Shift+Tab follow the reading order, also through folders and queue items added since it opened.
    bool focusNextPrevChild(bool next) override;

private:
    // The size that shows every tab's title and the largest pane whole.
    QSize contentSize();
    void growToContent();

    QTabWidget *m_panes;
};
