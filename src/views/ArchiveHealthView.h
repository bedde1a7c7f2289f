#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The archive health screen: what is stored, and every transcript that needs a look.
class ArchiveHealthView final : public QWidget {
    Q_OBJECT

public:
    explicit ArchiveHealthView(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
};
