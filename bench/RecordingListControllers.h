#pragma once

// The controllers the recording list is built on, taken from the whole workspace as the window takes them, for
// the benchmarks that time the list.

#include "views/inbox/RecordingChoiceListView.h"
#include "workspace/RecordingWorkspaceViewModel.h"

inline RecordingChoiceListView::Controllers recordingListControllers(RecordingWorkspaceViewModel &viewModel)
{
    return RecordingChoiceListView::Controllers{
        .archiveSearch = viewModel.archiveSearch(),
        .autoTranscriptionQueue = viewModel.autoTranscriptionQueue(),
        .recordingOpening = viewModel.recordingOpening(),
        .recordings = viewModel.recordings(),
        .sampleArchive = viewModel.sampleArchive(),
        .shownTranscript = viewModel.shownTranscript(),
        .transcription = viewModel.transcription(),
    };
}
