/*
 * Brings recording folders into the workspace and opens the recordings in them. An import parses
 * the chosen folder as background work, adds it to the source store, then reloads the whole
 * remembered list, which decides whether one recording opens or the list is shown. Imports and
 * forgetting each claim the list and so move its generation; a coroutine that wakes from a wait to
 * find another generation leaves without publishing anything. Opening a recording first clears
 * what belonged to the previous one, then loads the saved transcript and sets status, texts and
 * playback from the outcome.
 */
#include "workspace/RecordingWorkspaceViewModel.h"

#include "platform/FileIdentity.h"
#include "workspace/BackgroundWork.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace {

// The form in which the source store keeps a folder's path, so an imported folder is found among the sources.
QString sourcePath(const QString &folderPath)
{
    // Both steps are needed: a relative path is made absolute, then dots and a trailing slash go,
    // so "/data/rec/../calls/" becomes "/data/calls". Symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath());
}

} // namespace

// ---- Remembered folders and the recording list ----

QCoro::Task<> RecordingWorkspaceViewModel::loadRememberedRecordingSourcesInBackground(bool selectSingleRecording)
{
    // Nothing but the end of the view model cancels a load of its own.
    return loadRememberedRecordingSources(selectSingleRecording, std::stop_token(), {});
}

// The parameters are taken by value because the coroutine runs on after its caller has returned,
// when references to temporaries would dangle.
QCoro::Task<> RecordingWorkspaceViewModel::loadRememberedRecordingSources(
    bool selectSingleRecording, std::stop_token task, QHash<QString, QList<MeetingRecording>> alreadyParsed)
{
    // The view model may be destroyed during a wait, so members are touched after one only once
    // this pointer has been tested.
    const QPointer self(this);
    // Only imports and forgetting move the generation: two loads with neither between them both apply.
    const quint64 generation = m_recordings->listGeneration();
    // One snapshot serves both the parse and the sources set afterwards, so the list and its
    // sources belong together even if the store changes during the wait.
    const QList<RecordingSource> sources = m_recordingSourceStore.sources();
    QFuture<RecordingsController::RememberedList> parse =
        m_recordings->readRememberedList(BackgroundPriority::userInitiated, sources, std::move(alreadyParsed));
    const RecordingsController::RememberedList parsed = co_await parse;
    // The pointer is tested first, since reading the generation goes through a member.
    if (!self || task.stop_requested() || generation != m_recordings->listGeneration())
        co_return;

    // Set outside applyRememberedRecordings, which returns at once on an empty list: the sources
    // and the watch must follow the store even when no recording was found.
    m_recordings->setRecordingSources(sources);
    applyRememberedRecordings(parsed.listed, selectSingleRecording, parsed.statuses);
    m_watching->restartIfNeeded();
    // Whoever awaits the load then finds the index holding what the list shows.
    if (m_recordings->isStoringStatuses())
        co_await qCoro(m_recordings.get(), &RecordingsController::statusesStored);
}

// For a list that comes without prepared statuses: the empty optional makes the overload below
// have them worked out from the recordings.
void RecordingWorkspaceViewModel::applyRememberedRecordings(const QList<MeetingRecording> &recordings,
                                                            bool selectSingleRecording)
{
    applyRememberedRecordings(m_recordings->listedRecordingsWithSample(recordings), selectSingleRecording,
                              std::nullopt);
}

