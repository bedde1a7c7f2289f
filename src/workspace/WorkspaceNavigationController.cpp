#include "workspace/WorkspaceNavigationController.h"

#include "models/ArchiveHealth.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptSearchIndex.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/UnsavedWrites.h"

#include <QPointer>

WorkspaceNavigationController::WorkspaceNavigationController(Controllers controllers,
                                                             qint64 largestOpenedTranscriptSize, QObject *parent)
    : QObject(parent)
    , m_controllers(controllers)
    , m_largestOpenedTranscriptSize(largestOpenedTranscriptSize)
{
}

// ---- Derived state ----

bool WorkspaceNavigationController::isSidebarAvailable() const
{
    return m_controllers.recordings.recording().has_value() || !m_controllers.recordings.recordingChoices().isEmpty();
}

// A run never holds the user on its recording: it carries its own recording to the end and saves there
// whatever is shown meanwhile, so leaving is always possible.
bool WorkspaceNavigationController::canSwitchWorkspaceSections() const
{
    return !m_controllers.recordings.recordingChoices().isEmpty();
}

bool WorkspaceNavigationController::canReturnToRecordingChoices() const
{
    return m_controllers.recordings.recording().has_value() && canSwitchWorkspaceSections();
}

std::optional<MeetingRecording> WorkspaceNavigationController::currentTranscriptRecording() const
{
    const std::optional<TranscriptDocument> &transcript = m_controllers.shown.transcript();
    if (!transcript)
        return std::nullopt;
    return m_controllers.recordings.listedRecordingInFolder(transcript->recordingFolderPath);
}

std::optional<MeetingRecording> WorkspaceNavigationController::recordingForSidebar() const
{
    if (m_controllers.recordings.recording())
        return m_controllers.recordings.recording();
    if (isViewingArchiveSearchResult())
        return currentTranscriptRecording();
    return std::nullopt;
}

// ---- Moving between surfaces ----

void WorkspaceNavigationController::showArchiveHealth()
{
    whenShownTranscriptMayBeLeft([this] {
        closeShownTranscript();
        m_archiveScreen.set(ArchiveScreen::health);
        m_controllers.statusAlerts.setStatusText(QStringLiteral("Inspecting archive health"));
        m_controllers.archiveHealth.refreshInBackground();
    });
}

void WorkspaceNavigationController::showArchiveSearch()
{
    whenShownTranscriptMayBeLeft([this] {
        closeShownTranscript();
        m_archiveScreen.set(ArchiveScreen::search);
        m_controllers.statusAlerts.setStatusText(m_archiveSearchStatusText());
    });
}

void WorkspaceNavigationController::returnToRecordingChoices()
{
    // Asked at the moment of the click: a run that started since the button was drawn holds the list back.
    if (!canReturnToRecordingChoices())
        return;
    whenShownTranscriptMayBeLeft([this] {
        if (!canReturnToRecordingChoices())
            return;
        closeShownTranscript();
        m_controllers.statusAlerts.setStatusText(m_controllers.recordings.recordingChoicesStatusText());
    });
}

void WorkspaceNavigationController::returnToRecordingChoicesFromArchiveSearch()
{
    if (m_controllers.recordings.recordingChoices().isEmpty())
        return;
    whenShownTranscriptMayBeLeft([this] {
        closeShownTranscript();
        m_archiveScreen.set(ArchiveScreen::none);
        m_controllers.statusAlerts.setStatusText(m_controllers.recordings.recordingChoicesStatusText());
    });
}

void WorkspaceNavigationController::returnToArchiveSearchResults()
{
    if (!isViewingArchiveSearchResult())
        return;
    whenShownTranscriptMayBeLeft([this] {
        if (!isViewingArchiveSearchResult())
            return;
        closeShownTranscript();
        const bool backToHealth = isViewingArchiveHealthResult();
        m_archiveScreen.set(backToHealth ? ArchiveScreen::health : ArchiveScreen::search);
        if (backToHealth) {
            m_controllers.statusAlerts.setStatusText(m_controllers.archiveHealth.statusText());
            m_controllers.archiveHealth.refreshInBackground();
        } else {
            m_controllers.statusAlerts.setStatusText(m_archiveSearchStatusText());
        }
    });
}

