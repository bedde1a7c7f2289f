#include "workspace/RecordingWorkspaceViewModel.h"

#include "workspace/WorkspaceCollaborators.h"

RecordingWorkspaceViewModel::RecordingWorkspaceViewModel(WorkspaceCollaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_controllers(std::move(collaborators))
{
}

RecordingWorkspaceViewModel::~RecordingWorkspaceViewModel() = default;