// Publishes a loaded list and picks what is open afterwards. The first case that fits wins: the
// recording of a waiting notification, the recording already open, an open archive, a single user
// recording, and last the bare list. An empty list changes nothing.
void RecordingWorkspaceViewModel::applyRememberedRecordings(ListedRecordings listed, bool selectSingleRecording,
                                                            const std::optional<PreparedRecordingStatuses> &prepared,
                                                            ListFeedback feedback)
{
    if (listed.recordings.isEmpty())
        return;
    // Keys and recordings run in parallel, so a key's position is its recording's position. The
    // result is a copy and outlives the later move of the list, but the lookup itself must come
    // before that move.
    const auto listedRecording = [&](const QString &id) -> std::optional<MeetingRecording> {
        const auto found = std::ranges::find(listed.keys, id, &ListedRecordingKey::recordingID);
        return found != listed.keys.end() ? std::optional(listed.recordings.at(found - listed.keys.begin()))
                                          : std::nullopt;
    };

    // Done while the list is still whole; the branches below move it away.
    if (prepared)
        m_recordings->refreshStatuses(listed.recordings, *prepared);
    else
        m_recordings->refreshStatuses(listed.recordings);
    if (feedback == ListFeedback::shown)
        m_isSidebarVisible.set(true);

    // A notification outranks even an import's wish to open a single recording. If its recording
    // is not in this list, the ID stays and waits for a later load.
    if (m_pendingNotificationRecordingID) {
        if (const std::optional<MeetingRecording> notified = listedRecording(*m_pendingNotificationRecordingID)) {
            // Cleared before opening, so that the next reload does not open the same recording
            // again.
            m_pendingNotificationRecordingID.reset();
            m_recordings->setRecordingChoices(std::move(listed));
            selectRecording(*notified);
            return;
        }
    }

    // An ordinary reload must not disturb the user. The open recording gets its fresh data through
    // setRecording, not selectRecording, which would unload playback and load the transcript
    // again. If it is no longer listed, the archive check comes next.
    if (!selectSingleRecording) {
        if (m_recordings->recording()) {
            if (const std::optional<MeetingRecording> refreshed =
                    listedRecording(m_recordings->recording()->recordingID())) {
                m_recordings->setRecordingChoices(std::move(listed));
                m_recordings->setRecording(*refreshed);
                return;
            }
        }
        if (isInTranscriptArchive()) {
            m_recordings->setRecordingChoices(std::move(listed));
            return;
        }
    }

    // Reached when an import asks for its single recording, or when a reload finds neither the
    // open recording nor an archive to keep.
    leaveShownTranscript();
    m_shownTranscript->setTranscript(std::nullopt);
    // The included sample does not count. One user recording beside the sample gives 1, so the
    // user's recording opens and both stay in the choices; two user recordings give 2 and the list
    // is shown.
    const qsizetype userRecordingCount = std::ranges::count(listed.keys, false, &ListedRecordingKey::isIncludedSample);
    if (selectSingleRecording && userRecordingCount == 1) {
        const auto user = std::ranges::find(listed.keys, false, &ListedRecordingKey::isIncludedSample);
        // Copied out before the next statement moves the list, which would leave the iterator and
        // the element unusable.
        const MeetingRecording single = listed.recordings.at(user - listed.keys.begin());
        // The one recording opens in place of a list of one.
        m_recordings->setRecordingChoices(listed.recordings.size() == 1 ? ListedRecordings() : std::move(listed));
        selectRecording(single);
        return;
    }
    m_recordings->setRecording(std::nullopt);
    m_recordings->setRecordingChoices(std::move(listed));
    if (feedback == ListFeedback::shown)
        m_statusAlerts->setStatusText(m_recordings->recordingChoicesStatusText());
}

// ---- Importing a folder ----

void RecordingWorkspaceViewModel::openRecordingFolderImporter()
{
    // Only a starting point for the chooser; the home folder serves when this one does not exist.
    const QString meetingTool = QDir::home().filePath(QStringLiteral("Documents/Zoom"));
    const std::optional<QString> folder = m_platformPort->chooseFolder({
        .title = QStringLiteral("Import Recording Folder"),
        .message = QStringLiteral("Choose a local meeting recording folder."),
        .acceptLabel = QStringLiteral("Import"),
        .startFolder = QFileInfo::exists(meetingTool) ? meetingTool : QDir::homePath(),
    });
    // Without a chosen folder nothing has changed yet: the list is claimed only once an import
    // starts.
    if (folder)
        importFolderInBackground(*folder);
}

