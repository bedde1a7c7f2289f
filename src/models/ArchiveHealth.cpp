/*
 * Answers questions about a finished inspection from the values it recorded, without looking at
 * the disk again: which media references of an item were found or missing, and how many items have
 * one of either kind.
 */
#include "models/ArchiveHealth.h"

#include <algorithm>

namespace {

bool isReachable(const ArchiveHealthMediaReference &reference)
{
    // Only the presence of a value is tested, not its text, so an empty string would still count
    // as found.
    return reference.url.has_value();
}

bool isMissing(const ArchiveHealthMediaReference &reference)
{
    return !isReachable(reference);
}

} // namespace

bool ArchiveHealthItem::operator==(const ArchiveHealthItem &other) const
{
    return id == other.id && transcriptRecordURL == other.transcriptRecordURL
        && recordFingerprint == other.recordFingerprint
        && title == other.title && updatedAt == other.updatedAt && transcriptHealth == other.transcriptHealth
        && mediaHealth == other.mediaHealth && mediaReferences == other.mediaReferences
        && invalidExplanation == other.invalidExplanation;
}

QList<ArchiveHealthMediaReference> ArchiveHealthItem::reachableMediaReferences() const
{
    QList<ArchiveHealthMediaReference> found;
    std::ranges::copy_if(mediaReferences, std::back_inserter(found), isReachable);
    return found;
}

QList<ArchiveHealthMediaReference> ArchiveHealthItem::missingMediaReferences() const
{
    QList<ArchiveHealthMediaReference> missing;
    std::ranges::copy_if(mediaReferences, std::back_inserter(missing), isMissing);
    return missing;
}

qint64 ArchiveHealthSnapshot::playbackAvailableCount() const
{
    // any_of is false for an empty list, so an item without references is in neither count, and
    // three found files in one item still add only 1.
    return std::ranges::count_if(
        items, [](const ArchiveHealthItem &item) { return std::ranges::any_of(item.mediaReferences, isReachable); });
}

qint64 ArchiveHealthSnapshot::missingMediaItemCount() const
{
    return std::ranges::count_if(
        items, [](const ArchiveHealthItem &item) { return std::ranges::any_of(item.mediaReferences, isMissing); });
}
