/*
 * Moves the window between the recording list, the archive health and search screens, and a
 * transcript opened from either of them. One observed screen value holds the place, and the
 * predicates are computed from it on each call, so they cannot drift apart. The moves hand their
 * work to the leaving guard as a callback, which closes the shown transcript first, then sets the
 * screen where it changes, then the status line. Opening a health record is the exception: it
 * reads in a coroutine and changes the screen only once a transcript has come back.
 */
#include "workspace/WorkspaceNavigationController.h"

#include "models/ArchiveHealth.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/ArchiveHealthRefreshing.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewSourceSelecting.h"
#include "workspace/SavedTranscriptOpening.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/ShownTranscriptLeaving.h"
#include "workspace/StatusReporting.h"

#include <QPointer>

WorkspaceNavigationController::WorkspaceNavigationController(Controllers controllers, QObject *parent)
    : QObject(parent)
    , m_controllers(controllers)
    , m_archiveScreen(this, &WorkspaceNavigationController::archiveScreenChanged, ArchiveScreen::none)
{
}

// Also true while a transcript opened from a list is shown, not just for the two lists themselves.
bool WorkspaceSurfaceSwitching::isInTranscriptArchive() const
{
    return archiveScreen() != ArchiveScreen::none;
}

bool WorkspaceNavigationController::isViewingArchiveSearch() const
{
    return archiveScreen() == ArchiveScreen::search;
}

bool WorkspaceNavigationController::isViewingArchiveHealth() const
{
    return archiveScreen() == ArchiveScreen::health;
}

bool WorkspaceNavigationController::isViewingArchiveSearchResult() const
{
    // A health result counts here too, so callers that need to know which list to go back to must
    // also ask isViewingArchiveHealthResult().
    return archiveScreen() == ArchiveScreen::openedFromSearch || archiveScreen() == ArchiveScreen::openedFromHealth;
}

bool WorkspaceNavigationController::isViewingArchiveHealthResult() const
{
    return archiveScreen() == ArchiveScreen::openedFromHealth;
}

// ---- Derived state ----

bool WorkspaceNavigationController::isSidebarAvailable() const
{
    // An open recording is enough on its own, even when the list of choices is empty.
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

// The open recording wins. Without one, the shown transcript names the recording only if it was
// opened from an archive list; any other transcript gives none.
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
    // Every change sits inside the callback, so as long as the guard does not run it, the
    // transcript, screen and status line stay as they were.
    m_controllers.leaving.whenShownTranscriptMayBeLeft([this] {
        m_controllers.leaving.closeShownTranscript();
        m_archiveScreen.set(ArchiveScreen::health);
        m_controllers.statusAlerts.setStatusText(QStringLiteral("Inspecting archive health"));
        m_controllers.archiveHealth.refreshInBackground();
    });
}

void WorkspaceNavigationController::showArchiveSearch()
{
    m_controllers.leaving.whenShownTranscriptMayBeLeft([this] {
        m_controllers.leaving.closeShownTranscript();
        m_archiveScreen.set(ArchiveScreen::search);
        // Asked when the callback runs, not when the move was requested, so the line tells what
        // the list holds by then.
        m_controllers.statusAlerts.setStatusText(m_archiveSearchStatusText());
    });
}

void WorkspaceNavigationController::returnToRecordingChoices()
{
    // Asked at the moment of the click: a run that started since the button was drawn holds the list back.
    if (!canReturnToRecordingChoices())
        return;
    m_controllers.leaving.whenShownTranscriptMayBeLeft([this] {
        // Asked again because the recording or the list may have changed between the click and the
        // moment the guard runs this.
        if (!canReturnToRecordingChoices())
            return;
        m_controllers.leaving.closeShownTranscript();
        m_controllers.statusAlerts.setStatusText(m_controllers.recordings.recordingChoicesStatusText());
    });
}

