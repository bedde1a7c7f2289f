#pragma once

#include "workspace/TranscriptionServiceFactory.h"

#include <QString>

class ArchiveSearchController;
class AutoTranscriptionQueueController;
class ExistingTranscriptIntakeController;
class PeopleController;
class RecordingOpeningController;
class RecordingsController;
class ReviewController;
class ShownTranscriptController;
class TranscriptionController;

// The whisper command line with our diarization engine, its speaker models kept in the archive folder.
TranscriptionServiceFactory defaultTranscriptionServiceFactory(const QString &archiveFolder);

// The controllers that bring transcripts into the archive (transcription, the automatic queue and the intake of
// existing transcripts) answer the questions each asks one built after it, and tell the archive and the shown
// recording what they saved: each link between controllers that were built (a test of one view builds few). Every
// controller named outlives the wiring.
struct RecordingControllerWiring {
    TranscriptionController *transcription;
    AutoTranscriptionQueueController *autoTranscriptionQueue;
    ExistingTranscriptIntakeController *intake;
    RecordingOpeningController *opening;
    ArchiveSearchController *archiveSearch;
    RecordingsController *recordings;
    ShownTranscriptController *shown;
    ReviewController *review;
};
void wireRecordingControllers(const RecordingControllerWiring &controllers);

// Reads what the controllers keep between runs, off the window's thread: the automatic queue and the people. Both
// start-up failures reach the user, the queue's first, whichever is read first, instead of one hiding the other.
// Either may be missing where it was not built.
void loadStoredWorkspaceState(AutoTranscriptionQueueController *queue, PeopleController *people);
