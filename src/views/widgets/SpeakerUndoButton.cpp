/*
 * Ties a button to an undo stack: one check decides whether it is visible, run once at the start
 * and again whenever the stack or the shown transcript changes.
 */
#include "views/widgets/SpeakerUndoButton.h"

#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptUndoCommand.h"

#include <QAbstractButton>
#include <QUndoStack>

void followSpeakerUndo(QAbstractButton &button, QUndoStack &undoStack, const ShownTranscriptController &shown,
                       QSet<QString> actionNames)
{
    const auto update = [&button, &undoStack, &shown, actionNames = std::move(actionNames)] {
        // The step to undo sits just below the index: at index 3 it is command 2. canUndo is
        // tested first, so index 0 never asks for command -1.
        button.setVisible(undoStack.canUndo() && actionNames.contains(undoStack.undoText())
                          && editsShownTranscript(undoStack, undoStack.index() - 1, shown.transcript()));
    };
    QObject::connect(&shown, &ShownTranscriptController::transcriptChanged, &button, update);
    QObject::connect(&undoStack, &QUndoStack::indexChanged, &button, update);
    QObject::connect(&undoStack, &QUndoStack::canUndoChanged, &button, update);
    QObject::connect(&undoStack, &QUndoStack::undoTextChanged, &button, update);
    QObject::connect(&button, &QAbstractButton::clicked, &undoStack, &QUndoStack::undo);
    update();
}
