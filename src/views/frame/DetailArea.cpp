/*
 * Builds the toolbar and six panes from the view model's controllers, then keeps the pane that
 * fits the workspace's state in front. Signals from the navigation, shown-transcript and
 * recordings controllers request a deferred refresh, which asks `paneForState` for a pane and
 * switches the stack only if it differs. The choice is worked out afresh from the controllers each
 * time; nothing but the stack's current page remembers it. A change of pane or of the transcript's
 * inspector is passed on as `openInspectorWidthChanged`, on which the main window decides whether
 * the sidebar still fits.
 */
#include "views/frame/DetailArea.h"

#include "views/archive/ArchiveHealthView.h"
#include "views/archive/SavedTranscriptSearchView.h"
#include "views/frame/EmptyRecordingView.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/inbox/RecordingChoiceListView.h"
#include "views/inbox/RecordingReadyView.h"
#include "views/transcript/TranscriptToolbar.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/Divider.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QStackedWidget>
#include <QVBoxLayout>

// The view model is held by reference and must outlive this widget. The refresh callback uses the
// panes and the stack, so nothing requests it until the connections at the end of the constructor,
// when all of them exist.
DetailArea::DetailArea(RecordingWorkspaceViewModel &viewModel, QUndoStack &undoStack, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_refresh(new DeferredRefresh(this, [this] { refresh(); }))
{
    auto *layout = bareColumn(this, 0);
    m_toolbar = new TranscriptToolbar(
        TranscriptToolbar::Controllers{
            .navigation = m_viewModel.navigation(),
            .recordings = m_viewModel.recordings(),
            .recordingOpening = m_viewModel.recordingOpening(),
            .sharing = m_viewModel.sharing(),
            .shownTranscript = m_viewModel.shownTranscript(),
            .transcription = m_viewModel.transcription(),
            .autoTranscriptionQueue = m_viewModel.autoTranscriptionQueue(),
        },
        this);
    layout->addWidget(m_toolbar);
    layout->addWidget(makeDivider(Qt::Horizontal, this));
    // The stack takes all the height left under the toolbar and divider, through its stretch
    // factor of 1.
    m_panes = new QStackedWidget(this);
    layout->addWidget(m_panes, 1);

    m_archiveHealthView = new ArchiveHealthView(m_viewModel.archiveHealth(), m_viewModel.navigation(),
                                                m_viewModel.platformPort(), m_viewModel.review(), m_panes);
    m_searchView = new SavedTranscriptSearchView(m_viewModel.navigation(), m_viewModel.archiveSearch(),
                                                 m_viewModel.peopleCatalog(), m_panes);
    // Of the panes, only this one is given the undo stack, which the caller owns.
    m_transcriptWorkspace = new TranscriptWorkspace(
        TranscriptWorkspace::Controllers{
            .shownTranscript = m_viewModel.shownTranscript(),
            .transcriptSession = m_viewModel.transcriptSession(),
            .peopleCatalog = m_viewModel.peopleCatalog(),
            .review = m_viewModel.review(),
            .playbackController = m_viewModel.playbackController(),
            .recordings = m_viewModel.recordings(),
            .statusAlerts = m_viewModel.statusAlerts(),
            .platformPort = m_viewModel.platformPort(),
            .sampleArchive = m_viewModel.sampleArchive(),
        },
        undoStack, m_panes);
    m_emptyView = new EmptyRecordingView(
        EmptyRecordingView::Controllers{
            .archiveSearch = m_viewModel.archiveSearch(),
            .navigation = m_viewModel.navigation(),
            .peopleCatalog = m_viewModel.peopleCatalog(),
            .recordingImport = m_viewModel.recordingImport(),
            .sampleArchive = m_viewModel.sampleArchive(),
        },
        m_panes);
    m_choiceListView = new RecordingChoiceListView(
        RecordingChoiceListView::Controllers{
            .archiveSearch = m_viewModel.archiveSearch(),
            .autoTranscriptionQueue = m_viewModel.autoTranscriptionQueue(),
            .recordingOpening = m_viewModel.recordingOpening(),
            .recordings = m_viewModel.recordings(),
            .sampleArchive = m_viewModel.sampleArchive(),
            .shownTranscript = m_viewModel.shownTranscript(),
            .transcription = m_viewModel.transcription(),
        },
        m_panes);
    m_readyView = new RecordingReadyView(
        RecordingReadyView::Controllers{
            .archiveSearch = m_viewModel.archiveSearch(),
            .existingTranscriptIntake = m_viewModel.existingTranscriptIntake(),
            .recordings = m_viewModel.recordings(),
            .shownTranscript = m_viewModel.shownTranscript(),
            .statusAlerts = m_viewModel.statusAlerts(),
            .transcription = m_viewModel.transcription(),
        },
        m_panes);
    // The casts give the list one element type, since the panes are of different classes. The
    // stack makes the first page added its current one, so the archive health pane is in front
    // until the first refresh below.
    for (QWidget *pane : {static_cast<QWidget *>(m_archiveHealthView), static_cast<QWidget *>(m_searchView),
                          static_cast<QWidget *>(m_transcriptWorkspace), static_cast<QWidget *>(m_emptyView),
                          static_cast<QWidget *>(m_choiceListView), static_cast<QWidget *>(m_readyView)})
        m_panes->addWidget(pane);
    // Connected after the pages are added, so that the stack's own choice of a first page is not
    // announced. Both signals matter: the width can change with the pane while the inspector stays
    // as it is, or the other way round.
    connect(m_panes, &QStackedWidget::currentChanged, this, &DetailArea::openInspectorWidthChanged);
    connect(m_transcriptWorkspace, &TranscriptWorkspace::activeInspectorChanged, this,
            &DetailArea::openInspectorWidthChanged);

    connect(&m_viewModel.navigation(), &WorkspaceNavigationController::archiveScreenChanged, m_refresh,
            &DeferredRefresh::request);
    connect(&m_viewModel.shownTranscript(), &ShownTranscriptController::transcriptChanged, m_refresh,
            &DeferredRefresh::request);
    // `paneForState` reads the open recording, the list of choices and the loading flag, so a
    // change to each must lead here. Reading an empty list to its end, for example, changes only
    // the flag, yet moves the choice from the list to the start screen.
    for (const auto changed : {&RecordingsController::recordingChanged, &RecordingsController::recordingChoicesChanged,
                               &RecordingsController::isLoadingRecordingsChanged})
        connect(&m_viewModel.recordings(), changed, m_refresh, &DeferredRefresh::request);
    // Called directly rather than requested, so the right pane is in front before the constructor
    // returns.
    refresh();
}

QWidget *DetailArea::currentPane() const
{
    return m_panes->currentWidget();
}

int DetailArea::openInspectorWidth() const
{
    // The transcript pane is kept while hidden and may still have its inspector open. Without this
    // check the main window would reserve room for an inspector nobody sees, and could hide the
    // sidebar for it.
    return currentPane() == m_transcriptWorkspace ? m_transcriptWorkspace->openInspectorWidth() : 0;
}

// The main window calls this before it places the starting focus, so that the controls it looks
// through belong to the pane that fits now.
void DetailArea::flush()
{
    m_refresh->flush();
}

QWidget *DetailArea::paneForState() const
{
    // The archive screens stay in front while a recording or transcript is still held; with no recording
    // open, the empty state is only for an empty list, not for a filter that hides every recording.
    if (m_viewModel.navigation().isViewingArchiveHealth())
        return m_archiveHealthView;
    if (m_viewModel.navigation().isViewingArchiveSearch())
        return m_searchView;
    const bool hasTranscript = m_viewModel.shownTranscript().transcript().has_value();
    // A transcript can be shown with no recording open, and then comes before the list.
    if (!m_viewModel.recordings().recording()) {
        if (hasTranscript)
            return m_transcriptWorkspace;
        // While the remembered folders are read, the list stands in its loading state, not the start screen.
        const RecordingsController &recordings = m_viewModel.recordings();
        // With no choices and loading still under way, this gives the list; once loading ends with
        // none found, the start screen. A single choice is enough for the list, loading or not.
        return recordings.recordingChoices().isEmpty() && !recordings.isLoadingRecordings()
            ? static_cast<QWidget *>(m_emptyView)
            : m_choiceListView;
    }
    // With a recording open, the transcript alone decides: the ready view stands only until there
    // is one.
    return hasTranscript ? static_cast<QWidget *>(m_transcriptWorkspace) : m_readyView;
}

void DetailArea::refresh()
{
    QWidget *pane = paneForState();
    // Many signals leave the choice as it was; the current page is then not set again.
    if (pane != m_panes->currentWidget())
        m_panes->setCurrentWidget(pane);
}
