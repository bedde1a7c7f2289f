#pragma once

#include "models/TranscriptDocument.h"

#include <QSet>

#include <optional>

class RecordingWorkspaceViewModel;

// The shown transcript and its selected turns as a test reads and selects them, compiled once here: a change to
// the shown transcript controller's header then rebuilds this library, not every test that looks at the transcript.
const std::optional<TranscriptDocument> &shownTranscript(const RecordingWorkspaceViewModel &viewModel);
bool isSampleTranscript(const RecordingWorkspaceViewModel &viewModel);
const QSet<int> &selectedTranscriptBlockIDs(const RecordingWorkspaceViewModel &viewModel);
void toggleTranscriptBlockSelection(RecordingWorkspaceViewModel &viewModel, int blockID);
void clearTranscriptBlockSelection(RecordingWorkspaceViewModel &viewModel);
