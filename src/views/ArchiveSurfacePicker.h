#pragma once

#include <QWidget>

class QButtonGroup;
class QPushButton;
class RecordingWorkspaceViewModel;

// The switch between the archive's two surfaces, search and health. It mirrors the view model's flag and asks
// the view model to switch; while a transcription runs the view model refuses, and the switch shows the
// surface that stayed.
class ArchiveSurfacePicker final : public QWidget {
    Q_OBJECT

public:
    explicit ArchiveSurfacePicker(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    void choose(bool health);
    void showSurface();

    RecordingWorkspaceViewModel &m_viewModel;
    QButtonGroup *m_segments;
    QPushButton *m_search;
    QPushButton *m_health;
};
