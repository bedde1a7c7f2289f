/*
 * Decides each recording's status from its transcript file, its index entry and its transcription
 * source, shows it, and stores it in the recording index. A single change is shown at once and
 * written behind it; a whole list is resolved and stored on the serial index worker. Workers get
 * copies of the store and of the shown tables, never the controller's members. Their results
 * replace the shown tables whole if those are still the same ones, and otherwise are merged
 * recording by recording, leaving out those changed or being transcribed meanwhile.
 */
#include "workspace/RecordingsController.h"

#include "services/RecordingIndexStore.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingStatusResolution.h"
#include "workspace/SerialBackgroundWork.h"
#include "workspace/StatusReporting.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {
// This text is stored with the entry and read back from it by statusDetail, so entries written
// before a change of wording go on showing the old one.
const QString interruptedDetail = QStringLiteral("The previous transcription was interrupted.");
const QString unreadableStatusDetail = QStringLiteral("Quorvane could not read the saved recording status.");

// The status of a recording other than a readable sample that has no stored status.
RecordingStatus unrecordedStatus(const MeetingRecording &recording, bool hasSavedTranscript)
{
    // Without anything to transcribe the recording needs attention here, even if
    // hasSavedTranscript is true.
    if (recording.firstTranscriptionCandidate() == nullptr)
        return RecordingStatus::needsAttention;
    return hasSavedTranscript ? RecordingStatus::transcriptSaved : RecordingStatus::notTranscribed;
}

// The recording's entry, under its current identifier and in the current form, already holds the status and
// detail shown: writing them again would change nothing but the entry's time.
bool holdsShownStatus(const RecordingIndexStore::IndexEntryLookup &found, const MeetingRecording &recording,
                      RecordingStatus status, const std::optional<QString> &detail)
{
    if (!found)
        return false;
    const RecordingIndexEntry &entry = found->second;
    // An entry found under another identifier, or in another schema version, fails this test even
    // when its status matches, so it gets written again in the current form.
    return found->first == recording.recordingID() && entry.schemaVersion == RecordingIndexEntry::currentSchemaVersion
        && entry.folderPath == recording.folderPath && entry.folderName == recording.folderName
        && entry.status == status && entry.statusDetail == detail;
}

// A transcript file outranks whatever the index says, so a stored needsAttention becomes
// transcriptSaved once a file is there. Without a file the stored status stands, except
// inProgress.
RecordingStatus resolvedStatus(const MeetingRecording &recording, std::optional<RecordingStatus> storedStatus,
                               bool hasSavedTranscript)
{
    if (hasSavedTranscript)
        return RecordingStatus::transcriptSaved;
    if (!storedStatus)
        return unrecordedStatus(recording, false);
    // A stored inProgress is taken for a run that was cut short. A run that is really going on is
    // kept out later, by the set of recordings being transcribed, when statuses are stored and
    // applied.
    if (*storedStatus == RecordingStatus::inProgress)
        return RecordingStatus::needsAttention;
    return *storedStatus;
}

std::optional<QString> statusDetail(const MeetingRecording &recording,
                                    const std::optional<RecordingIndexEntry> &storedEntry,
                                    RecordingStatus resolvedStatus)
{
    // Only needsAttention carries a detail, so the old reason is dropped as soon as the recording
    // resolves to something else.
    if (resolvedStatus != RecordingStatus::needsAttention)
        return std::nullopt;
    // Tested before the stored detail, since that one belongs to the run and does not say that it
    // was interrupted.
    if (storedEntry && storedEntry->status == RecordingStatus::inProgress)
        return interruptedDetail;
    if (storedEntry && storedEntry->statusDetail && !storedEntry->statusDetail->isEmpty())
        return storedEntry->statusDetail;
    // No reason was stored, so one is derived: a recording that has a source must have failed in
    // transcription, one without a source could not start.
    if (recording.firstTranscriptionCandidate() != nullptr)
        return QStringLiteral("Transcription failed.");
    return QStringLiteral("No usable transcription source found.");
}

} // namespace

