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

    bool operator==(const TranscriptSummary &) const = default;
};
