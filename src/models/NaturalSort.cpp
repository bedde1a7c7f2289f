#include "models/NaturalSort.h"

#include <QCollator>

int naturalCompare(const QString &left, const QString &right)
{
    // QCollator is not thread-safe, and one built from the C locale ignores numeric mode: each thread keeps
    // its own, built from an explicit locale.
    thread_local const QCollator collator = [] {
        QCollator made(QLocale(QLocale::English, QLocale::UnitedStates));
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(left, right);
}