void RecordingsController::saveStatus(RecordingStatus status, const MeetingRecording &recording,
                                      const std::optional<QString> &detail)
{
    const QString id = recording.recordingID();
    // Raised before anything else, so that statuses prepared under the earlier count are worked
    // out again instead of being shown over this one.
    ++m_statusSaveCount;
    showUnstoredStatus(id, status, detail);
    // The status shown is what counts; a failed write leaves it shown and is tried again at the next change.
    QFuture<Result<std::optional<RecordingIndexEntry>>> writing =
        m_indexWrites->run([store = *m_store, recording, status, detail] {
            (void)store.recordingIndex().upsertRecordingIndexEntry(recording, status, detail);
            // Read back whatever the write returned, so the entry table gets what the index holds
            // rather than what was asked for.
            return store.recordingIndex().recordingIndexEntry(recording);
        });
    thenInContext(std::move(writing), this, [this, id](const Result<std::optional<RecordingIndexEntry>> &stored) {
        // Only work that threw is reported. Other failures still show below, as the entry is then
        // taken out of the table.
        if (!stored && isThrownFailure(stored.error()))
            m_statusAlerts.addErrorMessage(stored.error().message);
        // Without an entry isStoredAs answers false, so a status that could not be confirmed in
        // the index does not pass for stored.
        m_recordingIndexEntries.update([&](auto &entries) {
            if (stored && *stored)
                entries.insert(id, **stored);
            else
                entries.remove(id);
        });
    });
}

bool RecordingsController::isStoredAs(const MeetingRecording &recording, RecordingStatus status) const
{
    const QString id = recording.recordingID();
    const auto shown = m_recordingStatuses.get().constFind(id);
    const auto entry = m_recordingIndexEntries.get().constFind(id);
    // The table files an entry under the recording's current identifier whatever identifier the
    // entry itself carries, so the two are compared here.
    return shown != m_recordingStatuses.get().cend() && *shown == status && !m_recordingStatusDetails.get().contains(id)
        && entry != m_recordingIndexEntries.get().cend() && entry->recordingID == id && entry->status == status
        && !entry->statusDetail;
}

void RecordingsController::showUnstoredStatus(const QString &recordingID, RecordingStatus status,
                                              const std::optional<QString> &detail)
{
    m_recordingStatuses.update([&](auto &statuses) { statuses.insert(recordingID, status); });
    // No detail removes the old one; a recording that goes from needsAttention to inProgress would
    // otherwise keep the reason of its last failure.
    m_recordingStatusDetails.update([&](auto &details) {
        if (detail)
            details.insert(recordingID, *detail);
        else
            details.remove(recordingID);
    });
}

// The mark is membership in a set, not a count: after two calls with true, a single call with
// false clears it.
void RecordingsController::setBeingTranscribed(const QString &recordingID, bool transcribing)
{
    if (transcribing)
        m_recordingsBeingTranscribed.insert(recordingID);
    else
        m_recordingsBeingTranscribed.remove(recordingID);
}

// Gives the identifiers of those recordings that have a file. It uses only the store and its
// arguments, so workers can call it, and it asks for the whole list in one call.
QSet<QString> recordingsWithSavedTranscripts(const TranscriptStore &store, const QList<MeetingRecording> &recordings)
{
    // A lookup that fails counts as no transcript.
    const QStringList recordingIDs = recordingIDsOf(recordings);
    const QList<Result<std::optional<QString>>> saved =
        store.transcripts().savedTranscriptURLs(recordings, recordingIDs);
    QSet<QString> ids;
    for (qsizetype index = 0; index < recordings.size(); ++index) {
        // Answers are matched to recordings by position; the first test is whether the lookup
        // worked, the second whether it found a file.
        if (saved.at(index) && saved.at(index)->has_value())
            ids.insert(recordingIDs.at(index));
    }
    return ids;
}

void RecordingsController::refreshStatuses(const QList<MeetingRecording> &recordings)
{
    resolveStatusesInOrder(recordings, std::nullopt);
}

