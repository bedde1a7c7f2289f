#include "views/frame/MainWindow.h"

#include "platform/ApplicationSettingsFile.h"
#include "platform/NativePath.h"
#include "views/frame/DetailArea.h"
#include "views/frame/SidebarColumn.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/frame/WatchedRecordingNotificationRouter.h"
#include "views/widgets/Alert.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/FocusRing.h"
#include "views/widgets/ReadingOrderFocus.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QSplitter>

#include <algorithm>
#include <utility>

namespace {

const QString geometryKey = QStringLiteral("MainWindow/geometry");
const QString sidebarWidthKey = QStringLiteral("MainWindow/sidebarWidth");

} // namespace

MainWindow::MainWindow(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QMainWindow(parent)
    , m_viewModel(viewModel)
    , m_sidebarRefresh(new DeferredRefresh(this, [this] { refreshSidebar(); }))
    , m_alertRefresh(new DeferredRefresh(this, [this] { refreshErrorAlert(); }))
{
    setWindowTitle(QStringLiteral("Quorvane"));
    FocusRing::followKeyboard();
    const WindowSizes sizes = windowSizes(screen()->availableGeometry().size(), assumedFrame);
    setMinimumSize(sizes.minimum);
    resize(sizes.first);
    setAcceptDrops(true);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_sidebar = new SidebarColumn(
        SidebarColumn::Controllers{
            .navigation = m_viewModel.navigation(),
            .recordings = m_viewModel.recordings(),
            .shownTranscript = m_viewModel.shownTranscript(),
            .archiveSearch = m_viewModel.archiveSearch(),
            .recordingOpening = m_viewModel.recordingOpening(),
            .recordingImport = m_viewModel.recordingImport(),
            .statusAlerts = m_viewModel.statusAlerts(),
        },
        m_splitter);
    fitSidebarToContent();
    m_sidebar->installEventFilter(this);
    m_detailArea = new DetailArea(m_viewModel, m_undoStack, m_splitter);
    m_detailArea->setMinimumWidth(detailMinimumWidth);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detailArea);
    // Widening the window widens the detail area; the sidebar keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({sidebarIdealWidth, width() - sidebarIdealWidth});
    setCentralWidget(m_splitter);
    restoreLayout();

    connect(&m_viewModel.navigation(), &WorkspaceNavigationController::isSidebarVisibleChanged, m_sidebarRefresh,
            &DeferredRefresh::request);
    for (const auto changed : {&RecordingsController::recordingChanged, &RecordingsController::recordingChoicesChanged})
        connect(&m_viewModel.recordings(), changed, m_sidebarRefresh, &DeferredRefresh::request);
    connect(&m_viewModel.recordings(), &RecordingsController::recordingChoicesChanged, this,
            &MainWindow::placeStartingFocus, Qt::QueuedConnection);
    connect(&m_viewModel.statusAlerts(), &StatusAlertsController::errorMessageChanged, m_alertRefresh,
            &DeferredRefresh::request);
    connect(m_detailArea, &DetailArea::openInspectorWidthChanged, this, [this] {
        if (isVisible())
            updateSidebarLayout(false);
    });
    connect(&WatchedRecordingNotificationRouter::shared(), &WatchedRecordingNotificationRouter::openWatchedRecording,
            this, &MainWindow::openWatchedRecording);

    m_wasSidebarAvailable = m_viewModel.navigation().isSidebarAvailable();
    refreshSidebar();
    refreshErrorAlert();
}

MainWindow::WindowSizes MainWindow::windowSizes(const QSize &available, const QMargins &frame)
{
    const QSize inside = available.shrunkBy(frame);
    return {firstWindowSize.boundedTo(inside), minimumWindowSize.boundedTo(inside)};
}

MainWindow::~MainWindow()
{
    // A turn hands what it was typed on at the next event that is not one of its keys, onto this window's undo
    // stack: that event comes now, while the stack and every view are whole, not from a view being taken down.
    QEvent handOnTypedText(QEvent::User);
    QCoreApplication::sendEvent(this, &handOnTypedText);
    saveLayout();
}

QMessageBox *MainWindow::errorAlert() const
{
    return m_errorAlert;
}

void MainWindow::toggleSidebar()
{
    m_viewModel.navigation().setSidebarVisible(!m_viewModel.navigation().isSidebarVisible());
}

void MainWindow::flush()
{
    m_sidebarRefresh->flush();
    m_alertRefresh->flush();
    m_sidebar->flush();
    m_detailArea->flush();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Every appearance settles the sidebar for the width the window has now.
    updateSidebarLayout(true);
    if (!m_didLoadRecordingSources)
        startWorkspace();
    QMetaObject::invokeMethod(this, &MainWindow::placeStartingFocus, Qt::QueuedConnection);
}

