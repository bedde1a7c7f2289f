#pragma once

#include "models/ReviewBookmark.h"
#include "models/TranscriptBlock.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace TranscriptTimestamp {

// The seconds of a timed heading's time text ("00:05", "1:02:03"): up to three colon-separated numbers,
// the last counting seconds; empty pieces between colons are skipped. None for anything unreadable,
// including numbers that are not finite.
std::optional<double> seconds(const QString &text);

} // namespace TranscriptTimestamp

// Bookmarks sit on the timed block nearest to their time; untimed splits, sections and leading text never
// take one.
namespace TranscriptBookmarkPlacement {

// On equal distance the earlier time wins, and on equal time the earlier block.
std::optional<qsizetype> nearestBlockID(double timeSeconds, const QList<TranscriptBlock> &blocks);

// Block id to the bookmarks placed on it, each list in bookmark order; blocks without bookmarks and
// bookmarks without a block are left out.
QMap<qsizetype, QList<ReviewBookmark>> bookmarksByBlock(const QList<ReviewBookmark> &bookmarks,
                                                        const QList<TranscriptBlock> &blocks);

} // namespace TranscriptBookmarkPlacement
