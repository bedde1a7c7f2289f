#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The Supporting Files inspector: the caption, chat and text files found beside the recording.
class SourceArtifactsView final : public QWidget {
    Q_OBJECT

public:
    explicit SourceArtifactsView(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
};
