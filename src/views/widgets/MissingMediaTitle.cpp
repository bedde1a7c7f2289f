/*
 * Tests the missing count first, so 0 reachable and 0 missing gives nothing rather than "Media
 * missing".
 */
#include "views/widgets/MissingMediaTitle.h"

std::optional<QString> missingMediaTitle(qsizetype reachableCount, qsizetype missingCount)
{
    if (missingCount == 0)
        return std::nullopt;
    if (reachableCount == 0)
        return QStringLiteral("Media missing");
    return QStringLiteral("%1 reachable · %2 missing").arg(reachableCount).arg(missingCount);
}