void WorkspaceNavigationController::returnToRecordingChoicesFromArchiveSearch()
{
    // Needs only a list to go back to, not an open recording as canReturnToRecordingChoices()
    // does: an archive screen can stand there without one.
    if (m_controllers.recordings.recordingChoices().isEmpty())
        return;
    m_controllers.leaving.whenShownTranscriptMayBeLeft([this] {
        m_controllers.leaving.closeShownTranscript();
        m_archiveScreen.set(ArchiveScreen::none);
        m_controllers.statusAlerts.setStatusText(m_controllers.recordings.recordingChoicesStatusText());
    });
}

void WorkspaceNavigationController::returnToArchiveSearchResults()
{
    if (!isViewingArchiveSearchResult())
        return;
    m_controllers.leaving.whenShownTranscriptMayBeLeft([this] {
        if (!isViewingArchiveSearchResult())
            return;
        m_controllers.leaving.closeShownTranscript();
        // Must be read before the screen is set below: once it is health or search, the origin of
        // the transcript is lost.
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
    // A record that cannot be read is never opened: its explanation is shown instead, and
    // whenShown is dropped without being called.
    if (item.transcriptHealth == ArchiveTranscriptHealth::invalid) {
        m_controllers.statusAlerts.setErrorMessage(item.invalidExplanation);
        return;
    }
    // The first source that needs relinking, so that relinking from the health list acts on it; the record's
    // references are its review media sources, in their order.
    const QList<ArchiveHealthMediaReference> missing = item.missingMediaReferences();
    // With references a, b and c of which only b is missing, this becomes b; with none missing it
    // becomes a; with no references it stays empty.
    std::optional<QString> reviewSource;
    if (!missing.isEmpty())
        reviewSource = missing.first().id;
    else if (!item.mediaReferences.isEmpty())
        reviewSource = item.mediaReferences.first().id;

    openHealthRecord(item.transcriptRecordURL, reviewSource, std::move(whenShown));
}

// Takes its arguments by value because the coroutine goes on after the caller has returned, when a
// reference into the health item could dangle.
QCoro::Task<> WorkspaceNavigationController::openHealthRecord(QString path, std::optional<QString> reviewSource,
                                                              std::function<void()> whenShown)
{
    const QPointer self(this);
    const quint64 opening = m_controllers.opener.beginOpening();
    // If record 8 is chosen while 7 is still being read, this holds 8; the end of 7 then leaves it
    // alone, and isOpeningArchiveHealthItem() stays true until 8 ends.
    m_healthItemOpening = opening;
    // Another screen chosen while it is read wins.
    const ArchiveScreen screen = m_archiveScreen.get();
    // The condition tests self before using it, as the controller may be gone by the time it is
    // asked. It compares screen values only, so a screen left and chosen again counts as
    // unchanged.
    QCoro::Task<std::optional<TranscriptDocument>> reading = m_controllers.opener.readArchivedTranscript(
        std::move(path), opening, [self, screen] { return self && screen == self->archiveScreen(); });
    const std::optional<TranscriptDocument> transcript = co_await reading;
    if (!self)
        co_return;
    // Cleared before the result is looked at, so a read that gave no transcript also ends the
    // opening state.
    if (m_healthItemOpening == opening)
        m_healthItemOpening.reset();
    if (!transcript)
        co_return;
    m_controllers.opener.showArchivedTranscript(*transcript);
    m_controllers.review.setSelectedReviewSourceID(reviewSource);
    m_archiveScreen.set(ArchiveScreen::openedFromHealth);
    m_controllers.statusAlerts.setStatusText(QStringLiteral("Saved transcript opened from Archive Health"));
    // Empty by default, and calling an empty std::function throws.
    if (whenShown)
        whenShown();
}

void WorkspaceNavigationController::forgetOpenedArchiveResult()
{
    // The two lists themselves are left standing; only a transcript opened from one gives way.
    if (isViewingArchiveSearchResult())
        m_archiveScreen.set(ArchiveScreen::none);
}
