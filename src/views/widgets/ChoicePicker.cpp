/*
 * Turns an import mode into the title a picker lists for it, and a value without a case into an
 * empty string.
 */
#include "views/widgets/ChoicePicker.h"

QString title(WatchedRootImportMode mode)
{
    switch (mode) {
    case WatchedRootImportMode::inboxOnly: return QStringLiteral("Add to inbox only");
    case WatchedRootImportMode::addAndTranscribe: return QStringLiteral("Add and transcribe");
    }
    return {};
}