// Makes this import the owner of the list and the importing flag, then starts it without waiting
// for its end.
void RecordingWorkspaceViewModel::importFolderInBackground(const QString &folderPath)
{
    m_recordings->setImporting(true);
    m_statusAlerts->setErrorMessage(std::nullopt);
    closeArchiveScreens();
    // From here on, loads and imports holding an older number drop their results.
    const quint64 generation = m_recordings->claimList();
    // The earlier import keeps its own token, which shares the stop state, so it still sees this
    // request after the source is replaced below.
    if (m_importTask)
        m_importTask->request_stop();
    m_importTask = std::stop_source();
    // The returned task is dropped: a QCoro task starts at once and runs on without a holder.
    importFolder(folderPath, generation, m_importTask->get_token());
}

QCoro::Task<> RecordingWorkspaceViewModel::importFolder(QString folderPath, quint64 generation, std::stop_token task)
{
    const QPointer self(this);
    // The worker gets copies of the parser and the path, so it does not depend on the view model
    // staying alive.
    auto validation = runInBackground(BackgroundPriority::userInitiated,
                                      [parser = m_parser, folderPath] { return parser.recordings(folderPath); });
    const Result<QList<MeetingRecording>> parsed = co_await validation;
    if (!self)
        co_return;
    // A newer import or a forget owns the flag and the task from the moment it started.
    if (!parsed) {
        // A failure that was overtaken stays silent and leaves the flag and task to their new
        // owner.
        if (generation != m_recordings->listGeneration())
            co_return;
        m_statusAlerts->reportFailure(parsed.error().message, QStringLiteral("Import failed"));
        m_recordings->setImporting(false);
        m_importTask.reset();
        co_return;
    }
    // Checked before the store is written: an import overtaken by a forget would otherwise put its
    // folder back among the sources.
    if (task.stop_requested() || generation != m_recordings->listGeneration())
        co_return;

    // Added before the reload, which reads its sources from the store.
    m_recordingSourceStore.add(folderPath);
    // The folder was parsed a moment ago; the reload takes that parse instead of reading every meeting and
    // media file of it a second time.
    QHash<QString, QList<MeetingRecording>> alreadyParsed;
    alreadyParsed.insert(sourcePath(folderPath), *parsed);
    // The reload covers all remembered folders, so a new folder with one recording opens it only
    // if the others hold no user recordings. With three already remembered the count is 4 and the
    // list appears.
    co_await loadRememberedRecordingSources(true, task, std::move(alreadyParsed));
    // The reload may have returned early because it was overtaken; then the flag belongs to
    // someone else.
    if (!self || generation != m_recordings->listGeneration())
        co_return;
    m_recordings->setImporting(false);
    m_importTask.reset();
}

// Empties the workspace down to the included sample, if one is installed.
void RecordingWorkspaceViewModel::forgetRecordingSources()
{
    // Claimed first, so that a load or import still waiting cannot bring the forgotten folders
    // back.
    m_recordings->claimList();
    if (m_importTask)
        m_importTask->request_stop();
    m_importTask.reset();
    // Cleared here because the stopped import finds a newer generation and leaves the flag alone.
    m_recordings->setImporting(false);

    m_recordingSourceStore.removeAll();
    m_watching->forgetFolders();
    m_recordings->setRecordingSources({});
    m_existingTranscriptIntake->cancel();

    leaveShownTranscript();
    m_recordings->setRecording(std::nullopt);
    QList<MeetingRecording> choices;
    if (std::optional<MeetingRecording> sample = m_sampleArchiveProvider.installedRecording())
        choices.append(std::move(*sample));
    m_recordings->setRecordingChoices(choices);
    m_shownTranscript->setTranscript(std::nullopt);
    closeArchiveScreens();
    // The sidebar stays only if the sample is there to be listed.
    m_isSidebarVisible.set(!choices.isEmpty());
    m_statusAlerts->setStatusText(choices.isEmpty() ? QStringLiteral("No recording loaded")
                                                    : m_recordings->recordingChoicesStatusText());
}

