/*
 * Lays out the pane of the open transcript and connects its header, editor, repair bar and
 * inspectors to the workspace controllers. A change of transcript or of the selected source file
 * is handled at once, since it may close or open an inspector, while titles, status and visibility
 * wait for the deferred refresh(). Every change of inspector goes through setActiveInspector(),
 * which keeps the header, the panel and listeners in step. Two remembered values decide what
 * starts afresh: the recording folder for the inspector and the repair bar, the document's
 * identity for the page that reports no speech.
 */
#include "views/frame/TranscriptWorkspace.h"

#include "views/inspectors/SourceArtifactsView.h"
#include "views/inspectors/TranscriptDetailsView.h"
#include "views/inspectors/TranscriptReviewView.h"
#include "views/transcript/SpeakerRepairBar.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptWorkspaceHeader.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/ContentUnavailableView.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/Divider.h"
#include "views/widgets/StyleScales.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QUndoStack>
#include <QVBoxLayout>

// The controllers and the undo stack are held by reference and must outlive the pane.
TranscriptWorkspace::TranscriptWorkspace(const Controllers &controllers, QUndoStack &undoStack, QWidget *parent)
    : QWidget(parent)
    , m_controllers(controllers)
    , m_undoStack(undoStack)
    , m_refresh(new DeferredRefresh(this, [this] { refresh(); }))
{
    auto *layout = bareRow(this, 0);

    auto *mainColumn = new QVBoxLayout;
    mainColumn->setSpacing(0);
    m_header = new TranscriptWorkspaceHeader(this);
    mainColumn->addWidget(m_header);
    mainColumn->addWidget(makeDivider(Qt::Horizontal, this));
    auto *editorArea = new QVBoxLayout;
    editorArea->setContentsMargins(Style::Spacing::section, Style::Spacing::inset, Style::Spacing::section,
                                   Style::Spacing::section);
    editorArea->setSpacing(Style::Spacing::regular);
    m_editor = new StructuredTranscriptEditor(m_controllers.shownTranscript, m_controllers.transcriptSession,
                                              m_controllers.peopleCatalog, m_controllers.review,
                                              m_controllers.statusAlerts, m_undoStack, this);
    // The editor and the page below have the same stretch and share one place: refresh() shows
    // exactly one of them, and the hidden one takes no room.
    editorArea->addWidget(m_editor, 1);
    // A run that heard no speech saves an empty transcript: the page says so rather than stay blank.
    m_noSpeech = new ContentUnavailableView(QStringLiteral("waveform.slash"), QStringLiteral("No Speech Found"),
                                            QStringLiteral("The transcription found no speech in this recording."),
                                            this);
    editorArea->addWidget(m_noSpeech, 1);
    // A layout of its own keeps the place under the editor, so that a recreated repair bar lands
    // in the same spot.
    m_repairBarSlot = new QVBoxLayout;
    m_repairBarSlot->setContentsMargins(Style::Spacing::regular, 0, Style::Spacing::regular, Style::Spacing::regular);
    editorArea->addLayout(m_repairBarSlot);
    mainColumn->addLayout(editorArea, 1);
    layout->addLayout(mainColumn, 1);

    m_inspectorPanel = new QWidget(this);
    auto *panelLayout = bareRow(m_inspectorPanel, 0);
    panelLayout->addWidget(makeDivider(Qt::Vertical, m_inspectorPanel));
    m_inspectors = new QStackedWidget(m_inspectorPanel);
    m_detailsView = new TranscriptDetailsView(m_controllers.shownTranscript, m_controllers.transcriptSession,
                                              m_controllers.peopleCatalog, m_undoStack, m_inspectors);
    m_reviewView = new TranscriptReviewView(m_controllers.shownTranscript, m_controllers.review,
                                            m_controllers.playbackController, m_controllers.recordings, m_inspectors);
    m_sourceArtifactsView = new SourceArtifactsView(m_controllers.shownTranscript, m_controllers.review,
                                                    m_controllers.platformPort, m_inspectors);
    // All three inspectors live as long as the pane and keep their state while another one is
    // shown or the panel is closed. What should not last, such as a merge choice, has to be
    // cleared explicitly.
    m_inspectors->addWidget(m_detailsView);
    m_inspectors->addWidget(m_reviewView);
    m_inspectors->addWidget(m_sourceArtifactsView);
    panelLayout->addWidget(m_inspectors);
    layout->addWidget(m_inspectorPanel);
    // Hidden directly, because setActiveInspector() with no inspector would return early here:
    // none is active yet.
    m_inspectorPanel->hide();

    connect(m_header, &TranscriptWorkspaceHeader::inspectorToggled, this,
            [this](TranscriptInspector inspector, bool on) {
                setActiveInspector(on ? std::optional(inspector) : std::nullopt);
            });
    connect(m_header, &TranscriptWorkspaceHeader::resetSampleRequested, this,
            [this] { clearUndoThen(&SampleArchiveController::resetSampleArchive); });
    connect(m_header, &TranscriptWorkspaceHeader::removeSampleRequested, this,
            [this] { clearUndoThen(&SampleArchiveController::removeSampleArchive); });
    connect(m_editor, &StructuredTranscriptEditor::timestampActivated, this, &TranscriptWorkspace::seekToTimestamp);
    connect(m_editor, &StructuredTranscriptEditor::bookmarkActivated, this, &TranscriptWorkspace::navigateToBookmark);

    const ShownTranscriptController &shown = m_controllers.shownTranscript;
    // Handled at once, before the source-file selection that opening a search hit makes right after it.
    connect(&shown, &ShownTranscriptController::transcriptChanged, this, &TranscriptWorkspace::transcriptChanged);
    connect(&m_controllers.review, &ReviewController::selectedSourceArtifactIDChanged, this,
            &TranscriptWorkspace::selectedSourceArtifactChanged);
    // transcriptChanged is connected a second time, now for the deferred refresh. By the time that
    // runs, the slot above has already replaced the repair bar if the recording changed.
    for (const auto changed : {&ShownTranscriptController::transcriptChanged,
                               &ShownTranscriptController::selectedTranscriptBlockIDsChanged})
        connect(&shown, changed, m_refresh, &DeferredRefresh::request);
    connect(&m_controllers.recordings, &RecordingsController::recordingChanged, m_refresh, &DeferredRefresh::request);
    connect(&m_controllers.statusAlerts, &StatusAlertsController::statusTextChanged, m_refresh,
            &DeferredRefresh::request);

    // Notes the folder of a transcript that is already open. Were it left empty, the first edit
    // would look like a change of recording, close the inspector and clear the repair bar's
    // fields.
    if (const std::optional<TranscriptDocument> &transcript = m_controllers.shownTranscript.transcript())
        m_transcriptFolder = transcript->recordingFolderPath;
    // Must come before refresh(), which uses m_repairBar without checking it for null.
    recreateRepairBar();
    refresh();
}

