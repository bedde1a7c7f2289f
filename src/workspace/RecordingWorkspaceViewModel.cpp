/*
 * Builds the workspace's controllers from the collaborators it is given and hands them out by
 * reference. Every accessor forwards to the method of the same name on the one
 * WorkspaceControllers object behind m_controllers, so all callers reach the same assembly and no
 * state is kept here besides that pointer. Where an accessor comes as a pair, the constness of the
 * view model decides whether the caller gets a mutable or a read-only controller.
 */
#include "workspace/RecordingWorkspaceViewModel.h"

#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllers.h"

#include <utility>

// Takes the collaborators by value and moves them on, so a caller that passes a temporary pays for
// no copy. m_controllers is filled before the body runs and is not reassigned in the code below,
// which is why the accessors dereference it without a null check.
RecordingWorkspaceViewModel::RecordingWorkspaceViewModel(WorkspaceCollaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_controllers(std::make_unique<WorkspaceControllers>(std::move(collaborators)))
{
}

// Defaulted here and not in the header, because deleting through the unique_ptr needs the complete
// WorkspaceControllers type, which the header only declares. Members go before the QObject base,
// so the controllers are destroyed before QObject deletes any children of this object.
RecordingWorkspaceViewModel::~RecordingWorkspaceViewModel() = default;

StatusAlertsController &RecordingWorkspaceViewModel::statusAlerts()
{
    return m_controllers->statusAlerts();
}

const StatusAlertsController &RecordingWorkspaceViewModel::statusAlerts() const
{
    // A unique_ptr does not pass constness on: even in a const method, *m_controllers is a mutable
    // WorkspaceControllers. Without std::as_const the mutable overload would be picked and compile
    // silently. The other const accessors follow the same pattern, and a new one should too.
    return std::as_const(*m_controllers).statusAlerts();
}

// Has no const counterpart, so code holding a const view model cannot reach it. The same goes for
// the opener, opening, import, sharing and sample archive accessors further down.
UnsavedWrites &RecordingWorkspaceViewModel::unsavedWrites()
{
    return m_controllers->unsavedWrites();
}

RecordingsController &RecordingWorkspaceViewModel::recordings()
{
    return m_controllers->recordings();
}

const RecordingsController &RecordingWorkspaceViewModel::recordings() const
{
    return std::as_const(*m_controllers).recordings();
}

RecordingWatchController &RecordingWorkspaceViewModel::watching()
{
    return m_controllers->watching();
}

const RecordingWatchController &RecordingWorkspaceViewModel::watching() const
{
    return std::as_const(*m_controllers).watching();
}

ArchiveHealthController &RecordingWorkspaceViewModel::archiveHealth()
{
    return m_controllers->archiveHealth();
}

const ArchiveHealthController &RecordingWorkspaceViewModel::archiveHealth() const
{
    return std::as_const(*m_controllers).archiveHealth();
}

ArchiveSearchController &RecordingWorkspaceViewModel::archiveSearch()
{
    return m_controllers->archiveSearch();
}

const ArchiveSearchController &RecordingWorkspaceViewModel::archiveSearch() const
{
    return std::as_const(*m_controllers).archiveSearch();
}

ShownTranscriptController &RecordingWorkspaceViewModel::shownTranscript()
{
    return m_controllers->shownTranscript();
}

const ShownTranscriptController &RecordingWorkspaceViewModel::shownTranscript() const
{
    return std::as_const(*m_controllers).shownTranscript();
}

TranscriptSessionController &RecordingWorkspaceViewModel::transcriptSession()
{
    return m_controllers->transcriptSession();
}

const TranscriptSessionController &RecordingWorkspaceViewModel::transcriptSession() const
{
    return std::as_const(*m_controllers).transcriptSession();
}

ExistingTranscriptIntakeController &RecordingWorkspaceViewModel::existingTranscriptIntake()
{
    return m_controllers->existingTranscriptIntake();
}

const ExistingTranscriptIntakeController &RecordingWorkspaceViewModel::existingTranscriptIntake() const
{
    return std::as_const(*m_controllers).existingTranscriptIntake();
}

PeopleController &RecordingWorkspaceViewModel::peopleCatalog()
{
    return m_controllers->peopleCatalog();
}

const PeopleController &RecordingWorkspaceViewModel::peopleCatalog() const
{
    return std::as_const(*m_controllers).peopleCatalog();
}

ReviewController &RecordingWorkspaceViewModel::review()
{
    return m_controllers->review();
}

const ReviewController &RecordingWorkspaceViewModel::review() const
{
    return std::as_const(*m_controllers).review();
}

TranscriptionController &RecordingWorkspaceViewModel::transcription()
{
    return m_controllers->transcription();
}

const TranscriptionController &RecordingWorkspaceViewModel::transcription() const
{
    return std::as_const(*m_controllers).transcription();
}

AutoTranscriptionQueueController &RecordingWorkspaceViewModel::autoTranscriptionQueue()
{
    return m_controllers->autoTranscriptionQueue();
}

const AutoTranscriptionQueueController &RecordingWorkspaceViewModel::autoTranscriptionQueue() const
{
    return std::as_const(*m_controllers).autoTranscriptionQueue();
}

SavedTranscriptOpener &RecordingWorkspaceViewModel::savedTranscriptOpener()
{
    return m_controllers->savedTranscriptOpener();
}

WorkspaceNavigationController &RecordingWorkspaceViewModel::navigation()
{
    return m_controllers->navigation();
}

const WorkspaceNavigationController &RecordingWorkspaceViewModel::navigation() const
{
    return std::as_const(*m_controllers).navigation();
}

RecordingOpeningController &RecordingWorkspaceViewModel::recordingOpening()
{
    return m_controllers->recordingOpening();
}

RecordingImportController &RecordingWorkspaceViewModel::recordingImport()
{
    return m_controllers->recordingImport();
}

TranscriptSharingController &RecordingWorkspaceViewModel::sharing()
{
    return m_controllers->sharing();
}

SampleArchiveController &RecordingWorkspaceViewModel::sampleArchive()
{
    return m_controllers->sampleArchive();
}

// Offered as const only, so a caller can read through this accessor but cannot call the store's
// mutating methods, even from a mutable view model.
const TranscriptStore &RecordingWorkspaceViewModel::store() const
{
    return std::as_const(*m_controllers).store();
}

const RecordingSourceStore &RecordingWorkspaceViewModel::recordingSourceStore() const
{
    return std::as_const(*m_controllers).recordingSourceStore();
}

// Constness ends here: a const view model still hands out a mutable playback controller, so a
// const reference to the workspace does not promise that playback stays untouched. platformPort()
// below behaves the same way.
ReviewPlaybackController &RecordingWorkspaceViewModel::playbackController() const
{
    return std::as_const(*m_controllers).playbackController();
}

WorkspacePlatformPort &RecordingWorkspaceViewModel::platformPort() const
{
    return std::as_const(*m_controllers).platformPort();
}
