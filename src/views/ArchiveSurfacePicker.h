#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The switch between the archive's two surfaces, search and health.
class ArchiveSurfacePicker final : public QWidget {
    Q_OBJECT

public:
    explicit ArchiveSurfacePicker(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
};