void RecordingsController::refreshStatuses(const QList<MeetingRecording> &recordings,
                                           const PreparedRecordingStatuses &prepared)
{
    // A status saved since the reload read the index is newer than what the reload read.
    if (prepared.statusSaveCount != m_statusSaveCount) {
        // Only the index is read again; the transcript files the reload already found are used as
        // they are.
        resolveStatusesInOrder(recordings, prepared.savedTranscriptIDs);
        return;
    }
    // Asked before applying, which replaces the shown tables.
    QList<ResolvedRecordingStatus> resolved = showsStill(prepared.shown) ? prepared.differing : prepared.resolved;
    // The short list of differences is enough only while the tables it was compared with are still
    // shown. Once they are replaced, the full list is used, since a status that matched the old
    // tables may differ from the new ones.
    if (!showStatusTablesMadeFrom(prepared.shown, prepared.applied, resolved))
        applyResolvedStatuses(resolved);
    // Stored only now that the list is applied: a reload dropped on the way stores nothing.
    const auto unstored = [beingTranscribed = m_recordingsBeingTranscribed](const ResolvedRecordingStatus &status) {
        // Works on a copy of the set, because the same lambda also runs on the worker, where the
        // member must not be read.
        return status.needsWrite && !beingTranscribed.contains(status.recordingID);
    };
    // With nothing to store no worker starts, and so no statusesStored signal follows from this
    // call.
    if (std::ranges::none_of(std::as_const(resolved), unstored))
        return;
    // The list goes to the worker whole and is sifted there: picking out a first list's thousands of recordings
    // copies each of them, too long for the window's thread.
    storeResolvedStatusesInBackground([resolved = std::move(resolved), unstored](const TranscriptStore &) mutable {
        resolved.removeIf([&](const ResolvedRecordingStatus &status) { return !unstored(status); });
        return std::move(resolved);
    });
}

void RecordingsController::resolveStatusesInOrder(QList<MeetingRecording> recordings,
                                                   std::optional<QSet<QString>> savedTranscriptIDs)
{
    // Read on the worker behind the writes asked for before: read now, the index could still lack a status
    // saved a moment ago, which the list would then show and store over.
    storeResolvedStatusesInBackground([recordings = std::move(recordings), savedTranscriptIDs = std::move(savedTranscriptIDs),
                                       sampleFolder = includedSampleFolder()](const TranscriptStore &store) {
        // The transcript lookup and the index load both happen inside this call on the worker.
        // includedSampleFolder was asked beforehand because it belongs to the controller and may
        // fill its cached member.
        return resolveRecordingStatuses(recordings,
                                        savedTranscriptIDs ? *savedTranscriptIDs
                                                           : recordingsWithSavedTranscripts(store, recordings),
                                        store.recordingIndex().loadRecordingIndex(), sampleFolder);
    });
}

// `resolve` is taken by value so that it lives in the coroutine's own frame, not in the caller's,
// which may be gone by the time the coroutine resumes.
QCoro::Task<> RecordingsController::storeResolvedStatusesInBackground(StatusResolution resolve)
{
    // The controller can be destroyed while the worker runs, so this pointer is checked after the
    // wait before any member is used.
    const QPointer self(this);
    // What was shown when the write began: a recording that shows otherwise once it is done was saved or
    // reloaded since, and what the write read is older than that.
    const ShownRecordingStatuses before{m_recordingStatuses.get(), m_recordingStatusDetails.get(),
                                        m_recordingIndexEntries.get()};
    // Raised before the wait, so isStoringStatuses is already true when the caller gets control
    // back.
    ++m_statusWritesRunning;
    // The worker also puts what it stored into copies of the tables shown when it began, which the window takes
    // whole while it still shows those.
    QFuture<Result<StoredStatuses>> storing = m_indexWrites->run(
        [store = *m_store, resolve = std::move(resolve), before, beingTranscribed = m_recordingsBeingTranscribed] {
            // The order matters: storing fills in the entries as written, or turns statuses into
            // needsAttention when the write fails, and the tables must be made from that outcome.
            QList<ResolvedRecordingStatus> resolved = resolve(store);
            storeResolvedRecordingStatuses(store, resolved, beingTranscribed);
            MadeStatusTables applied = MadeStatusTables::from(before, resolved);
            return StoredStatuses{std::move(resolved), std::move(applied)};
        });
    Result<StoredStatuses> stored = co_await takeResult(storing);
    if (!self)
        co_return;
    // Those shown stay shown; whoever waits for the statuses to be stored goes on.
    if (!stored) {
        m_statusAlerts.addErrorMessage(stored.error().message);
        // Both ways out lower the count, and only the last write signals. With two running, the
        // first to finish brings it from 2 to 1 and stays silent.
        if (--m_statusWritesRunning == 0)
            emit statusesStored();
        co_return;
    }

    if (!showStatusTablesMadeFrom(before, stored->applied, stored->statuses)) {
        const auto unchangedSince = [](const auto &was, const auto &now, const QString &id) {
            const auto found = was.constFind(id);
            const auto is = now.constFind(id);
            // A recording is unchanged if it was missing and still is, or if it is there with an
            // equal value. One that appeared or vanished meanwhile counts as changed.
            return found == was.constEnd() ? is == now.constEnd() : is != now.constEnd() && *is == *found;
        };
        // All three tables must agree, since a save may change the detail or the entry while the
        // status stays the same.
        applyResolvedStatuses(stored->statuses, [&](const ResolvedRecordingStatus &status) {
            return unchangedSince(before.statuses, m_recordingStatuses.get(), status.recordingID)
                && unchangedSince(before.details, m_recordingStatusDetails.get(), status.recordingID)
                && unchangedSince(before.entries, m_recordingIndexEntries.get(), status.recordingID);
        });
    }
    releaseInBackground(std::move(*stored));
    // Signalled after the tables are shown, so whoever waits for it finds the stored statuses in
    // place.
    if (--m_statusWritesRunning == 0)
        emit statusesStored();
}

