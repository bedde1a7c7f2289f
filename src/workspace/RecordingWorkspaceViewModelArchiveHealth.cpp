/*
 * Moves the window between the archive screens and the transcripts opened from them. A move first
 * leaves or closes what is shown, then sets m_archiveScreen, then writes the status text that fits
 * the new screen. leaveShownTranscript() holds the steps needed before any change of transcript,
 * and closeShownTranscript() adds clearing the recording and the transcript.
 */
#include "workspace/RecordingWorkspaceViewModel.h"

#include "workspace/ArchiveHealthController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptionController.h"

void RecordingWorkspaceViewModel::showArchiveHealth()
{
    // While a transcription runs the request is dropped silently: screen, transcript and status
    // stay as they are.
    if (m_transcription->isRunning())
        return;
    closeShownTranscript();
    m_archiveScreen.set(ArchiveScreen::health);
    m_statusAlerts->setStatusText(QStringLiteral("Inspecting archive health"));
    m_archiveHealth->refreshInBackground();
}

void RecordingWorkspaceViewModel::showArchiveSearch()
{
    if (m_transcription->isRunning())
        return;
    closeShownTranscript();
    m_archiveScreen.set(ArchiveScreen::search);
    // No search is run here; the text comes from the query and results already held. A query kept
    // from before with no results reads "No saved transcripts found".
    m_statusAlerts->setStatusText(archiveSearchStatusText());
}

void RecordingWorkspaceViewModel::openArchiveHealthItem(const ArchiveHealthItem &item)
{
    // Checked before anything is left, so a record without a transcript only raises its
    // explanation and the current screen stays.
    if (!item.transcript) {
        m_statusAlerts->setErrorMessage(item.invalidExplanation);
        return;
    }
    const TranscriptDocument &transcript = *item.transcript;
    // The first source that needs relinking, so that relinking from the health list acts on it.
    const QList<ArchiveHealthMediaReference> missing = item.missingMediaReferences();
    // With missing references b and c, b is selected; with none missing and review sources a and
    // b, it is a; with neither, the selection is cleared.
    std::optional<QString> reviewSource;
    if (!missing.isEmpty())
        reviewSource = missing.first().id;
    else if (!transcript.reviewMediaSources.isEmpty())
        reviewSource = transcript.reviewMediaSources.first().id;

    // Must come before setTranscript(), since it finishes saving text typed into the outgoing
    // transcript. A full close is not needed, as the transcript is replaced just below.
    leaveShownTranscript();
    m_recordings->setRecording(std::nullopt);
    m_shownTranscript->setTranscript(transcript);
    m_review->setSelectedReviewSourceID(reviewSource);
    m_archiveScreen.set(ArchiveScreen::openedFromHealth);
    m_statusAlerts->setStatusText(QStringLiteral("Saved transcript opened from Archive Health"));
}

void RecordingWorkspaceViewModel::returnToRecordingChoicesFromArchiveSearch()
{
    // With no recording choices there is no list to go back to, so the search stays.
    if (m_recordings->recordingChoices().isEmpty() || m_transcription->isRunning())
        return;
    closeShownTranscript();
    m_archiveScreen.set(ArchiveScreen::none);
    m_statusAlerts->setStatusText(m_recordings->recordingChoicesStatusText());
}

void RecordingWorkspaceViewModel::returnToArchiveSearchResults()
{
    // A batch does not hold this back: it shows no transcript of its own.
    if (!isViewingArchiveSearchResult() || m_transcription->isTranscribing())
        return;
    closeShownTranscript();
    // Asked before m_archiveScreen is overwritten below; closeShownTranscript() does not set that
    // field itself.
    const bool backToHealth = isViewingArchiveHealthResult();
    m_archiveScreen.set(backToHealth ? ArchiveScreen::health : ArchiveScreen::search);
    if (backToHealth) {
        m_statusAlerts->setStatusText(m_archiveHealth->statusText());
        m_archiveHealth->refreshInBackground();
    } else {
        m_statusAlerts->setStatusText(archiveSearchStatusText());
    }
}

void RecordingWorkspaceViewModel::closeShownTranscript()
{
    leaveShownTranscript();
    m_recordings->setRecording(std::nullopt);
    m_shownTranscript->setTranscript(std::nullopt);
}

void RecordingWorkspaceViewModel::leaveShownTranscript()
{
    // What was typed is on disk before anything else is shown, which may be the same transcript read again.
    m_transcriptSession->finishTypedTextSaving();
    m_playbackController->unload();
    m_shownTranscript->clearTranscriptBlockSelection();
}

// Resets only the screen state and leaves the transcript shown. The search code calls it when the
// query or person changes or the search is cleared.
void RecordingWorkspaceViewModel::forgetOpenedArchiveResult()
{
    if (isViewingArchiveSearchResult())
        m_archiveScreen.set(ArchiveScreen::none);
}
