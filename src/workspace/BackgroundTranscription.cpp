/*
 * Carries the two slow steps of a transcription run, the service's work and the save of its
 * transcript, to user-initiated workers. The first is a coroutine that sends progress back through
 * the main thread's event queue and closes that channel once the result is in. The second hands
 * back a future and touches only values moved into its closure, so it shares no state with the
 * caller.
 */
#include "workspace/BackgroundTranscription.h"

#include "workspace/BackgroundWork.h"

#include <QCoreApplication>
#include <QPointer>

#include <qcoro/qcorofuture.h>

QCoro::Task<Result<TranscriptDocument>> transcribeInBackground(std::shared_ptr<const TranscriptionService> service,
                                                               MeetingRecording recording, QObject *receiver,
                                                               std::function<void(const QString &)> show,
                                                               std::stop_token stopToken)
{
    // Read and written on the main thread only: the worker merely carries it.
    const auto isShowing = std::make_shared<bool>(true);
    const QPointer<QObject> guard(receiver);
    TranscriptionService::ProgressCallback progress = [guard, isShowing, show](const TranscriptionProgress &step) {
        // Queued on the application object, which outlives every receiver, so the receiver is looked at on the
        // main thread, where it is destroyed, and never from the worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, isShowing, show, message = step.message] {
                // A text queued just before the run ended may be delivered after it; by then the
                // flag is false and the text is dropped.
                if (guard && *isShowing)
                    show(message);
            },
            Qt::QueuedConnection);
    };
    QFuture<Result<TranscriptDocument>> running =
        runInBackground(BackgroundPriority::userInitiated, [service, recording, progress, stopToken] {
            return service->transcribe(recording, progress, stopToken);
        });
    // An exception thrown by the service arrives here as a failed result, so the flag is cleared
    // on that path too.
    Result<TranscriptDocument> document = co_await running;
    *isShowing = false;
    co_return document;
}

QFuture<Result<SavedRunTranscript>> saveNewTranscriptInBackground(TranscriptFileStore store,
                                                                  SourceArtifactParser parser, QDateTime now,
                                                                  TranscriptDocument transcript,
                                                                  MeetingRecording recording)
{
    return runInBackground(BackgroundPriority::userInitiated,
                           [store = std::move(store), parser = std::move(parser), now = std::move(now),
                            transcript = std::move(transcript), recording = std::move(recording)]() mutable {
                               // Filled in before the save, so that the stored transcript includes
                               // the supporting files.
                               transcript.sourceArtifacts = parser.snapshotArtifacts(recording, now);
                               Result<QString> saved = store.saveIfAbsent(transcript, recording);
                               // Two failures stay apart: a save that fails is told in `saved`
                               // inside a successful answer, while the outer result fails only
                               // when the work throws. A caller must check both.
                               return SavedRunTranscript{std::move(saved), std::move(transcript)};
                           });
}
