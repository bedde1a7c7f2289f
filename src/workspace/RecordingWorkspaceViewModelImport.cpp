#include "workspace/RecordingWorkspaceViewModel.h"

#include "platform/FileIdentity.h"
#include "workspace/BackgroundWork.h"
#include "workspace/StatusAlertsController.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

// The form in which the source store keeps a folder's path, so an imported folder is found among the sources.
QString sourcePath(const QString &folderPath)
{
    return QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath());
}

} // namespace

// ---- Remembered folders and the recording list ----

QList<MeetingRecording>
RecordingWorkspaceViewModel::rememberedRecordings(const RecordingFolderParser &parser,
                                                  const QList<RecordingSource> &sources,
                                                  const QHash<QString, QList<MeetingRecording>> &alreadyParsed)
{
    QList<MeetingRecording> recordings;
    for (const RecordingSource &source : sources) {
        const auto known = alreadyParsed.constFind(source.path);
        const Result<QList<MeetingRecording>> parsed =
            known != alreadyParsed.constEnd() ? Result<QList<MeetingRecording>>(*known) : parser.recordings(source.path);
        // A folder that cannot be read now (moved, emptied, unmounted) stays remembered and is read again
        // at the next load; saying so at every load would only repeat itself.
        if (!parsed)
            continue;
        for (const MeetingRecording &recording : *parsed) {
            if (!source.isWatching || source.knownRecordingIDs.contains(recording.recordingID()))
                recordings.append(recording);
        }
    }
    return recordings;
}

QCoro::Task<> RecordingWorkspaceViewModel::loadRememberedRecordingSourcesInBackground(bool selectSingleRecording)
{
    // Nothing but the end of the view model cancels a load of its own.
    return loadRememberedRecordingSources(selectSingleRecording, std::stop_token(), {});
}

QCoro::Task<> RecordingWorkspaceViewModel::loadRememberedRecordingSources(
    bool selectSingleRecording, std::stop_token task, QHash<QString, QList<MeetingRecording>> alreadyParsed)
{
    const QPointer self(this);
    // Only imports and forgetting move the generation: two loads with neither between them both apply.
    const quint64 generation = m_importGeneration;
    const QList<RecordingSource> sources = m_recordingSourceStore.sources();
    QFuture<RememberedList> parse =
        readRememberedListInBackground(BackgroundPriority::userInitiated, sources, std::move(alreadyParsed));
    const RememberedList parsed = co_await parse;
    if (!self || task.stop_requested() || generation != m_importGeneration)
        co_return;

    m_recordingSources.set(sources);
    applyRememberedRecordings(parsed.recordings, selectSingleRecording, parsed.statuses);
    restartRecordingWatchIfNeeded();
}

QFuture<RecordingWorkspaceViewModel::RememberedList> RecordingWorkspaceViewModel::readRememberedListInBackground(
    BackgroundPriority priority, QList<RecordingSource> sources, QHash<QString, QList<MeetingRecording>> alreadyParsed) const
{
    // The saved transcripts and the statuses are worked out there too, from the statuses saved so far.
    return runInBackground(priority, [parser = m_parser, store = m_store, sources = std::move(sources),
                                      alreadyParsed = std::move(alreadyParsed), sampleFolder = includedSampleFolder(),
                                      statusSaveCount = m_statusSaveCount] {
        RememberedList list{rememberedRecordings(parser, sources, alreadyParsed), {}};
        list.statuses = prepareStatuses(store, list.recordings, sampleFolder, statusSaveCount);
        return list;
    });
}

void RecordingWorkspaceViewModel::applyRememberedRecordings(const QList<MeetingRecording> &recordings,
                                                            bool selectSingleRecording)
{
    applyRememberedRecordings(recordings, selectSingleRecording, std::nullopt);
}