// The bar is deleted and made anew when the recording changes, so callers should ask for it each
// time and not keep the pointer.
SpeakerRepairBar *TranscriptWorkspace::repairBar() const
{
    return m_repairBar && !m_repairBar->isHidden() ? m_repairBar : nullptr;
}

QWidget *TranscriptWorkspace::inspectorView() const
{
    // The stack has a current page even while the panel is closed, so m_activeInspector decides
    // whether there is one to return.
    return m_activeInspector ? m_inspectors->currentWidget() : nullptr;
}

int TranscriptWorkspace::openInspectorWidth() const
{
    // The same figure that setActiveInspector() gives the stack: 350 for Review, 330 for the other
    // two.
    return m_activeInspector ? inspectorWidth(*m_activeInspector) : 0;
}

void TranscriptWorkspace::setActiveInspector(std::optional<TranscriptInspector> inspector)
{
    // Asking for the inspector that is already open does nothing at all: the merge section stays
    // as it is, playback is not prepared again and no signal goes out.
    if (inspector == m_activeInspector)
        return;
    // Stored before the header is told, so that a toggle coming back from it for the same
    // inspector would end at the check above.
    m_activeInspector = inspector;
    m_header->setActiveInspector(inspector);
    m_inspectorPanel->setVisible(inspector.has_value());
    if (inspector) {
        m_inspectors->setFixedWidth(inspectorWidth(*inspector));
        switch (*inspector) {
        case TranscriptInspector::speakers:
            m_inspectors->setCurrentWidget(m_detailsView);
            // Each opening starts with the merge section folded.
            m_detailsView->collapseMergeSection();
            break;
        case TranscriptInspector::review:
            m_inspectors->setCurrentWidget(m_reviewView);
            // Whatever opened it: the header's toggle, a timestamp or a bookmark. Closing it leaves playback alone.
            m_controllers.review.prepareReviewPlayback();
            break;
        case TranscriptInspector::supportingFiles:
            m_inspectors->setCurrentWidget(m_sourceArtifactsView);
            break;
        }
    }
    // Comes last and for closing too, so that a listener reading openInspectorWidth() or
    // inspectorView() gets the new state.
    emit activeInspectorChanged();
}

void TranscriptWorkspace::transcriptChanged()
{
    const std::optional<TranscriptDocument> &transcript = m_controllers.shownTranscript.transcript();
    const std::optional<QString> folder = transcript ? std::optional(transcript->recordingFolderPath) : std::nullopt;
    // An edit leaves the folder equal and ends here. Going from a folder to no transcript differs
    // and resets everything below; opening the same folder after that differs again, so it also
    // starts afresh.
    if (folder == m_transcriptFolder)
        return;
    m_transcriptFolder = folder;
    // Another recording's transcript, or none: the inspector closes and a half-made merge is forgotten, and the
    // repair bar starts again with empty fields. Edits to the same transcript keep all of them.
    setActiveInspector(std::nullopt);
    // Called even if no inspector was open, since a merge choice outlasts the closing of its
    // inspector.
    m_detailsView->clearMergeChoice();
    recreateRepairBar();
}

