#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/TranscriptDocument.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptionService.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stop_token>

// Runs the service for the recording on a worker thread the user waits for. Each progress text goes to `show`
// on the main thread, in the order the service reported them, while `receiver` lives and until the run's
// result has been handed back, so a text that comes late never overwrites what the caller showed after it.
// Stopping the token ends the run with a cancellation.
QCoro::Task<Result<TranscriptDocument>> transcribeInBackground(std::shared_ptr<const TranscriptionService> service,
                                                               MeetingRecording recording, QObject *receiver,
                                                               std::function<void(const QString &)> show,
                                                               std::stop_token stopToken);

// A finished run's transcript as saved: its save's outcome, and the transcript with its supporting files.
struct SavedRunTranscript {
    Result<QString> saved;
    TranscriptDocument transcript;
};

// Snapshots the recording's supporting files as they are `now` into the transcript and saves it only where the
// recording has no transcript yet, on a worker the user waits for: either may wait on a slow disk.
QFuture<Result<SavedRunTranscript>> saveNewTranscriptInBackground(TranscriptFileStore store,
                                                                  SourceArtifactParser parser, QDateTime now,
                                                                  TranscriptDocument transcript,
                                                                  MeetingRecording recording);