// The reload's share of the work, done without the controller so it can run on a worker. `shown`
// and `statusSaveCount` are what the window had when the reload took them; refreshStatuses
// compares both with the present before using the result.
PreparedRecordingStatuses prepareRecordingStatuses(const TranscriptStore &store,
                                                   const QList<MeetingRecording> &recordings,
                                                   const std::optional<QString> &sampleFolder, quint64 statusSaveCount,
                                                   ShownRecordingStatuses shown)
{
    PreparedRecordingStatuses prepared{recordingsWithSavedTranscripts(store, recordings), {}, statusSaveCount,
                                       std::move(shown), {}, {}};
    prepared.resolved = resolveRecordingStatuses(recordings, prepared.savedTranscriptIDs,
                                                 store.recordingIndex().loadRecordingIndex(), sampleFolder);
    const ShownRecordingStatuses &before = prepared.shown;
    for (const ResolvedRecordingStatus &status : std::as_const(prepared.resolved)) {
        const QString &id = status.recordingID;
        const auto shownStatus = before.statuses.constFind(id);
        const auto shownDetail = before.details.constFind(id);
        const auto shownEntry = before.entries.constFind(id);
        const bool sameStatus = shownStatus != before.statuses.constEnd() && *shownStatus == status.status;
        // A status without detail matches only if none is shown; a leftover detail is a
        // difference, because it has to be removed.
        const bool sameDetail = status.detail ? shownDetail != before.details.constEnd() && *shownDetail == *status.detail
                                              : shownDetail == before.details.constEnd();
        // A status without an entry counts as equal whatever is shown, because apply leaves the
        // shown entry alone in that case.
        const bool sameEntry =
            !status.entry || (shownEntry != before.entries.constEnd() && *shownEntry == *status.entry);
        // A status that needs writing is kept even if it looks the same on screen, as
        // refreshStatuses picks what it stores from this list.
        if (status.needsWrite || !sameStatus || !sameDetail || !sameEntry)
            prepared.differing.append(status);
    }
    // The statuses left out would change nothing in these tables, so the shorter list gives the
    // same result as the full one.
    prepared.applied = MadeStatusTables::from(prepared.shown, prepared.differing);
    return prepared;
}

bool RecordingsController::showStatusTablesMadeFrom(const ShownRecordingStatuses &madeFrom,
                                                    const MadeStatusTables &made,
                                                    const QList<ResolvedRecordingStatus> &statuses)
{
    // Tables are swapped whole and cannot leave out one recording, so a single one being
    // transcribed sends the caller to the merge in applyResolvedStatuses.
    const bool anyBeingTranscribed = !m_recordingsBeingTranscribed.isEmpty()
        && std::ranges::any_of(statuses, [this](const ResolvedRecordingStatus &status) {
               return m_recordingsBeingTranscribed.contains(status.recordingID);
           });
    if (anyBeingTranscribed || !showsStill(madeFrom))
        return false;
    showStatusTables(made);
    return true;
}

