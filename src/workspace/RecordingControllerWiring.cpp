/*
 * Builds the factory that makes a configured transcription service, links controllers through
 * signals and one callback, and starts the reads of stored state. A link is made only when the
 * pointers it needs are set, so a partial set of controllers gets just the links whose ends exist.
 * News of a saved transcript runs to the archive search, which counts again; a queue transcript or
 * a promoted one also reaches the review, which prepares playback.
 */
#include "workspace/RecordingControllerWiring.h"

#include "services/LocalDiarizationService.h"
#include "services/WhisperCommandTranscriptionService.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptionController.h"

#include <QDir>
#include <QStringList>

TranscriptionServiceFactory defaultTranscriptionServiceFactory(const QString &archiveFolder)
{
    // The path is worked out once and captured by value, so the returned factory does not depend
    // on the caller's string staying alive.
    const QString diarizationModels = QDir(archiveFolder).filePath(QLatin1String(LocalDiarizationService::modelFolderName));
    return [diarizationModels](const WhisperCommandConfiguration &configuration, TranscriptionLanguage language,
                               WhisperModel model) -> std::shared_ptr<const TranscriptionService> {
        // Each call builds a new service with a diarization service of its own, so the settings of
        // one run never alter a service handed out before.
        auto service = std::make_shared<WhisperCommandTranscriptionService>();
        service->configuration = configuration;
        service->language = language;
        service->model = model;
        service->diarizationService = std::make_shared<LocalDiarizationService>(diarizationModels);
        return service;
    };
}

void wireRecordingControllers(const RecordingControllerWiring &controllers)
{
    // Copied out of the struct so that the lambdas below capture plain pointers and not a
    // reference to `controllers`, which may be gone when a signal arrives.
    ArchiveSearchController *archiveSearch = controllers.archiveSearch;
    ReviewController *review = controllers.review;

    // The questions a controller asks one built after it.
    if (controllers.transcription && controllers.autoTranscriptionQueue)
        controllers.transcription->setIsAutoTranscribing(
            [&queue = *controllers.autoTranscriptionQueue] { return queue.isAutoTranscribing(); });

    if (controllers.transcription && archiveSearch)
        QObject::connect(controllers.transcription, &TranscriptionController::transcriptsSaved, archiveSearch,
                         &ArchiveSearchController::refreshSavedTranscriptCount);
    // The queue's transcript shows at once while its recording is open, ready to play.
    if (controllers.autoTranscriptionQueue && archiveSearch && review && controllers.recordings && controllers.shown)
        QObject::connect(controllers.autoTranscriptionQueue, &AutoTranscriptionQueueController::transcriptSaved,
                         archiveSearch,
                         [archiveSearch, review, &recordings = *controllers.recordings, &shown = *controllers.shown](
                             const TranscriptDocument &transcript, const MeetingRecording &recording) {
                             // The count is refreshed for every transcript saved, before the check
                             // of the open recording. When the queue finishes recording A while B
                             // is open, the count follows and what is shown of B stays.
                             archiveSearch->refreshSavedTranscriptCount();
                             if (recordings.recording()
                                 && recordings.recording()->recordingID() == recording.recordingID()) {
                                 // The transcript is put in place first, so playback is prepared
                                 // with the new one already shown.
                                 shown.setTranscript(transcript);
                                 review->prepareReviewPlayback();
                             }
                         });
    if (controllers.intake && archiveSearch)
        QObject::connect(controllers.intake, &ExistingTranscriptIntakeController::promotionSaved, archiveSearch,
                         &ArchiveSearchController::refreshSavedTranscriptCount);
    // The archive's list of unreadable transcripts may predate the damage: until it knows this one, the recording's
    // status shows the reader's whole message, the file's 64-digit name among it.
    if (controllers.opening && archiveSearch)
        QObject::connect(controllers.opening, &RecordingOpeningController::transcriptUnreadable, archiveSearch,
                         &ArchiveSearchController::refreshSavedTranscriptCountInBackground);
    // `review` is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    if (controllers.intake && review)
        QObject::connect(controllers.intake, &ExistingTranscriptIntakeController::promotedTranscriptShown, review,
                         [review](const std::optional<QString> &sourceArtifactID) {
                             // The selection is replaced even when the signal carries no id, which
                             // passes the empty optional on.
                             review->setSelectedSourceArtifactID(sourceArtifactID);
                             review->prepareReviewPlayback();
                         });
}

void loadStoredWorkspaceState(AutoTranscriptionQueueController *queue, PeopleController *people)
{
    // Both are read off the window's thread at once; when neither can be read, the alert tells of the queue first.
    if (queue)
        queue->load();
    // Called without waiting for the queue's read to end.
    if (people)
        people->refreshPeople();
}
