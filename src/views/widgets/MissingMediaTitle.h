#pragma once

#include <QString>

#include <optional>

// Media files of which some are no longer found, in the words the archive health uses: "Media missing" when
// none was found, else the reachable and the missing counts ("2 reachable · 1 missing"); nothing when every
// file was found.
std::optional<QString> missingMediaTitle(qsizetype reachableCount, qsizetype missingCount);

// The archive health's symbol for media that is no longer found, wherever missing media is told.
inline QString missingMediaSymbol()
{
    return QStringLiteral("externaldrive.badge.exclamationmark");
}
