#pragma once

#include "models/TranscriptDocument.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

// What the archive's listings, counts and search order need of a transcript, without its text: kept for every
// indexed transcript while the documents themselves stay in their files.
struct TranscriptSummary {
    QString title;
    QString recordingFolderPath;
    QDateTime updatedAt;
    TranscriptDocument::Origin origin = TranscriptDocument::Origin::user;
    // The distinct people the speakers are linked to.
    QList<QUuid> linkedPersonIDs;

    static TranscriptSummary of(const TranscriptDocument &transcript);

    // Whether this transcript, its file changed at `modified`, stands for its recording folder rather than
    // `other`, whose file changed at `otherModified`: the later document, then the later file.
    bool supersedes(const QDateTime &modified, const TranscriptSummary &other, const QDateTime &otherModified) const
    {
        return updatedAt > other.updatedAt || (updatedAt == other.updatedAt && modified > otherModified);
    }

    bool operator==(const TranscriptSummary &) const = default;
};
