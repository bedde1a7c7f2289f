/*
 * Opens, resets and removes the included sample, which consists of a recording on disk and a saved
 * transcript. The file work runs in the background on copies of the provider and the store, and
 * its outcome is then applied to the recording list, the archive search and the status line. Reset
 * and removal mark the sample as being replaced in the session until their work ends, and both
 * take their turn after text already typed. Opening instead brings an existing sample up to date
 * and keeps the user's edits where it can.
 */
#include "workspace/SampleArchiveController.h"

#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingListApplying.h"
#include "workspace/RecordingSelecting.h"
#include "workspace/RecordingsController.h"
#include "workspace/SerialFileWrite.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/ShownTranscriptLeaving.h"
#include "workspace/StatusReporting.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceSurfaceSwitching.h"

#include <QPointer>

SampleArchiveController::SampleArchiveController(Collaborators collaborators, Controllers controllers, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_controllers(controllers)
{
}

// Either sign is enough: the shown transcript is the sample's, or the selected recording is the
// included sample.
bool SampleArchiveController::isSampleOpen() const
{
    const RecordingsController &recordings = m_controllers.recordings;
    return m_controllers.shown.isSampleTranscript()
        || (recordings.recording() && recordings.isIncludedSample(*recordings.recording()));
}

namespace {

// The sample's audio installed (or brought back in line) and its transcript saved: new audio gets the transcript
// made for it, but the user's bookmarks stay; otherwise the saved transcript, with the user's edits, is the one
// to open. The installed sample meeting.
Result<MeetingRecording> installSample(const SampleArchiveProvider &provider, const TranscriptFileStore &store,
                                       const QDateTime &now)
{
    const Result<SampleArchiveProvider::Installation> installation = provider.installWithRefreshState();
    if (!installation)
        return std::unexpected(installation.error());
    const Result<std::optional<TranscriptDocument>> saved = store.loadSample();
    if (!saved)
        return std::unexpected(saved.error());

    const MeetingRecording &sample = installation->recording;
    TranscriptDocument transcript;
    // A missing transcript is made anew even when the audio was left as it was. When the audio was
    // refreshed and a transcript exists, only its bookmarks are carried over and its other edits
    // are replaced.
    if (installation->refreshedBundledAudio || !*saved) {
        transcript = provider.transcript(sample, now);
        if (*saved)
            transcript.reviewBookmarks = (*saved)->reviewBookmarks;
    } else {
        transcript = **saved;
    }
    // A saved transcript can still name another folder than the one the sample is installed in
    // now. Only such a correction moves its update time here; opening an unchanged sample does not
    // make it look edited.
    if (transcript.recordingFolderPath != sample.folderPath) {
        transcript.recordingFolderPath = sample.folderPath;
        transcript.updatedAt = now;
    }
    if (const Result<QString> written = store.saveSample(transcript); !written)
        return std::unexpected(written.error());
    return sample;
}

} // namespace

void SampleArchiveController::openSampleArchive()
{
    // Installing copies the sample's audio and writes its transcript: a worker does it, and the sample opens once
    // it is in place.
    m_controllers.opening.prepareAndSelect(
        [provider = *m_collaborators.provider, store = *m_collaborators.store, now = m_collaborators.now()] {
            // Works on the captured copies and a time taken when the opening was asked for, so it
            // reads nothing of the controller while it runs.
            return installSample(provider, store, now);
        },
        [this](const MeetingRecording &sample) {
            const RecordingsController &recordings = m_controllers.recordings;
            QList<MeetingRecording> choices = recordings.recordingChoices();
            // The selected recording is added to the choices unless it is the sample, which
            // follows in its freshly installed form.
            if (recordings.recording() && !recordings.isIncludedSample(*recordings.recording()))
                choices.append(*recordings.recording());
            choices.append(sample);
            m_controllers.import.applyRememberedRecordings(choices, false);
            m_controllers.archiveSearch.setHasSampleArchive(true);
        },
        [this](const Error &error) {
            m_controllers.statusAlerts.reportFailure(error.message, QStringLiteral("Sample could not be opened"));
        },
        [this] { m_controllers.statusAlerts.setStatusText(QStringLiteral("Included sample opened")); });
}

void SampleArchiveController::resetSampleArchive()
{
    // What was typed into the sample is written before the sample is, never after: the worker waits for the write,
    // and the window goes on.
    m_controllers.session.setSampleBeingReplaced(true);
    QFuture<void> written = m_controllers.session.typedTextWritten();
    QFuture<Result<MeetingRecording>> resetting = runInBackgroundAfter(
        written, BackgroundPriority::userInitiated,
        [provider = *m_collaborators.provider, store = *m_collaborators.store,
         now = m_collaborators.now()]() -> Result<MeetingRecording> {
            // The recording goes first, so that the installation after it starts without the old
            // one.
            if (const VoidResult removed = provider.removeRecording(); !removed)
                return std::unexpected(removed.error());
            const Result<SampleArchiveProvider::Installation> installation = provider.installWithRefreshState();
            if (!installation)
                return std::unexpected(installation.error());
            // Reached only once the new recording is in place: a failed installation returns
            // earlier and leaves the saved transcript as it was.
            if (const VoidResult removed = store.removeSample(); !removed)
                return std::unexpected(removed.error());
            const MeetingRecording &sample = installation->recording;
            // Unlike opening, a reset takes nothing over from the old transcript, so edits and
            // bookmarks both go.
            if (const Result<QString> written = store.saveSample(provider.transcript(sample, now)); !written)
                return std::unexpected(written.error());
            return sample;
        });
    // Whether the sample is open is noted now, as the reset is asked for, and not when the work
    // finishes.
    thenInContext(std::move(resetting), this, [this, wasOpen = isSampleOpen()](const Result<MeetingRecording> &reset) {
        // Lifted before the result is looked at, so a failed reset does not leave the session
        // marked.
        m_controllers.session.setSampleBeingReplaced(false);
        if (!reset) {
            m_controllers.statusAlerts.reportFailure(reset.error().message, QStringLiteral("Sample reset failed"));
            return;
        }
        QList<MeetingRecording> choices = m_controllers.recordings.userRecordingChoices();
        choices.prepend(*reset);
        m_controllers.recordings.setRecordingChoices(choices);
        m_controllers.shown.clearTranscriptBlockSelection();
        m_controllers.archiveSearch.setHasSampleArchive(true);
        m_controllers.archiveSearch.refreshSavedTranscriptCount();
        const auto shown = [this] {
            m_controllers.statusAlerts.setStatusText(QStringLiteral("Included sample reset"));
        };
        // An open sample is selected again to show its new content, and the status text is handed
        // along as that selection's callback. Otherwise there is nothing to reopen and the text is
        // set at once.
        if (wasOpen)
            m_controllers.opening.selectRecording(*reset, shown);
        else
            shown();
    });
}

void SampleArchiveController::removeSampleArchive()
{
    // In order with the writes of what was typed: one of the sample's that landed after the removal would bring
    // its file back. The window goes on meanwhile.
    const QPointer self(this);
    m_controllers.session.setSampleBeingReplaced(true);
    m_controllers.session.writeInOrder(SerialFileWrite(
        [provider = *m_collaborators.provider, store = *m_collaborators.store] {
            // The transcript is removed first, and the recording only if that succeeded; the first
            // failure is the one reported.
            VoidResult removed = store.removeSample();
            if (removed)
                removed = provider.removeRecording();
            return removed;
        },
        [self](const VoidResult &removed) {
            // The write can outlast this controller, in which case there is nothing left to
            // update.
            if (!self)
                return;
            self->m_controllers.session.setSampleBeingReplaced(false);
            if (!removed) {
                self->m_controllers.statusAlerts.reportFailure(removed.error().message,
                                                               QStringLiteral("Sample removal failed"));
                return;
            }
            self->showSampleRemoved();
        }));
}

void SampleArchiveController::showSampleRemoved()
{
    // Asked before the choices change and the transcript is closed, so it still describes what the
    // user has open. Unlike in a reset, this is the state after the file work, so a sample opened
    // or left meanwhile is treated as it is now.
    const bool wasOpen = isSampleOpen();
    m_controllers.recordings.setRecordingChoices(m_controllers.recordings.userRecordingChoices());
    if (wasOpen)
        m_controllers.leaving.closeShownTranscript();
    m_controllers.archiveSearch.setHasSampleArchive(false);
    m_controllers.archiveSearch.clearArchiveSearch();
    // Counted after the list was replaced, so it tells whether anything remains without the
    // sample. If nothing does, the sidebar is hidden and the status names the removal instead of
    // describing the list.
    const bool hasRecordings = !m_controllers.recordings.recordingChoices().isEmpty();
    m_controllers.surfaces.setSidebarVisible(hasRecordings);
    m_controllers.statusAlerts.setStatusText(hasRecordings ? m_controllers.recordings.recordingChoicesStatusText()
                                                           : QStringLiteral("Included sample removed"));
}