void TranscriptWorkspace::recreateRepairBar()
{
    // The old bar goes at once together with what was typed in it, and its destructor takes it out
    // of the layout. On the first call the pointer is null, which delete accepts.
    delete m_repairBar;
    m_repairBar = new SpeakerRepairBar(m_controllers.shownTranscript, m_controllers.transcriptSession,
                                       m_controllers.peopleCatalog, m_undoStack, this);
    m_repairBarSlot->addWidget(m_repairBar);
    // Set outright in both cases: Qt by itself shows a child added to the layout of a visible
    // parent unless it was hidden explicitly.
    m_repairBar->setVisible(!m_controllers.shownTranscript.selectedTranscriptBlockIDs().isEmpty());
}

void TranscriptWorkspace::refresh()
{
    // Refreshed as saves of typed text report: the body, which typing never makes whole, is looked at only where the
    // transcript came without speech, or is another one.
    const std::optional<TranscriptDocument> transcript = m_controllers.shownTranscript.transcriptWithoutBody();
    // Dereferences the transcript unchecked, so it may be called only while one is shown. Both
    // calls below keep to this: the first tests transcript, the second m_cameWithoutSpeech, which
    // is false whenever there is none.
    const auto bodyIsBlank = [this] { return m_controllers.shownTranscript.transcript()->body.trimmed().isEmpty(); };
    const std::optional<MeetingRecording> &recording = m_controllers.recordings.recording();
    // Falls back from the transcript's title to the recording's folder name, and to a fixed text
    // when there is neither.
    m_header->setTitle(transcript ? transcript->title
                                  : recording ? recording->folderName : QStringLiteral("Saved Transcript"));
    m_header->setDurationSeconds(transcript ? transcript->audioDurationSeconds : std::nullopt);
    m_header->setStatusText(m_controllers.statusAlerts.statusText());
    m_header->setSample(m_controllers.shownTranscript.isSampleTranscript());
    // A transcript that came without speech says so; one the user emptied keeps the editor they type in.
    const std::optional<TranscriptDocument::Identity> identity =
        transcript ? std::optional(transcript->identity()) : std::nullopt;
    // The question is settled once for each document. One that arrives with a body of two spaces
    // trims to nothing and sets the flag; one that arrives with "Hello" clears it, and emptying it
    // later leaves the identity, and so the flag, unchanged. Without a transcript the flag becomes
    // or stays false.
    if (identity != m_identityCheckedForSpeech) {
        m_identityCheckedForSpeech = identity;
        m_cameWithoutSpeech = transcript && bodyIsBlank();
    }
    // The body is looked at again only while the flag is set, so text that arrives later in such a
    // document brings the editor back. For all other documents the && stops before the body is
    // read.
    const bool hasNoSpeech = m_cameWithoutSpeech && bodyIsBlank();
    m_editor->setVisible(!hasNoSpeech);
    m_noSpeech->setVisible(hasNoSpeech);
    m_repairBar->setVisible(!m_controllers.shownTranscript.selectedTranscriptBlockIDs().isEmpty());
}

void TranscriptWorkspace::seekToTimestamp(double seconds)
{
    // Opening the inspector prepares playback; with it open already and nothing loaded, prepare here.
    setActiveInspector(TranscriptInspector::review);
    ReviewPlaybackController &player = m_controllers.playbackController;
    // If opening the inspector has just loaded a source, it is not prepared a second time. The
    // seek comes last, so that it acts on the source prepared here.
    if (!player.sourceURL())
        m_controllers.review.prepareReviewPlayback();
    player.seek(seconds);
}

// Opening the inspector comes first, as that prepares playback before the move to the bookmark;
// with Review open already, only the move happens.
void TranscriptWorkspace::navigateToBookmark(const ReviewBookmark &bookmark)
{
    setActiveInspector(TranscriptInspector::review);
    m_controllers.review.navigateToReviewBookmark(bookmark);
}

void TranscriptWorkspace::selectedSourceArtifactChanged()
{
    // Clearing the selection does not close the inspector, and a selection made without a
    // transcript does not open it.
    if (m_controllers.review.selectedSourceArtifactID() && m_controllers.shownTranscript.transcript())
        setActiveInspector(TranscriptInspector::supportingFiles);
}

// Resetting and removing the sample share this one path, so both empty the stack before the
// operation starts. The stack is emptied whatever the operation then does, and its edits cannot be
// brought back.
void TranscriptWorkspace::clearUndoThen(void (SampleArchiveController::*operation)())
{
    // The stack holds only the workspace's edits, which cannot outlive the sample being rebuilt or removed.
    m_undoStack.clear();
    (m_controllers.sampleArchive.*operation)();
}
