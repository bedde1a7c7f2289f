#pragma once

#include <QWidget>

class ArchiveHealthView;
class DeferredRefresh;
class EmptyRecordingView;
class QStackedWidget;
class QUndoStack;
class RecordingChoiceListView;
class RecordingReadyView;
class RecordingWorkspaceViewModel;
class SavedTranscriptSearchView;
class TranscriptToolbar;
class TranscriptWorkspace;

// The window's right-hand column (all of the window while there is no sidebar): the toolbar, and below it
// the one pane that fits the workspace's state. Each pane is made once and kept, so switching never
// rebuilds an editor the user is typing in.
class DetailArea final : public QWidget {
    Q_OBJECT

public:
    DetailArea(RecordingWorkspaceViewModel &viewModel, QUndoStack &undoStack, QWidget *parent = nullptr);

    QWidget *currentPane() const;
    TranscriptWorkspace *transcriptWorkspace() const { return m_transcriptWorkspace; }
    // The width of the transcript's inspector while the transcript pane is shown with one open; else 0.
    int openInspectorWidth() const;
    // Brings the pane up to date with the view model now, rather than at the next turn of the event loop.
    void flush();

signals:
    // The shown pane or its inspector changed, and with it `openInspectorWidth`.
    void openInspectorWidthChanged();

private:
    void refresh();
    QWidget *paneForState() const;

    RecordingWorkspaceViewModel &m_viewModel;
    DeferredRefresh *m_refresh;
    TranscriptToolbar *m_toolbar;
    QStackedWidget *m_panes;
    ArchiveHealthView *m_archiveHealthView;
    SavedTranscriptSearchView *m_searchView;
    TranscriptWorkspace *m_transcriptWorkspace;
    EmptyRecordingView *m_emptyView;
    RecordingChoiceListView *m_choiceListView;
    RecordingReadyView *m_readyView;
};