void MainWindow::placeStartingFocus()
{
    if (m_didPlaceStartingFocus || (m_startingFocus && focusWidget() != m_startingFocus))
        return;
    // What the view model has just listed shown first, so that the list stands among the controls.
    flush();
    const QList<QWidget *> stops = ReadingOrderFocus::tabStops(this);
    const auto starting = std::ranges::find_if(stops, [](const QWidget *stop) {
        return qobject_cast<const QAbstractItemView *>(stop) || qobject_cast<const QLineEdit *>(stop);
    });
    QWidget *control = starting != stops.end() ? *starting : stops.value(0);
    if (!control || dynamic_cast<TabEntryScope *>(control))
        return;
    control->setFocus(Qt::OtherFocusReason);
    m_startingFocus = control;
    m_didPlaceStartingFocus = starting != stops.end();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    fitFrameOnScreen();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitFrameOnScreen();
    if (isVisible())
        updateSidebarLayout(false);
}

void MainWindow::fitFrameOnScreen()
{
    // Once, when the window manager has framed the window: a window that fits the screen but for a frame
    // larger than the one assumed must not lose its title bar or its status line off the screen. A window
    // made larger than the screen on purpose is left as it is.
    const QRect framed = frameGeometry();
    if (m_didFitFrame || !isVisible() || framed == geometry())
        return;
    m_didFitFrame = true;
    const QRect available = screen()->availableGeometry();
    if (available.contains(framed) || size() != size().boundedTo(available.size()))
        return;
    placeOnScreen(QMargins(geometry().left() - framed.left(), geometry().top() - framed.top(),
                           framed.right() - geometry().right(), framed.bottom() - geometry().bottom()));
}