void RecordingWorkspaceViewModel::closeArchiveScreens()
{
    m_archiveScreen.set(ArchiveScreen::none);
}

// ---- Opening a recording ----

void RecordingWorkspaceViewModel::selectRecording(const MeetingRecording &chosen)
{
    // A copy: the caller's reference may point into state that opening replaces.
    const MeetingRecording recording = chosen;
    const QString id = recording.recordingID();
    // Done while the previous recording is still the current one, before anything below replaces
    // it.
    m_transcriptSession->finishTypedTextSaving();
    m_playbackController->unload();
    m_existingTranscriptIntake->cancel();
    m_review->setSelectedReviewSourceID(std::nullopt);
    m_recordings->setRecording(recording);
    m_selectedSourceArtifactID.set(std::nullopt);
    m_shownTranscript->clearTranscriptBlockSelection();
    closeArchiveScreens();

    if (m_recordings->isIncludedSample(recording)) {
        // Three outcomes: an error means the transcript could not be read, an empty optional that
        // there is none, and a value is the transcript.
        const Result<std::optional<TranscriptDocument>> sample = m_store.loadSample();
        if (!sample) {
            showUnreadableTranscript(recording, true, sample.error());
            return;
        }
        m_shownTranscript->setTranscript(*sample);
        // The sample's status lives in memory only: it never gets an entry in the recording index here.
        const bool found = sample->has_value();
        m_recordings->showUnstoredStatus(id, found ? RecordingStatus::transcriptSaved : RecordingStatus::needsAttention,
                                         std::nullopt);
        m_statusAlerts->setStatusText(found ? QStringLiteral("Included sample loaded")
                                            : QStringLiteral("Included sample transcript is missing"));
        m_review->prepareReviewPlayback();
        return;
    }

    const Result<std::optional<TranscriptDocument>> loaded = m_store.load(recording);
    if (!loaded) {
        showUnreadableTranscript(recording, false, loaded.error());
        return;
    }
    // Shown before the branches: an empty result clears the previous recording's transcript, and
    // refreshSourceArtifacts works on the shown one.
    m_shownTranscript->setTranscript(*loaded);
    if (!*loaded) {
        m_recordings->saveStatus(m_recordings->defaultStatus(recording), recording, std::nullopt);
        const qsizetype files = recording.assets.size();
        // One file reads "1 recording file indexed", three read "3 recording files indexed", and
        // none takes the plural too.
        m_statusAlerts->setStatusText(
            QStringLiteral("%1 recording file%2 indexed").arg(files).arg(files == 1 ? QString() : QStringLiteral("s")));
        // Existing transcripts are looked for only when the recording has no saved one.
        m_existingTranscriptIntake->discoverCandidates(recording);
        return;
    }

    m_existingTranscriptIntake->clearCandidates();
    refreshSourceArtifacts(recording);
    m_recordings->saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
    // Still valid after the refresh above, which changes a copy and not the loaded result.
    const std::optional<TranscriptImportProvenance> &provenance = (*loaded)->importProvenance;
    if (!provenance)
        m_statusAlerts->setStatusText(QStringLiteral("Saved transcript loaded"));
    else if (provenance->hasMediaTimestamps)
        m_statusAlerts->setStatusText(QStringLiteral("Imported transcript loaded with timestamps"));
    else
        m_statusAlerts->setStatusText(QStringLiteral("Imported transcript loaded · timestamp seeking unavailable"));
    m_review->prepareReviewPlayback();
}

