#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The recording inbox: the filter, the batch and the meetings found in the remembered folders.
class RecordingChoiceListView final : public QWidget {
    Q_OBJECT

public:
    explicit RecordingChoiceListView(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
};