void RecordingWorkspaceViewModel::applyRememberedRecordings(const QList<MeetingRecording> &recordings,
                                                            bool selectSingleRecording,
                                                            const std::optional<PreparedStatuses> &prepared,
                                                            ListFeedback feedback)
{
    QList<MeetingRecording> combined = recordings;
    if (std::optional<MeetingRecording> sample = m_sampleArchiveProvider.installedRecording())
        combined.append(std::move(*sample));

    // The first of the recordings that share an identifier stays: a parsed one before the sample, one of an
    // earlier folder before the same one reached through a later folder.
    struct Choice {
        MeetingRecording recording;
        QString id;
        bool isSample = false;
    };
    const std::optional<QString> sampleFolder = includedSampleFolder();
    QList<Choice> choices;
    QSet<QString> listedIDs;
    for (const MeetingRecording &recording : std::as_const(combined)) {
        QString id = recording.recordingID();
        if (listedIDs.contains(id))
            continue;
        listedIDs.insert(id);
        choices.append({recording, std::move(id), isIncludedSample(recording, sampleFolder)});
    }
    if (choices.isEmpty())
        return;
    std::ranges::stable_sort(choices, [](const Choice &first, const Choice &second) {
        if (first.isSample != second.isSample)
            return first.isSample;
        return first.recording.importedAt > second.recording.importedAt;
    });

    QList<MeetingRecording> sorted;
    QList<MeetingRecording> userRecordings;
    for (const Choice &choice : std::as_const(choices)) {
        sorted.append(choice.recording);
        if (!choice.isSample)
            userRecordings.append(choice.recording);
    }
    const auto listed = [&](const QString &id) -> std::optional<MeetingRecording> {
        const auto found = std::ranges::find(choices, id, &Choice::id);
        return found != choices.end() ? std::optional(found->recording) : std::nullopt;
    };

    if (!prepared) {
        refreshStatuses(sorted);
    } else if (prepared->statusSaveCount != m_statusSaveCount) {
        // A status saved since the reload read the index is newer than what the reload read.
        refreshStatuses(sorted, prepared->savedTranscriptIDs);
    } else {
        QList<ResolvedStatus> resolved = prepared->resolved;
        for (const Choice &choice : std::as_const(choices)) {
            if (choice.isSample)
                resolved.append(resolveStatuses({choice.recording}, {}, RecordingIndex(), sampleFolder));
        }
        applyResolvedStatuses(resolved);
    }
    if (feedback == ListFeedback::shown)
        m_isSidebarVisible.set(true);

    if (m_pendingNotificationRecordingID) {
        if (const std::optional<MeetingRecording> notified = listed(*m_pendingNotificationRecordingID)) {
            m_pendingNotificationRecordingID.reset();
            setRecordingChoices(sorted);
            selectRecording(*notified);
            return;
        }
    }

    if (!selectSingleRecording) {
        if (m_recording.get()) {
            if (const std::optional<MeetingRecording> refreshed = listed(m_recording.get()->recordingID())) {
                setRecordingChoices(sorted);
                m_recording.set(*refreshed);
                return;
            }
        }
        if (isInTranscriptArchive()) {
            setRecordingChoices(sorted);
            return;
        }
    }

    leaveShownTranscript();
    m_transcript.set(std::nullopt);
    if (selectSingleRecording && userRecordings.size() == 1) {
        // The one recording opens in place of a list of one.
        setRecordingChoices(sorted.size() == 1 ? QList<MeetingRecording>() : sorted);
        selectRecording(userRecordings.first());
        return;
    }
    m_recording.set(std::nullopt);
    setRecordingChoices(sorted);
    if (feedback == ListFeedback::shown)
        m_statusAlerts->setStatusText(recordingChoicesStatusText());
}

void RecordingWorkspaceViewModel::setRecordingChoices(const QList<MeetingRecording> &choices)
{
    if (choices == m_recordingChoices.get())
        return;
    const std::optional<QString> sampleFolder = includedSampleFolder();
    QList<ListedRecordingKey> keys;
    keys.reserve(choices.size());
    for (const MeetingRecording &choice : choices)
        keys.append({choice.recordingID(), isIncludedSample(choice, sampleFolder)});
    m_recordingChoiceKeys = std::move(keys);
    m_recordingChoices.set(choices);
}

