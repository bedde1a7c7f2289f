#pragma once

#include "models/TranscriptBlock.h"
#include "workspace/SplitTurnAvailability.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QUndoStack;
class RecordingWorkspaceViewModel;

// The shown transcript's turns and speakers as a test edits and reads them, compiled once here: a change to the
// transcript session controller's header then rebuilds this library, not every test that types or renames.
QList<TranscriptBlock> transcriptBlocks(const RecordingWorkspaceViewModel &viewModel);
QStringList visibleSpeakerNames(const RecordingWorkspaceViewModel &viewModel);
int speakerPaletteSlot(const RecordingWorkspaceViewModel &viewModel, const QString &speakerName);

void updateTranscriptBlock(RecordingWorkspaceViewModel &viewModel, int blockID, const QString &text,
                           QUndoStack *undoManager = nullptr);
void updateTranscriptBody(RecordingWorkspaceViewModel &viewModel, const QString &body);
void finishTypedTextSaving(RecordingWorkspaceViewModel &viewModel);
bool splitTranscriptTurn(RecordingWorkspaceViewModel &viewModel, int blockID,
                         const std::optional<TextRange> &selectedRange, QUndoStack *undoManager);
void updateSpeakerName(RecordingWorkspaceViewModel &viewModel, const QString &canonicalName,
                       const QString &displayName);
void reassignSelectedTranscriptBlocks(RecordingWorkspaceViewModel &viewModel, const QString &label,
                                      QUndoStack *undoManager);
void mergeSpeaker(RecordingWorkspaceViewModel &viewModel, const QString &sourceLabel, const QString &targetLabel,
                  QUndoStack *undoManager);
