#pragma once

#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/KeyedRowList.h"

#include <QUuid>
#include <QWidget>

class AutoTranscriptionQueueRow;
class QLabel;
class QPushButton;
class RecordingWorkspaceViewModel;

// The automatic transcription queue: whether it runs or is paused, with the switch between the two, and
// every recording it has not completed, oldest first.
class AutoTranscriptionQueueSettingsPane final : public QWidget {
    Q_OBJECT

public:
    explicit AutoTranscriptionQueueSettingsPane(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    void togglePause();
    void refresh();

    RecordingWorkspaceViewModel &m_viewModel;
    DeferredRefresh m_refresh;
    QLabel *m_runState;
    QPushButton *m_pauseButton;
    QLabel *m_noItems;
    KeyedRowList<QUuid, AutoTranscriptionQueueRow> m_rows;
};
