#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The bar above every pane of the detail area: the way back, the run's progress and the transcript's actions.
class TranscriptToolbar final : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptToolbar(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
};
