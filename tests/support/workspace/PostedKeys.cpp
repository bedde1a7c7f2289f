/*
 * Letters map to keys through their upper-case code, so "a" is sent as Qt::Key_A with the text "a"
 * and no Shift, even for capitals. The event queue takes ownership of the events, which is why
 * they are allocated with new.
 */
#include "PostedKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

void postKeys(QObject *target, const QString &text)
{
    for (const QChar character : text) {
        const auto key = character == QLatin1Char(' ') ? Qt::Key_Space : static_cast<Qt::Key>(character.toUpper().unicode());
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, character));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, character));
    }
}
