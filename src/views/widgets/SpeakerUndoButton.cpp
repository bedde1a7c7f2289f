#include "views/widgets/SpeakerUndoButton.h"

#include <QAbstractButton>
#include <QUndoStack>

void followSpeakerUndo(QAbstractButton &button, QUndoStack &undoStack, QSet<QString> actionNames)
{
    const auto update = [&button, &undoStack, actionNames = std::move(actionNames)] {
        button.setVisible(undoStack.canUndo() && actionNames.contains(undoStack.undoText()));
    };
    QObject::connect(&undoStack, &QUndoStack::indexChanged, &button, update);
    QObject::connect(&undoStack, &QUndoStack::canUndoChanged, &button, update);
    QObject::connect(&undoStack, &QUndoStack::undoTextChanged, &button, update);
    QObject::connect(&button, &QAbstractButton::clicked, &undoStack, &QUndoStack::undo);
    update();
}
