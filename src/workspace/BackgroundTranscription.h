#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/TranscriptDocument.h"
#include "services/TranscriptionService.h"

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
