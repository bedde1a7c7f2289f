#pragma once

#include <QString>

class QObject;

// Posts a press and a release of each character's key to the target, as a person's typing fills the event
// queue: nothing is handled until the event loop runs.
void postKeys(QObject *target, const QString &text);
