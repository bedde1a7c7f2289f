#pragma once

#include <QPointer>
#include <QWidget>

class CollapsibleTextButton;
class ModelInstallSheet;
class QLabel;
class QMessageBox;
class QPushButton;
class QShortcut;
class QToolButton;
class DeferredRefresh;
class ElidedLabel;
class AutoTranscriptionQueueController;
class RecordingOpeningController;
class RecordingsController;
class ShownTranscriptController;
class TranscriptSharingController;
class TranscriptionController;
class WorkspaceNavigationController;

// The bar above every pane of the detail area: the way back, the run's progress and the transcript's actions.
// It also holds up the model download sheet for exactly as long as a model installs.
class TranscriptToolbar final : public QWidget {
    Q_OBJECT

public:
    // The controllers it shows and works on.
    struct Controllers {
        WorkspaceNavigationController &navigation;
        RecordingsController &recordings;
        RecordingOpeningController &recordingOpening;
        TranscriptSharingController &sharing;
        ShownTranscriptController &shownTranscript;
        TranscriptionController &transcription;
        AutoTranscriptionQueueController &autoTranscriptionQueue;
    };

    explicit TranscriptToolbar(const Controllers &controllers, QWidget *parent = nullptr);

    // The shown sheet and confirmation, for tests; none while they are not shown.
    ModelInstallSheet *modelInstallSheet() const;
    QMessageBox *retranscribeConfirmation() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    // Where the bar is short of room its buttons show their symbols alone, rather than overlap.
    void fitButtonTexts();
    void refreshProgress();
    void refreshSheet();
    void goBack();
    void escape();
    void showRecording();
    void confirmRetranscription();
    void buildLanguageMenu();
    void buildShareMenu();

    Controllers m_controllers;
    TranscriptionController &m_transcription;
    DeferredRefresh *m_refresh;
    DeferredRefresh *m_progressRefresh;
    CollapsibleTextButton *m_backToArchive;
    CollapsibleTextButton *m_showRecording;
    CollapsibleTextButton *m_backToRecordings;
    QShortcut *m_backShortcut;
    QShortcut *m_escapeShortcut;
    CollapsibleTextButton *m_transcribe;
    QToolButton *m_language;
    CollapsibleTextButton *m_installModel;
    QLabel *m_detectedLanguage;
    QWidget *m_progressGroup;
    ElidedLabel *m_progressText;
    QToolButton *m_share;
    QPointer<QMessageBox> m_retranscribeConfirmation;
    QPointer<ModelInstallSheet> m_sheet;
};
