#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;
class QUndoStack;

// The bar under the editor while turns are selected: give them another speaker or a person.
class SpeakerRepairBar final : public QWidget {
    Q_OBJECT

public:
    explicit SpeakerRepairBar(RecordingWorkspaceViewModel &viewModel, QUndoStack &undoStack, QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
    QUndoStack &m_undoStack;
};