// ---- Importing a folder ----

void RecordingWorkspaceViewModel::openRecordingFolderImporter()
{
    const QString meetingTool = QDir::home().filePath(QStringLiteral("Documents/Zoom"));
    const std::optional<QString> folder = m_platformPort->chooseFolder({
        .title = QStringLiteral("Import Recording Folder"),
        .message = QStringLiteral("Choose a local meeting recording folder."),
        .acceptLabel = QStringLiteral("Import"),
        .startFolder = QFileInfo::exists(meetingTool) ? meetingTool : QDir::homePath(),
    });
    if (folder)
        importFolderInBackground(*folder);
}

void RecordingWorkspaceViewModel::importFolderInBackground(const QString &folderPath)
{
    m_isImporting.set(true);
    m_statusAlerts->setErrorMessage(std::nullopt);
    closeArchiveScreens();
    const quint64 generation = ++m_importGeneration;
    if (m_importTask)
        m_importTask->request_stop();
    m_importTask = std::stop_source();
    importFolder(folderPath, generation, m_importTask->get_token());
}

QCoro::Task<> RecordingWorkspaceViewModel::importFolder(QString folderPath, quint64 generation, std::stop_token task)
{
    const QPointer self(this);
    auto validation = runInBackground(BackgroundPriority::userInitiated,
                                      [parser = m_parser, folderPath] { return parser.recordings(folderPath); });
    const Result<QList<MeetingRecording>> parsed = co_await validation;
    if (!self)
        co_return;
    // A newer import or a forget owns the flag and the task from the moment it started.
    if (!parsed) {
        if (generation != m_importGeneration)
            co_return;
        m_statusAlerts->reportFailure(parsed.error().message, QStringLiteral("Import failed"));
        m_isImporting.set(false);
        m_importTask.reset();
        co_return;
    }
    if (task.stop_requested() || generation != m_importGeneration)
        co_return;

    m_recordingSourceStore.add(folderPath);
    // The folder was parsed a moment ago; the reload takes that parse instead of reading every meeting and
    // media file of it a second time.
    QHash<QString, QList<MeetingRecording>> alreadyParsed;
    alreadyParsed.insert(sourcePath(folderPath), *parsed);
    co_await loadRememberedRecordingSources(true, task, std::move(alreadyParsed));
    if (!self || generation != m_importGeneration)
        co_return;
    m_isImporting.set(false);
    m_importTask.reset();
}

