#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"
#include "workspace/PreparedRecordingStatuses.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class TranscriptStore;

// The recording list's status work that reads or writes the archive, done on worker threads: none of it touches
// the recordings controller, which hands it what it needs and shows what comes back.

// The recordings of the list that have a saved transcript file, by identifier. It lists the archive's folders and
// moves older-named files, so a reload looks them up on a worker thread.
QSet<QString> recordingsWithSavedTranscripts(const TranscriptStore &store, const QList<MeetingRecording> &recordings);
// Whether each of the recordings has a saved transcript file, the included sample its own.
QList<bool> hasSavedTranscriptFiles(const TranscriptStore &store, const QList<MeetingRecording> &recordings,
                                    const QList<bool> &isIncludedSample);
// The first of the recordings that share an identifier counts. Reads nothing, so a reload runs it on its worker
// thread.
QList<ResolvedRecordingStatus> resolveRecordingStatuses(const QList<MeetingRecording> &recordings,
                                                        const QSet<QString> &savedTranscriptIDs,
                                                        const Result<RecordingIndex> &index,
                                                        const std::optional<QString> &sampleFolder);
// Writes to the index the statuses it lacks, except those of the recordings being transcribed, each only over the
// entry it was worked out from; a status that could not be written shows why.
void storeResolvedRecordingStatuses(const TranscriptStore &store, QList<ResolvedRecordingStatus> &resolved,
                                    const QSet<QString> &beingTranscribed);
// A reload's statuses of the recordings, worked out from the index as it stands, with those that differ from
// what `shown` holds and the tables that putting them in makes.
PreparedRecordingStatuses prepareRecordingStatuses(const TranscriptStore &store,
                                                   const QList<MeetingRecording> &recordings,
                                                   const std::optional<QString> &sampleFolder, quint64 statusSaveCount,
                                                   ShownRecordingStatuses shown);
