#pragma once

#include "models/AutoTranscriptionQueue.h"

#include <QFrame>

class ElidedLabel;
class QLabel;
class QPushButton;
class AutoTranscriptionQueueController;
class SymbolLabel;

// One recording of the automatic transcription queue: its folder name and state, the language and model it
// is transcribed with, its last detail, and "Cancel" while it waits or runs or "Retry" once it failed or was
// cancelled.
class AutoTranscriptionQueueRow final : public QFrame {
    Q_OBJECT

public:
    AutoTranscriptionQueueRow(AutoTranscriptionQueueController &autoTranscriptionQueue, QWidget *parent = nullptr);

    void present(const AutoTranscriptionQueueItem &item);

private:
    AutoTranscriptionQueueController &m_autoTranscriptionQueue;
    QUuid m_itemID;
    ElidedLabel *m_folderName;
    SymbolLabel *m_state;
    QLabel *m_languageAndModel;
    QLabel *m_detail;
    QPushButton *m_cancel;
    QPushButton *m_retry;
};
