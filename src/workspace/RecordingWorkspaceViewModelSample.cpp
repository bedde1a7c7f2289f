/*
 * Opens, resets and removes the included sample meeting, which is made up of an installed
 * recording and a saved transcript. Opening leaves the file work to a worker and updates the
 * controllers in callbacks. Reset and removal do their file steps within the call and return at
 * the first failure, before the recording list is changed. Both first finish saving typed text and
 * note whether the sample is open, because the later steps change what that answer is read from.
 */
#include "workspace/RecordingWorkspaceViewModel.h"

#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceNavigationController.h"

// Either a shown sample transcript or a selected sample recording is enough. The recording is
// tested before it is dereferenced, since none may be selected.
bool RecordingWorkspaceViewModel::isSampleOpen() const
{
    return m_shownTranscript->isSampleTranscript()
        || (m_recordings->recording() && m_recordings->isIncludedSample(*m_recordings->recording()));
}

namespace {

// The sample's audio installed (or brought back in line) and its transcript saved: new audio gets the transcript
// made for it, but the user's bookmarks stay; otherwise the saved transcript, with the user's edits, is the one
// to open. The installed sample meeting.
Result<MeetingRecording> installSample(const SampleArchiveProvider &provider, const TranscriptStore &store,
                                       const QDateTime &now)
{
    const Result<SampleArchiveProvider::Installation> installation = provider.installWithRefreshState();
    if (!installation)
        return std::unexpected(installation.error());
    // A failed read and "nothing saved yet" are kept apart: taking an error for an absent
    // transcript would let the save below write a fresh one over the user's edits.
    const Result<std::optional<TranscriptDocument>> saved = store.transcripts().loadSample();
    if (!saved)
        return std::unexpected(saved.error());

    const MeetingRecording &sample = installation->recording;
    TranscriptDocument transcript;
    // With refreshed audio and a saved transcript holding three bookmarks, the result is the
    // provider's new text with those three bookmarks. With unchanged audio the saved document is
    // used whole.
    if (installation->refreshedBundledAudio || !*saved) {
        transcript = provider.transcript(sample, now);
        if (*saved)
            transcript.reviewBookmarks = (*saved)->reviewBookmarks;
    } else {
        transcript = **saved;
    }
    // A kept transcript may name an earlier folder. The update time moves only when the path does,
    // so opening an unchanged sample does not make it look edited.
    if (transcript.recordingFolderPath != sample.folderPath) {
        transcript.recordingFolderPath = sample.folderPath;
        transcript.updatedAt = now;
    }
    if (const Result<QString> written = store.transcripts().saveSample(transcript); !written)
        return std::unexpected(written.error());
    return sample;
}

} // namespace

void RecordingWorkspaceViewModel::openSampleArchive()
{
    // Installing copies the sample's audio and writes its transcript: a worker does it, and the sample opens once
    // it is in place.
    m_recordingOpening->prepareAndSelect(
        [provider = m_sampleArchiveProvider, store = m_store, now = m_now()] {
            return installSample(provider, store, now);
        },
        [this](const MeetingRecording &sample) {
            // The open recording need not be in the list, so it is added to keep it from being
            // lost; if it is listed already, the choices hold it twice at this point. An open
            // sample is skipped because the new one is appended next.
            QList<MeetingRecording> choices = m_recordings->recordingChoices();
            if (m_recordings->recording() && !m_recordings->isIncludedSample(*m_recordings->recording()))
                choices.append(*m_recordings->recording());
            choices.append(sample);
            m_recordingImport->applyRememberedRecordings(choices, false);
            m_archiveSearch->setHasSampleArchive(true);
        },
        [this](const Error &error) {
            m_statusAlerts->reportFailure(error.message, QStringLiteral("Sample could not be opened"));
        },
        [this] { m_statusAlerts->setStatusText(QStringLiteral("Included sample opened")); });
}

void RecordingWorkspaceViewModel::resetSampleArchive()
{
    // What was typed into the sample is written before the sample is, never after.
    m_transcriptSession->finishTypedTextSaving();
    const bool wasOpen = isSampleOpen();
    const auto fail = [this](const Error &error) {
        m_statusAlerts->reportFailure(error.message, QStringLiteral("Sample reset failed"));
    };
    if (const VoidResult removed = m_sampleArchiveProvider.removeRecording(); !removed)
        return fail(removed.error());
    const Result<SampleArchiveProvider::Installation> installation = m_sampleArchiveProvider.installWithRefreshState();
    if (!installation)
        return fail(installation.error());
    // Unlike opening, a reset keeps nothing of the saved transcript, bookmarks included: the next
    // save takes the provider's document as it is.
    if (const VoidResult removed = m_store.transcripts().removeSample(); !removed)
        return fail(removed.error());
    const MeetingRecording &sample = installation->recording;
    if (const Result<QString> written = m_store.transcripts().saveSample(m_sampleArchiveProvider.transcript(sample, m_now())); !written)
        return fail(written.error());

    // The user's choices leave out the sample listed so far, so prepending gives exactly one
    // sample, at the top.
    QList<MeetingRecording> choices = m_recordings->userRecordingChoices();
    choices.prepend(sample);
    m_recordings->setRecordingChoices(choices);
    m_shownTranscript->clearTranscriptBlockSelection();
    m_archiveSearch->setHasSampleArchive(true);
    m_archiveSearch->refreshSavedTranscriptCount();
    const auto reset = [this] { m_statusAlerts->setStatusText(QStringLiteral("Included sample reset")); };
    // An open sample is selected again so that the view shows the new transcript, with the status
    // text handed on as a callback. Otherwise the current selection is left alone.
    if (wasOpen)
        m_recordingOpening->selectRecording(sample, reset);
    else
        reset();
}

void RecordingWorkspaceViewModel::removeSampleArchive()
{
    m_transcriptSession->finishTypedTextSaving();
    const bool wasOpen = isSampleOpen();
    const auto fail = [this](const Error &error) {
        m_statusAlerts->reportFailure(error.message, QStringLiteral("Sample removal failed"));
    };
    if (const VoidResult removed = m_store.transcripts().removeSample(); !removed)
        return fail(removed.error());
    if (const VoidResult removed = m_sampleArchiveProvider.removeRecording(); !removed)
        return fail(removed.error());

    m_recordings->setRecordingChoices(m_recordings->userRecordingChoices());
    if (wasOpen)
        m_navigation->closeShownTranscript();
    m_archiveSearch->setHasSampleArchive(false);
    m_archiveSearch->clearArchiveSearch();
    // Counted after the sample has left the list: if it was the only entry, the sidebar hides and
    // the removal text shows, otherwise the status text describes the recordings that remain.
    const bool hasRecordings = !m_recordings->recordingChoices().isEmpty();
    m_navigation->setSidebarVisible(hasRecordings);
    m_statusAlerts->setStatusText(hasRecordings ? m_recordings->recordingChoicesStatusText()
                                                : QStringLiteral("Included sample removed"));
}