bool RecordingsController::showsStill(const ShownRecordingStatuses &shown) const
{
    // Compares whether the tables share the same data, not their contents, so the cost does not
    // grow with the list. The copy in `shown` holds on to that data, so a change to the member has
    // to detach from it. Equal tables built separately count as different, which only leads to the
    // slower merge.
    return m_recordingStatuses.get().isSharedWith(shown.statuses)
        && m_recordingStatusDetails.get().isSharedWith(shown.details)
        && m_recordingIndexEntries.get().isSharedWith(shown.entries);
}

// Works out one status per identifier and writes nothing; needsWrite marks those the index has yet
// to take. It depends on its arguments alone, so the same call serves a reload and the index
// worker.
QList<ResolvedRecordingStatus> resolveRecordingStatuses(const QList<MeetingRecording> &recordings,
                                                        const QSet<QString> &savedTranscriptIDs,
                                                        const Result<RecordingIndex> &index,
                                                        const std::optional<QString> &sampleFolder)
{
    // The index is read once and written once for the whole list: a list of hundreds of recordings would
    // otherwise rewrite the file once per recording. Entries that already hold what is shown are left alone, so
    // the reload after every pass of the watch loop rewrites nothing while nothing changes.
    QList<ResolvedRecordingStatus> resolved;
    resolved.reserve(recordings.size());
    QSet<QString> seen;
    for (const MeetingRecording &recording : recordings) {
        ResolvedRecordingStatus status;
        status.recording = recording;
        status.recordingID = recording.recordingID();
        // The first recording with an identifier wins. The result can therefore be shorter than
        // `recordings`, and positions in the two lists must not be matched.
        if (seen.contains(status.recordingID))
            continue;
        seen.insert(status.recordingID);
        if (RecordingsController::isIncludedSample(recording, sampleFolder)) {
            status.status = RecordingStatus::transcriptSaved;
        } else if (!index) {
            // With an index that cannot be read this applies to each recording but the sample,
            // even one with a transcript file, because its stored state is unknown.
            status.status = RecordingStatus::needsAttention;
            status.detail = unreadableStatusDetail;
        } else {
            const RecordingIndexStore::IndexEntryLookup found =
                RecordingIndexStore::existingIndexEntry(*index, recording);
            if (found)
                status.entry = found->second;
            // The status comes first, as the detail and the write test below both depend on it.
            status.status = resolvedStatus(recording, status.entry ? std::optional(status.entry->status) : std::nullopt,
                                           savedTranscriptIDs.contains(status.recordingID));
            status.detail = statusDetail(recording, status.entry, status.status);
            // Take a stored inProgress without a file: it resolves to needsAttention with the
            // interrupted detail, which the entry lacks, so it is written. The next reload reads
            // needsAttention and that same detail back, finds them equal, and writes nothing.
            status.needsWrite = !holdsShownStatus(found, recording, status.status, status.detail);
        }
        resolved.append(std::move(status));
    }
    return resolved;
}

// Writes all marked statuses in one update and changes `resolved` in place, so that the caller can
// show what came of the write. Recordings being transcribed keep their mark and their stored
// entry.
void storeResolvedRecordingStatuses(const TranscriptStore &store, QList<ResolvedRecordingStatus> &resolved,
                                    const QSet<QString> &beingTranscribed)
{
    // Its run is going on right now: the stored "in progress" is true, not left from an interrupted run.
    QList<RecordingIndexStore::RecordingStatusUpdate> updates;
    QList<qsizetype> updated;
    for (qsizetype position = 0; position < resolved.size(); ++position) {
        ResolvedRecordingStatus &status = resolved[position];
        if (!status.needsWrite || beingTranscribed.contains(status.recordingID))
            continue;
        // Cleared whether or not the write succeeds. After a failure the next reload compares with
        // the index again and sets the mark anew.
        status.needsWrite = false;
        updates.append({status.recording, status.status, status.detail, status.entry});
        // Remembers where each update came from: if only positions 0 and 2 of three need writing,
        // this holds 0 and 2, and position 1 is left untouched below.
        updated.append(position);
    }
    if (updates.isEmpty())
        return;

    // The index then holds what is shown, so an interrupted run reads as one from now on.
    const Result<RecordingIndex> written = store.recordingIndex().upsertRecordingIndexEntries(updates);
    for (qsizetype position : std::as_const(updated)) {
        ResolvedRecordingStatus &status = resolved[position];
        // One write covers all the updates, so its failure marks each of them, while statuses that
        // needed no write keep what was resolved.
        if (!written) {
            status.status = RecordingStatus::needsAttention;
            status.detail = unreadableStatusDetail;
            continue;
        }
        // The entry is taken from the index as written, since the one read earlier still has the
        // old status.
        const RecordingIndexStore::IndexEntryLookup found =
            RecordingIndexStore::existingIndexEntry(*written, status.recording);
        status.entry = found ? std::optional(found->second) : std::nullopt;
    }
}

