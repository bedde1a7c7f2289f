/*
 * Condenses a document into its summary, reducing the speakers' person links to distinct ids.
 */
#include "models/TranscriptSummary.h"

#include <QSet>

TranscriptSummary TranscriptSummary::of(const TranscriptDocument &transcript)
{
    QList<QUuid> linked;
    // The set only tests membership; the list keeps first-seen order: A, B, A gives A, B.
    QSet<QUuid> seen;
    for (const QUuid &id : transcript.speakerPersonIDs) {
        if (!seen.contains(id)) {
            seen.insert(id);
            linked.append(id);
        }
    }
    return {.title = transcript.title,
            .recordingFolderPath = transcript.recordingFolderPath,
            .updatedAt = transcript.updatedAt,
            .origin = transcript.origin,
            .linkedPersonIDs = linked};
}