void MainWindow::placeOnScreen(const QMargins &frame)
{
    const QRect available = screen()->availableGeometry();
    const QPoint frameTopLeft = geometry().topLeft() - QPoint(frame.left(), frame.top());
    setMinimumSize(windowSizes(available.size(), frame).minimum);
    resize(size().boundedTo(available.size().shrunkBy(frame)));
    const QSize outer = size().grownBy(frame);
    const int left = std::clamp(frameTopLeft.x(), available.left(),
                                std::max(available.left(), available.right() + 1 - outer.width()));
    const int top = std::clamp(frameTopLeft.y(), available.top(),
                               std::max(available.top(), available.bottom() + 1 - outer.height()));
    // A window not framed yet is placed by its inside, as its kept geometry was; once framed, by its frame.
    if (frameGeometry() == geometry())
        setGeometry(QRect(QPoint(left + frame.left(), top + frame.top()), size()));
    else
        move(left, top);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // What the sidebar shows, and its font, decide how much room it needs.
    if (watched == m_sidebar && event->type() == QEvent::LayoutRequest)
        fitSidebarToContent();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::fitSidebarToContent()
{
    const int needed = std::max(sidebarMinimumWidth, m_sidebar->minimumSizeHint().width());
    if (m_sidebar->minimumWidth() == needed)
        return;
    m_sidebar->setMinimumWidth(needed);
    m_sidebar->setMaximumWidth(std::max(sidebarMaximumWidth, needed));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    UnsavedWrites &unsaved = m_viewModel.unsavedWrites();
    if (!std::exchange(m_mayClose, false)) {
        saveLayout();
        if (unsaved.mustSettleBeforeQuitting()) {
            // Quitting asks every window to close; held here, it waits for the user's word.
            event->ignore();
            unsaved.settleBeforeLeaving(UnsavedWrites::Leaving::application, [self = QPointer(this)](bool mayQuit) {
                if (!self || !mayQuit)
                    return;
                self->m_mayClose = true;
                self->close();
            });
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::updateSidebarLayout(bool force)
{
    const int inspectorWidth = m_detailArea->openInspectorWidth();
    // With an inspector open, the sidebar also gives way where it would leave the editor beside the inspector
    // too little room: at the width it takes, which a large font makes wider than usual.
    const int sidebarWidth = std::max(sidebarIdealWidth, m_sidebar->minimumWidth());
    const int collapseWidth = inspectorWidth == 0
        ? sidebarCollapseWidth
        : std::max(sidebarCollapseWidth, sidebarWidth + TranscriptWorkspace::editorMinimumWidth + inspectorWidth);
    const bool compact = width() < collapseWidth;
    if (!force && compact == m_isCompactLayout)
        return;
    m_isCompactLayout = compact;
    // Only crossing the line (or a forced update) overrides a sidebar the user opened or closed by hand.
    if (m_viewModel.navigation().isSidebarAvailable())
        m_viewModel.navigation().setSidebarVisible(!compact);
}

void MainWindow::refreshSidebar()
{
    const bool available = m_viewModel.navigation().isSidebarAvailable();
    if (available && !m_wasSidebarAvailable) {
        // The first listed recording brings the sidebar, unless the window is too narrow for it.
        m_viewModel.navigation().setSidebarVisible(!m_isCompactLayout);
    }
    m_wasSidebarAvailable = available;
    m_sidebar->setVisible(available && m_viewModel.navigation().isSidebarVisible());
}

void MainWindow::refreshErrorAlert()
{
    const std::optional<QString> &message = m_viewModel.statusAlerts().errorMessage();
    if (!message) {
        if (m_errorAlert)
            m_errorAlert->close();
        return;
    }
    if (m_errorAlert) {
        setAlertText(*m_errorAlert, *message);
        return;
    }
    m_errorAlert = makeAlert(QMessageBox::Warning, *message, this, QMessageBox::Ok);
    m_errorAlert->setTextFormat(Qt::PlainText);
    m_errorAlert->setAttribute(Qt::WA_DeleteOnClose);
    m_errorAlert->setEscapeButton(QMessageBox::Ok);
    // However the alert goes away, the message goes with it, so the same message can be shown again later.
    connect(m_errorAlert, &QMessageBox::finished, this, [this] {
        if (m_viewModel.statusAlerts().errorMessage())
            m_viewModel.statusAlerts().setErrorMessage(std::nullopt);
    });
    m_errorAlert->open();
}

bool MainWindow::focusNextPrevChild(bool next)
{
    return ReadingOrderFocus::moveFocus(this, next);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    // Only the first item counts; whether it is a usable recording folder is for the import to tell.
    const QUrl first = urls.first();
    if (!first.isLocalFile())
        return;
    const QString folderPath = pathFromFileURL(first);
    QMetaObject::invokeMethod(
        this, [this, folderPath] { m_viewModel.recordingImport().importFolderInBackground(folderPath); },
        Qt::QueuedConnection);
}

void MainWindow::restoreLayout()
{
    const QSettings settings;
    // Kept from another screen, or from a larger one, the window may stand partly off this one: its title bar
    // and its toolbar's last buttons out of reach.
    if (restoreGeometry(settings.value(geometryKey).toByteArray()))
        placeOnScreen(assumedFrame);
    const int sidebarWidth = settings.value(sidebarWidthKey, sidebarIdealWidth).toInt();
    m_splitter->setSizes({std::clamp(sidebarWidth, sidebarMinimumWidth, sidebarMaximumWidth),
                          std::max(detailMinimumWidth, width() - sidebarWidth)});
}

void MainWindow::saveLayout()
{
    QSettings settings;
    settings.setValue(geometryKey, saveGeometry());
    if (m_sidebar->isVisible())
        settings.setValue(sidebarWidthKey, m_sidebar->width());
    m_viewModel.unsavedWrites().takeSettingsWrite(settings.fileName(), writeSettings(settings));
}

void MainWindow::startWorkspace()
{
    m_didLoadRecordingSources = true;
    m_viewModel.archiveSearch().refreshSavedTranscriptCountInBackground();
    loadRecordingSourcesThenStartQueue();
    // The reload restarts the watch again once it has listed the folders; this start does not wait for it.
    m_viewModel.watching().restartIfNeeded();
    // On a cold start nothing is listed yet: the view model keeps the identifier until a reload lists it.
    if (const std::optional<QString> recordingID = WatchedRecordingNotificationRouter::shared().takePendingRecordingID())
        m_viewModel.recordingImport().openRecordingNotification(*recordingID);
}

QCoro::Task<> MainWindow::loadRecordingSourcesThenStartQueue()
{
    const QPointer self(this);
    const QPointer viewModel(&m_viewModel);
    co_await m_viewModel.recordingImport().loadRememberedRecordingSourcesInBackground(false);
    if (!self || !viewModel)
        co_return;
    m_viewModel.autoTranscriptionQueue().startAutoTranscriptionQueueIfNeeded();
}

void MainWindow::openWatchedRecording(const QString &recordingID)
{
    WatchedRecordingNotificationRouter::shared().takePendingRecordingID();
    m_viewModel.recordingImport().openRecordingNotification(recordingID);
}
