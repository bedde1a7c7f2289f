#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;
class QUndoStack;

// The Speakers inspector: each speaker's name and person, and merging two speakers.
class TranscriptDetailsView final : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptDetailsView(RecordingWorkspaceViewModel &viewModel, QUndoStack &undoStack,
                                   QWidget *parent = nullptr);

    // The merge choice outlives the inspector being closed, but not the transcript it was made for.
    void clearMergeChoice();
    // Each opening of the inspector starts with the merge section folded.
    void collapseMergeSection();

private:
    RecordingWorkspaceViewModel &m_viewModel;
    QUndoStack &m_undoStack;
};
