#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The first screen, shown while no recording is listed: import, the sample, the archive.
class EmptyRecordingView final : public QWidget {
    Q_OBJECT

public:
    explicit EmptyRecordingView(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
};
