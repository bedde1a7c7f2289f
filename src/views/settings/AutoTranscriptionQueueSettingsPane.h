#pragma once

#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/KeyedRowList.h"

#include <QUuid>
#include <QWidget>

class AutoTranscriptionQueueRow;
class QLabel;
class QPushButton;
class AutoTranscriptionQueueController;

// The automatic transcription queue: whether it runs or is paused, with the switch between the two, and
// every recording it has not completed, oldest first.
class AutoTranscriptionQueueSettingsPane final : public QWidget {
    Q_OBJECT

public:
    explicit AutoTranscriptionQueueSettingsPane(AutoTranscriptionQueueController &autoTranscriptionQueue,
                                                QWidget *parent = nullptr);

private:
    void togglePause();
    void refresh();

    AutoTranscriptionQueueController &m_autoTranscriptionQueue;
    DeferredRefresh m_refresh;
    QLabel *m_runState;
    QPushButton *m_pauseButton;
    QLabel *m_noItems;
    KeyedRowList<QUuid, AutoTranscriptionQueueRow> m_rows;
};