// Clears the transcript so that the previous recording's text does not stand under this one, and
// keeps the error as the status detail. A sample's status is only shown, while any other
// recording's is saved.
void RecordingWorkspaceViewModel::showUnreadableTranscript(const MeetingRecording &recording, bool isSample,
                                                          const Error &error)
{
    m_shownTranscript->setTranscript(std::nullopt);
    m_statusAlerts->setErrorMessage(error.message);
    if (isSample) {
        m_recordings->showUnstoredStatus(recording.recordingID(), RecordingStatus::needsAttention, error.message);
    } else {
        m_recordings->saveStatus(RecordingStatus::needsAttention, recording, error.message);
    }
    m_statusAlerts->setStatusText(QStringLiteral("Saved transcript could not be loaded"));
}

void RecordingWorkspaceViewModel::refreshSourceArtifacts(const MeetingRecording &recording)
{
    if (!m_shownTranscript->transcript())
        return;
    // One time serves both the snapshots and the update time, so the two agree.
    const QDateTime now = m_now();
    TranscriptDocument transcript = *m_shownTranscript->transcript();
    QList<SourceArtifact> refreshed = refreshedSourceArtifacts(
        transcript.sourceArtifacts, m_sourceArtifactParser.snapshotArtifacts(recording, now));
    // Every stored snapshot stays unless it is replaced, so the same snapshots in any order mean nothing
    // changed and nothing was added.
    if (std::ranges::is_permutation(refreshed, transcript.sourceArtifacts))
        return;
    transcript.sourceArtifacts = std::move(refreshed);
    // Reached only when a snapshot differs, so merely opening a recording does not make its
    // transcript look edited.
    transcript.updatedAt = now;
    m_shownTranscript->setTranscript(transcript);
    // The shown transcript keeps the fresh snapshots either way; a failed save is made again at the next
    // opening, which compares the snapshots anew.
    (void)m_store.persistAssociatedTranscript(std::move(transcript), recording);
}

// Only the first candidate is tried; if there is none or its file is gone, the recording's folder
// is opened instead.
void RecordingWorkspaceViewModel::revealInFinder(const MeetingRecording &recording)
{
    const QList<RecordingAsset> candidates = recording.transcriptionCandidates();
    if (!candidates.isEmpty() && pathExists(candidates.first().path)) {
        m_platformPort->revealInFileManager(candidates.first().path);
        return;
    }
    m_platformPort->open(recording.folderPath);
}

void RecordingWorkspaceViewModel::returnToRecordingChoices()
{
    // Asked at the moment of the click: a run that started since the button was drawn holds the list back.
    if (!canReturnToRecordingChoices())
        return;
    closeShownTranscript();
    m_statusAlerts->setStatusText(m_recordings->recordingChoicesStatusText());
}

void RecordingWorkspaceViewModel::openRecordingNotification(const QString &recordingID)
{
    for (const MeetingRecording &recording : m_recordings->recordingChoices()) {
        if (recording.recordingID() == recordingID) {
            selectRecording(recording);
            return;
        }
    }
    // Not listed yet (the window has just opened, or the watch has not reloaded since): the next load that
    // lists it opens it.
    m_pendingNotificationRecordingID = recordingID;
    // The ID is stored before this call because the load starts at once. Passing false leaves an
    // open recording in place if the notified one is still not listed.
    loadRememberedRecordingSourcesInBackground(false);
}

// ---- Watching folders ----

QCoro::Task<> RecordingWorkspaceViewModel::setWatching(bool watching, QString sourceID)
{
    const QPointer self(this);
    const bool stored = co_await m_watching->storeWatching(watching, std::move(sourceID));
    if (!self || !stored)
        co_return;
    // Awaited, because applying the list may set a status text of its own, which would otherwise
    // replace the notice set below.
    co_await loadRememberedRecordingSourcesInBackground(false);
    if (!self)
        co_return;
    m_statusAlerts->setStatusText(m_watching->watchedRecordingNotice().value_or(QString()));
}
