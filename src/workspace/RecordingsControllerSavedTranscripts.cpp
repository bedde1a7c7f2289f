/*
 * Keeps the table of saved transcript files, by recording identifier, that the views read instead
 * of the archive. A refresh copies the list, its keys and the open recording, looks the files up
 * on a worker and replaces the whole table back in the controller's context. Requests made while a
 * lookup runs are folded into one further lookup, and the store's generation tells whether a new
 * one is needed at all.
 */
#include "workspace/RecordingsController.h"

#include "services/TranscriptFileStore.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptStore.h"
#include "workspace/BackgroundWork.h"
#include "workspace/ListedRecordings.h"
#include "workspace/StatusReporting.h"

namespace {

// The saved transcript files of the recordings, by identifier; the sample's from its own file.
QHash<QString, QString> savedTranscriptFilesOf(const TranscriptStore &store, const QList<MeetingRecording> &recordings,
                                               const QList<ListedRecordingKey> &keys)
{
    QList<TranscriptFileStore::SavedTranscriptQuery> queries;
    queries.reserve(recordings.size());
    for (qsizetype index = 0; index < recordings.size(); ++index) {
        // The queries hold pointers into both lists, so neither list may change before the store
        // has answered.
        if (!keys.at(index).isIncludedSample)
            queries.append({&recordings.at(index), &keys.at(index).recordingID});
    }
    const QList<Result<std::optional<QString>>> answers = store.transcripts().savedTranscriptURLs(queries);
    QHash<QString, QString> files;
    files.reserve(answers.size());
    // There is one answer for each recording other than the sample. For sample, A, B the sample
    // leaves the iterator alone, A takes answer 0 and B answer 1.
    auto answer = answers.cbegin();
    for (qsizetype index = 0; index < recordings.size(); ++index) {
        // A lookup that fails counts as no transcript.
        const Result<std::optional<QString>> found =
            keys.at(index).isIncludedSample ? store.transcripts().savedSampleTranscriptURL() : *answer++;
        if (found && *found)
            files.insert(keys.at(index).recordingID, **found);
    }
    return files;
}

} // namespace

std::optional<QString> RecordingsController::savedTranscriptFile(const QString &recordingID) const
{
    const auto found = m_savedTranscriptFiles.get().constFind(recordingID);
    return found != m_savedTranscriptFiles.get().constEnd() ? std::optional(*found) : std::nullopt;
}

void RecordingsController::refreshSavedTranscriptFilesIfStoreChanged()
{
    if (m_savedFilesLookedUpAt != m_store->search().storedTranscriptsGeneration())
        refreshSavedTranscriptFiles();
}

void RecordingsController::refreshSavedTranscriptFiles()
{
    if (m_isLookingUpSavedFiles) {
        m_owesSavedFilesLookup = true;
        return;
    }
    m_isLookingUpSavedFiles = true;
    m_owesSavedFilesLookup = false;
    // Noted before the worker starts: a file that arrives during the lookup moves the generation
    // on, so the next check looks again.
    m_savedFilesLookedUpAt = m_store->search().storedTranscriptsGeneration();
    QList<MeetingRecording> recordings = m_recordingChoices.get();
    QList<ListedRecordingKey> keys = m_recordingChoiceKeys;
    if (const std::optional<MeetingRecording> &open = m_recording.get()) {
        // An open recording that is also listed is looked up twice, but ends as one entry because
        // the table is keyed by identifier.
        recordings.append(*open);
        keys.append({open->recordingID(), isIncludedSample(*open)});
    }
    const TranscriptStore store = *m_store;
    QFuture<Result<QHash<QString, QString>>> lookup =
        runInBackground(BackgroundPriority::userInitiated, [store, recordings = std::move(recordings), keys = std::move(keys)] {
            return savedTranscriptFilesOf(store, recordings, keys);
        });
    thenInContext(std::move(lookup), this, [this](Result<QHash<QString, QString>> files) {
            m_isLookingUpSavedFiles = false;
            // The files known before stay listed.
            if (!files)
                m_statusAlerts.addErrorMessage(files.error().message);
            else
                m_savedTranscriptFiles.set(std::move(*files));
            // The running flag is already cleared here; otherwise this call would only mark
            // another lookup as owed and return.
            if (m_owesSavedFilesLookup)
                refreshSavedTranscriptFiles();
        });
}