void RecordingsController::applyResolvedStatuses(const QList<ResolvedRecordingStatus> &resolved,
                                                 const std::function<bool(const ResolvedRecordingStatus &)> &applies)
{
    // These copies share their data with the shown tables until apply makes a first change, so a
    // pass that changes nothing copies no table.
    ShownRecordingStatuses tables{m_recordingStatuses.get(), m_recordingStatusDetails.get(),
                                  m_recordingIndexEntries.get()};
    const ChangedStatusTables changed = tables.apply(resolved, [&](const ResolvedRecordingStatus &status) {
        // Its run is going on right now: it shows the run's status, not one read before the run began.
        return m_recordingsBeingTranscribed.contains(status.recordingID) || (applies && !applies(status));
    });
    showStatusTables({std::move(tables), changed});
}

void RecordingsController::showStatusTables(MadeStatusTables made)
{
    // Only changed tables are set. The others keep their data, so copies taken of them earlier
    // still pass showsStill.
    if (made.changes.statuses)
        m_recordingStatuses.set(std::move(made.tables.statuses));
    if (made.changes.details)
        m_recordingStatusDetails.set(std::move(made.tables.details));
    if (made.changes.entries)
        m_recordingIndexEntries.set(std::move(made.tables.entries));
}

MadeStatusTables MadeStatusTables::from(ShownRecordingStatuses shown, const QList<ResolvedRecordingStatus> &statuses)
{
    // Leaves no recording out; showStatusTablesMadeFrom makes up for that by refusing the tables
    // if one of the recordings is being transcribed.
    const ChangedStatusTables changes = shown.apply(statuses, {});
    return {std::move(shown), changes};
}

// Puts the statuses into this copy of the tables and tells which of the three changed. An empty
// `skips` lets all of them through.
ChangedStatusTables ShownRecordingStatuses::apply(const QList<ResolvedRecordingStatus> &resolved,
                                                  const std::function<bool(const ResolvedRecordingStatus &)> &skips)
{
    // Read through const views, so that the tables detach from what they were copied from only at their first
    // change.
    const auto &shownStatuses = std::as_const(statuses);
    const auto &shownDetails = std::as_const(details);
    const auto &shownEntries = std::as_const(entries);
    ChangedStatusTables changed;
    for (const ResolvedRecordingStatus &status : resolved) {
        if (skips && skips(status))
            continue;
        const QString &id = status.recordingID;
        // Inserting an equal value would still detach the table and mark it as changed, so the
        // values are compared first.
        if (const auto shown = shownStatuses.constFind(id); shown == shownStatuses.constEnd() || *shown != status.status) {
            statuses.insert(id, status.status);
            changed.statuses = true;
        }
        const auto shownDetail = shownDetails.constFind(id);
        const bool hasShownDetail = shownDetail != shownDetails.constEnd();
        // Three outcomes: a new or different detail is put in, a shown one is removed when the
        // status has none, and an equal or absent one leaves the table untouched.
        if (status.detail && (!hasShownDetail || *shownDetail != *status.detail)) {
            details.insert(id, *status.detail);
            changed.details = true;
        } else if (!status.detail && hasShownDetail) {
            details.remove(id);
            changed.details = true;
        }
        // No entry means there is nothing to put in, not that the shown one is to go: an entry
        // already in the table stays.
        if (!status.entry)
            continue;
        if (const auto shown = shownEntries.constFind(id); shown == shownEntries.constEnd() || *shown != *status.entry) {
            entries.insert(id, *status.entry);
            changed.entries = true;
        }
    }
    return changed;
}

RecordingStatus RecordingsController::defaultStatus(const MeetingRecording &recording, bool hasSavedTranscript,
                                                    bool isIncludedSample)
{
    // The sample's own file settles it before the transcription source is looked at; without that
    // file the sample is judged like a recording without a transcript.
    if (isIncludedSample && hasSavedTranscript)
        return RecordingStatus::transcriptSaved;
    return unrecordedStatus(recording, hasSavedTranscript && !isIncludedSample);
}

