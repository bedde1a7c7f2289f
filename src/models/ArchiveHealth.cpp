#include "ArchiveHealth.h"

#include <algorithm>

QList<ArchiveHealthMediaReference> ArchiveHealthItem::reachableMediaReferences() const
{
    QList<ArchiveHealthMediaReference> found;
    std::ranges::copy_if(mediaReferences, std::back_inserter(found),
                         [](const ArchiveHealthMediaReference &reference) { return reference.url.has_value(); });
    return found;
}

QList<ArchiveHealthMediaReference> ArchiveHealthItem::missingMediaReferences() const
{
    QList<ArchiveHealthMediaReference> missing;
    std::ranges::copy_if(mediaReferences, std::back_inserter(missing),
                         [](const ArchiveHealthMediaReference &reference) { return !reference.url.has_value(); });
    return missing;
}

qint64 ArchiveHealthSnapshot::playbackAvailableCount() const
{
    return std::ranges::count_if(items, [](const ArchiveHealthItem &item) {
        return std::ranges::any_of(item.mediaReferences,
                                   [](const ArchiveHealthMediaReference &reference) { return reference.url.has_value(); });
    });
}

qint64 ArchiveHealthSnapshot::missingMediaItemCount() const
{
    return std::ranges::count_if(items, [](const ArchiveHealthItem &item) {
        return std::ranges::any_of(item.mediaReferences,
                                   [](const ArchiveHealthMediaReference &reference) { return !reference.url.has_value(); });
    });
}
