/*
 * Serves transcripts from memory under the same conditions a real read has to respect. With
 * openings counted from 1, a second beginOpening returns 2, and a read still carrying 1 then
 * yields nothing, just as an unwanted or unknown path does. A refused move is dropped, not kept
 * for later.
 */
#include "FakeSavedTranscriptOpener.h"

#include "services/OpenedTranscriptSize.h"

qint64 FakeSavedTranscriptOpener::largestOpenedTranscriptSize() const
{
    return largestOpenedTranscriptFileSize;
}

QCoro::Task<std::optional<TranscriptDocument>>
FakeSavedTranscriptOpener::readArchivedTranscript(QString path, quint64 opening, std::function<bool()> stillWanted)
{
    if (!isLatestOpening(opening) || !stillWanted() || !transcriptsByPath.contains(path))
        co_return std::nullopt;
    co_return transcriptsByPath.value(path);
}

void FakeSavedTranscriptOpener::whenShownTranscriptMayBeLeft(std::function<void()> move)
{
    if (userStays) {
        ++refusedMoves;
        return;
    }
    move();
}
