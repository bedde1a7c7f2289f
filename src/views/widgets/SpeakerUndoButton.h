#pragma once

#include <QSet>
#include <QString>

class QAbstractButton;
class QUndoStack;

// Keeps an undo button on screen exactly while the next undo step of the stack is one of the named speaker
// edits, and makes the button undo that step. Other edits on the same stack (typing in a turn) hide it.
void followSpeakerUndo(QAbstractButton &button, QUndoStack &undoStack, QSet<QString> actionNames);