RecordingStatus RecordingsController::defaultStatus(const MeetingRecording &recording) const
{
    const QString id = recording.recordingID();
    return defaultStatus(recording, m_savedTranscriptFiles.get().contains(id), isIncludedSample(recording));
}

void RecordingsController::saveDefaultStatus(const MeetingRecording &recording)
{
    const QString id = recording.recordingID();
    // Takes status and detail together, so that a new reason under an unchanged status also counts
    // as a change.
    const auto shownNow = [this, id] {
        const auto status = m_recordingStatuses.get().constFind(id);
        return std::pair(status != m_recordingStatuses.get().constEnd() ? std::optional(*status) : std::nullopt,
                         shownStatusDetail(id));
    };
    // shownBefore is filled while this call is made, and shownNow runs again once the answer is
    // in; the two are compared below.
    thenInContext(lookUpSavedTranscriptFile(recording), this,
                  [this, recording, id, shownNow, shownBefore = shownNow(), isSample = isIncludedSample(recording)](
                      const Result<bool> &hasSavedTranscript) {
                      if (!hasSavedTranscript) {
                          m_statusAlerts.addErrorMessage(hasSavedTranscript.error().message);
                          return;
                      }
                      // Values are compared, not events: a status that changed and came back to
                      // the same status and detail counts as unchanged.
                      if (isBeingTranscribed(id) || shownNow() != shownBefore)
                          return;
                      saveStatus(defaultStatus(recording, *hasSavedTranscript, isSample), recording, std::nullopt);
                  });
}

QFuture<Result<bool>> RecordingsController::lookUpSavedTranscriptFile(const MeetingRecording &recording) const
{
    // Whether it is the sample is settled here, because that question goes to the controller and
    // the worker gets only copies.
    return runInBackground(BackgroundPriority::userInitiated,
                           [store = *m_store, recording, isSample = isIncludedSample(recording)] {
                               // One recording in gives exactly one answer out, so the first
                               // element is there to take.
                               return hasSavedTranscriptFiles(store, {recording}, {isSample}).constFirst();
                           });
}

QFuture<Result<QList<bool>>> RecordingsController::lookUpSavedTranscriptFiles(const QList<MeetingRecording> &recordings) const
{
    // Filled in step with `recordings`; hasSavedTranscriptFiles matches the two by position.
    QList<bool> isSample;
    isSample.reserve(recordings.size());
    for (const MeetingRecording &recording : recordings)
        isSample.append(isIncludedSample(recording));
    return runInBackground(BackgroundPriority::userInitiated, [store = *m_store, recordings, isSample] {
        return hasSavedTranscriptFiles(store, recordings, isSample);
    });
}

QList<bool> hasSavedTranscriptFiles(const TranscriptStore &store, const QList<MeetingRecording> &recordings,
                                    const QList<bool> &isIncludedSample)
{
    // A sample in the list is asked about here too, but its answer is not used: the loop below
    // takes the sample's from its own file.
    const QSet<QString> saved = recordingsWithSavedTranscripts(store, recordings);
    // A lookup that fails counts as no transcript.
    const auto hasSample = [&store] {
        const Result<std::optional<QString>> sample = store.transcripts().savedSampleTranscriptURL();
        return sample && sample->has_value();
    };
    QList<bool> found;
    found.reserve(recordings.size());
    for (qsizetype index = 0; index < recordings.size(); ++index)
        found.append(isIncludedSample.at(index) ? hasSample() : saved.contains(recordings.at(index).recordingID()));
    return found;
}

RecordingStatus RecordingsController::shownStatus(const MeetingRecording &recording, const QString &recordingID) const
{
    const auto stored = m_recordingStatuses.get().constFind(recordingID);
    // The default is worked out anew for each call and not put into the table, so it follows the
    // last transcript file lookup until a status is shown for the recording.
    return stored != m_recordingStatuses.get().constEnd() ? *stored : defaultStatus(recording);
}

std::optional<QString> RecordingsController::shownStatusDetail(const QString &recordingID) const
{
    const auto detail = m_recordingStatusDetails.get().constFind(recordingID);
    return detail != m_recordingStatusDetails.get().constEnd() ? std::optional(*detail) : std::nullopt;
}
