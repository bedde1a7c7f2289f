#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QUndoStack>

#include <qcoro/qcorotask.h>

class DeferredRefresh;
class DetailArea;
class QMessageBox;
class QSplitter;
class RecordingWorkspaceViewModel;
class SidebarColumn;

// The main window: the workspace of the one view model, as the sidebar column beside the detail area. The
// sidebar follows the view model's choice, except that crossing the collapse width hides or shows it; an open
// inspector moves that line out as far as the editor beside it needs. The
// first time the window is shown it starts the workspace's own work (the saved-transcript count, the reload
// of the remembered folders followed by the automatic transcription queue, the watch of the watched folders)
// and opens a recording whose notification was clicked before it appeared; later clicks open their
// recording at once. It shows the view model's errors in an alert, imports a folder dropped on it, and owns
// the undo stack of the transcript edits. Its size and the sidebar's width are kept between runs.
//
// Closing it, as quitting does, first waits for the writes still running and for those that failed to be written
// again; while one still cannot be written, the user is asked whether to try again, to discard it, or to stay.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize firstWindowSize{960, 720};
    static constexpr QSize minimumWindowSize{720, 540};
    // What a window manager's frame takes from the screen around the window: until the window is framed and
    // its own frame is known, a title bar of the usual height.
    static constexpr QMargins assumedFrame{0, 30, 0, 0};
    // The first size and the smallest on a screen with this much room, each within it once framed: on a small
    // screen the window still fits, status line and all, even though its layout is then tight.
    struct WindowSizes {
        QSize first;
        QSize minimum;
    };
    static WindowSizes windowSizes(const QSize &available, const QMargins &frame);
    // Narrower than this, the sidebar gives way to the detail area; a window exactly this wide keeps it.
    static constexpr int sidebarCollapseWidth = 760;
    static constexpr int sidebarMinimumWidth = 240;
    static constexpr int sidebarIdealWidth = 260;
    static constexpr int sidebarMaximumWidth = 300;
    static constexpr int detailMinimumWidth = 420;

    explicit MainWindow(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Shows or hides the sidebar, as the window's own control does.
    void toggleSidebar();

    QUndoStack &undoStack() { return m_undoStack; }
    SidebarColumn *sidebarColumn() const { return m_sidebar; }
    DetailArea *detailArea() const { return m_detailArea; }
    bool isCompactLayout() const { return m_isCompactLayout; }
    // The error alert while it is open.
    QMessageBox *errorAlert() const;
    // Brings the whole window up to date with the view model now, rather than at the next turn of the event loop.
    void flush();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Tab and Shift+Tab follow the window's reading order: the sidebar, then the detail area from its toolbar
    // down, then the open inspector.
    bool focusNextPrevChild(bool next) override;

private:
    void startWorkspace();
    QCoro::Task<> loadRecordingSourcesThenStartQueue();
    void openWatchedRecording(const QString &recordingID);
    void updateSidebarLayout(bool force);
    void fitFrameOnScreen();
    // The sidebar at least as wide as its content needs, and free to grow that far: at a large font its segments'
    // and buttons' titles need more than the usual width.
    void fitSidebarToContent();
    // Brings the window, in a frame of that size, within the screen's free area: no larger than it, and moved
    // onto it where it stands partly off it.
    void placeOnScreen(const QMargins &frame);
    void refreshSidebar();
    void refreshErrorAlert();
    // The keyboard where a person starts: the first list or search field in reading order, else the first control.
    // The recordings are listed after the window appears, so this is tried again as they come, until the keyboard
    // is in a list or a field, and never once the person has moved it elsewhere.
    void placeStartingFocus();
    void restoreLayout();
    void saveLayout();

    RecordingWorkspaceViewModel &m_viewModel;
    QUndoStack m_undoStack;
    QSplitter *m_splitter;
    SidebarColumn *m_sidebar;
    DetailArea *m_detailArea;
    DeferredRefresh *m_sidebarRefresh;
    DeferredRefresh *m_alertRefresh;
    QPointer<QMessageBox> m_errorAlert;
    QPointer<QWidget> m_startingFocus;
    bool m_didPlaceStartingFocus = false;
    bool m_didLoadRecordingSources = false;
    bool m_isCompactLayout = false;
    bool m_wasSidebarAvailable = false;
    bool m_didFitFrame = false;
    // The unsaved writes were settled for the close that comes next.
    bool m_mayClose = false;
};