void WorkspaceNavigationController::openArchiveHealthItem(const ArchiveHealthItem &item,
                                                          std::function<void()> whenShown)
{
    if (item.transcriptHealth == ArchiveTranscriptHealth::invalid) {
        m_controllers.statusAlerts.setErrorMessage(item.invalidExplanation);
        return;
    }
    // The first source that needs relinking, so that relinking from the health list acts on it; the record's
    // references are its review media sources, in their order.
    const QList<ArchiveHealthMediaReference> missing = item.missingMediaReferences();
    std::optional<QString> reviewSource;
    if (!missing.isEmpty())
        reviewSource = missing.first().id;
    else if (!item.mediaReferences.isEmpty())
        reviewSource = item.mediaReferences.first().id;

    // What was typed into the shown transcript is written before the record is read (the record may be that same
    // file); the read follows the write on a worker, so the window does not wait for it.
    QFuture<void> written = m_controllers.session.typedTextWritten();
    const quint64 opening = ++m_healthItemOpening;
    m_isOpeningHealthItem = true;
    const ArchiveScreen screen = m_archiveScreen.get();
    QFuture<Result<TranscriptDocument>> reading = runInBackgroundAfter(
        written, BackgroundPriority::userInitiated,
        [path = item.transcriptRecordURL, largestSize = m_largestOpenedTranscriptSize]() -> Result<TranscriptDocument> {
            if (std::optional<Error> refusal = TranscriptFileStore::oversizedTranscriptRefusal(path, largestSize))
                return std::unexpected(std::move(*refusal));
            return readTranscriptDocument(path);
        });
    thenInContext(std::move(reading), this, [this, opening, screen, reviewSource,
                     whenShown = std::move(whenShown)](const Result<TranscriptDocument> &transcript) {
            if (opening != m_healthItemOpening)
                return;
            m_isOpeningHealthItem = false;
            // Another screen chosen while it was read wins.
            if (screen != m_archiveScreen.get())
                return;
            if (!transcript) {
                m_controllers.statusAlerts.reportFailure(transcript.error().message,
                                                         QStringLiteral("Saved transcript could not be loaded"));
                return;
            }
            leaveShownTranscript();
            m_controllers.recordings.setRecording(std::nullopt);
            m_controllers.shown.setTranscript(*transcript);
            m_controllers.review.setSelectedReviewSourceID(reviewSource);
            m_archiveScreen.set(ArchiveScreen::openedFromHealth);
            m_controllers.statusAlerts.setStatusText(QStringLiteral("Saved transcript opened from Archive Health"));
            if (whenShown)
                whenShown();
        });
}

// ---- Leaving the shown transcript ----

void WorkspaceNavigationController::whenShownTranscriptMayBeLeft(std::function<void()> move)
{
    UnsavedWrites &unsaved = m_controllers.unsavedWrites;
    if (!m_controllers.shown.transcript() || !unsaved.holds(UnsavedWrites::Kind::transcript)) {
        move();
        return;
    }
    unsaved.settleBeforeLeaving(UnsavedWrites::Leaving::transcript,
                                [self = QPointer(this), move = std::move(move)](bool mayLeave) {
                                    if (self && mayLeave)
                                        move();
                                });
}

void WorkspaceNavigationController::leaveShownTranscript()
{
    // What was typed is written now, without the window waiting for it: whatever reads a transcript next, which
    // may be this same one, waits for the write on its worker first.
    m_controllers.session.saveTypedTextNow();
    m_controllers.playback.unload();
    m_controllers.shown.clearTranscriptBlockSelection();
}

void WorkspaceNavigationController::closeShownTranscript()
{
    leaveShownTranscript();
    m_controllers.recordings.setRecording(std::nullopt);
    m_controllers.shown.setTranscript(std::nullopt);
}

void WorkspaceNavigationController::forgetOpenedArchiveResult()
{
    if (isViewingArchiveSearchResult())
        m_archiveScreen.set(ArchiveScreen::none);
}
