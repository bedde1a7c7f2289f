#pragma once

#include <QSet>
#include <QString>

class QAbstractButton;
class QUndoStack;
class ShownTranscriptController;

// Keeps an undo button on screen exactly while the next undo step of the stack is one of the named speaker
// edits of the shown transcript, and makes the button undo that step. Other edits on the same stack (typing in a
// turn, an edit of a transcript shown before) hide it.
void followSpeakerUndo(QAbstractButton &button, QUndoStack &undoStack, const ShownTranscriptController &shown,
                       QSet<QString> actionNames);
