#pragma once

#include "views/widgets/DeferredRefresh.h"

#include <QWidget>

class QComboBox;
class ElidedLabel;
class QLabel;
class QProgressBar;
class QPushButton;
class TranscriptionController;

// The application-wide spoken language and local model, the same choice as the main window's Transcription
// menu, with the model's install state and its download. Choosing never downloads: only the button does.
class LanguageAndModelSettingsPane final : public QWidget {
    Q_OBJECT

public:
    explicit LanguageAndModelSettingsPane(TranscriptionController &transcription, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeLanguageSection();
    QWidget *makeModelSection();
    QWidget *makeToolSection();
    void chooseLanguage(int index);
    void chooseModel(int index);
    void refresh();

    TranscriptionController &m_transcription;
    DeferredRefresh m_refresh;
    QComboBox *m_languagePicker = nullptr;
    QComboBox *m_modelPicker = nullptr;
    QProgressBar *m_installProgress = nullptr;
    // A failed download says why at length, with the address to fetch the model from: it wraps, anywhere in
    // the address, rather than widen the pane past the window.
    ElidedLabel *m_installState = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QLabel *m_tool = nullptr;
};