void RecordingWorkspaceViewModel::forgetRecordingSources()
{
    ++m_importGeneration;
    if (m_importTask)
        m_importTask->request_stop();
    m_importTask.reset();
    m_isImporting.set(false);

    m_recordingSourceStore.removeAll();
    if (m_recordingWatchTask)
        m_recordingWatchTask->request_stop();
    m_recordingWatchTask.reset();
    m_recordingWatchTimer.stop();
    m_recordingWatchFingerprints.clear();
    m_recordingWatchConfigurationGenerations.clear();
    m_recordingSources.set({});
    cancelExistingTranscriptIntake();

    leaveShownTranscript();
    m_recording.set(std::nullopt);
    QList<MeetingRecording> choices;
    if (std::optional<MeetingRecording> sample = m_sampleArchiveProvider.installedRecording())
        choices.append(std::move(*sample));
    setRecordingChoices(choices);
    m_transcript.set(std::nullopt);
    closeArchiveScreens();
    m_isSidebarVisible.set(!choices.isEmpty());
    m_statusAlerts->setStatusText(choices.isEmpty() ? QStringLiteral("No recording loaded")
                                                    : recordingChoicesStatusText());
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
    finishTypedTextSaving();
    m_playbackController->unload();
    cancelExistingTranscriptIntake();
    m_selectedReviewSourceID.set(std::nullopt);
    m_recording.set(recording);
    m_selectedSourceArtifactID.set(std::nullopt);
    m_selectedTranscriptBlockIDs.set({});
    closeArchiveScreens();

    if (isIncludedSample(recording)) {
        const Result<std::optional<TranscriptDocument>> sample = m_store.loadSample();
        if (!sample) {
            showUnreadableTranscript(recording, true, sample.error());
            return;
        }
        m_transcript.set(*sample);
        // The sample's status lives in memory only: it never gets an entry in the recording index here.
        const bool found = sample->has_value();
        m_recordingStatuses.update([&](auto &statuses) {
            statuses.insert(id, found ? RecordingStatus::transcriptSaved : RecordingStatus::needsAttention);
        });
        m_recordingStatusDetails.update([&](auto &details) { details.remove(id); });
        m_statusAlerts->setStatusText(found ? QStringLiteral("Included sample loaded")
                                            : QStringLiteral("Included sample transcript is missing"));
        prepareReviewPlayback();
        return;
    }

    const Result<std::optional<TranscriptDocument>> loaded = m_store.load(recording);
    if (!loaded) {
        showUnreadableTranscript(recording, false, loaded.error());
        return;
    }
    m_transcript.set(*loaded);
    if (!*loaded) {
        saveStatus(defaultStatus(recording), recording, std::nullopt);
        const qsizetype files = recording.assets.size();
        m_statusAlerts->setStatusText(
            QStringLiteral("%1 recording file%2 indexed").arg(files).arg(files == 1 ? QString() : QStringLiteral("s")));
        discoverExistingTranscriptCandidates(recording);
        return;
    }

    m_existingTranscriptCandidates.set({});
    refreshSourceArtifacts(recording);
    saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
    const std::optional<TranscriptImportProvenance> &provenance = (*loaded)->importProvenance;
    if (!provenance)
        m_statusAlerts->setStatusText(QStringLiteral("Saved transcript loaded"));
    else if (provenance->hasMediaTimestamps)
        m_statusAlerts->setStatusText(QStringLiteral("Imported transcript loaded with timestamps"));
    else
        m_statusAlerts->setStatusText(QStringLiteral("Imported transcript loaded · timestamp seeking unavailable"));
    prepareReviewPlayback();
}

void RecordingWorkspaceViewModel::showUnreadableTranscript(const MeetingRecording &recording, bool isSample,
                                                          const Error &error)
{
    m_transcript.set(std::nullopt);
    m_statusAlerts->setErrorMessage(error.message);
    if (isSample) {
        const QString id = recording.recordingID();
        m_recordingStatuses.update([&](auto &statuses) { statuses.insert(id, RecordingStatus::needsAttention); });
        m_recordingStatusDetails.update([&](auto &details) { details.insert(id, error.message); });
    } else {
        saveStatus(RecordingStatus::needsAttention, recording, error.message);
    }
    m_statusAlerts->setStatusText(QStringLiteral("Saved transcript could not be loaded"));
}

void RecordingWorkspaceViewModel::refreshSourceArtifacts(const MeetingRecording &recording)
{
    if (!m_transcript.get())
        return;
    const QDateTime now = m_now();
    TranscriptDocument transcript = *m_transcript.get();
    QList<SourceArtifact> refreshed = refreshedSourceArtifacts(
        transcript.sourceArtifacts, m_sourceArtifactParser.snapshotArtifacts(recording, now));
    // Every stored snapshot stays unless it is replaced, so the same snapshots in any order mean nothing
    // changed and nothing was added.
    if (std::ranges::is_permutation(refreshed, transcript.sourceArtifacts))
        return;
    transcript.sourceArtifacts = std::move(refreshed);
    transcript.updatedAt = now;
    m_transcript.set(transcript);
    // The shown transcript keeps the fresh snapshots either way; a failed save is made again at the next
    // opening, which compares the snapshots anew.
    (void)m_store.persistAssociatedTranscript(std::move(transcript), recording);
}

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
    m_statusAlerts->setStatusText(recordingChoicesStatusText());
}
