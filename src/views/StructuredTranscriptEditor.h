#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;
class QUndoStack;
struct ReviewBookmark;

// The transcript's turns, each with its speaker, time and text, edited in place.
class StructuredTranscriptEditor final : public QWidget {
    Q_OBJECT

public:
    explicit StructuredTranscriptEditor(RecordingWorkspaceViewModel &viewModel, QUndoStack &undoStack,
                                        QWidget *parent = nullptr);

signals:
    // A turn's time was clicked: the window opens the Review inspector and seeks there.
    void timestampActivated(double seconds);
    // A bookmark in the margin was chosen: the window opens the Review inspector and goes to it.
    void bookmarkActivated(const ReviewBookmark &bookmark);

private:
    RecordingWorkspaceViewModel &m_viewModel;
    QUndoStack &m_undoStack;
};
