#pragma once

#include "models/WhisperModel.h"

#include <QDialog>
#include <QList>

class QAbstractButton;

// The sheet over the window while a local model downloads: what is happening, the two models to choose
// between as far as the language allows, and Cancel (or Escape).
class ModelInstallSheet final : public QDialog {
    Q_OBJECT

public:
    ModelInstallSheet(WhisperModel selectedModel, TranscriptionLanguage selectedLanguage, QWidget *parent = nullptr);

    // Marks the selected model and enables the models the language allows.
    void setSelection(WhisperModel selectedModel, TranscriptionLanguage selectedLanguage);

    // The row of each model, in the order fastEnglish, multilingualQuality.
    QAbstractButton *modelRow(WhisperModel model) const;
    WhisperModel selectedModel() const { return m_selectedModel; }

signals:
    // A click on an enabled row.
    void modelChosen(WhisperModel model);
    // Cancel, Escape or any other dismissal by the user.
    void cancelRequested();

private:
    QList<QAbstractButton *> m_rows;
    WhisperModel m_selectedModel;
};
