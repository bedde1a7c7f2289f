#pragma once

#include "models/TranscriptDocument.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One hit of an archive search: in a transcript itself, or in one of the supporting files recorded in it.
struct TranscriptSearchResult {
    // The recording folder, then "-authoritative-" and the update time for a hit in the transcript; then
    // "-artifact-" and the supporting file's id for a hit in a supporting file.
    QString id;
    QString title;
    QString recordingFolderPath;
    // At most 180 user-perceived characters of context.
    QString snippet;
    QDateTime updatedAt;
    // The transcript file the hit was found in, which opening it reads: a search can find thousands of
    // transcripts, far too many to hold.
    QString transcriptURL;
    // Only for a hit in a supporting file.
    std::optional<QString> sourceArtifactID;
    // What the hit lies in: "Quorvane transcript", "Imported SRT · name.srt", "Chat · chat.txt", ...
    std::optional<QString> sourceLabel;
    // The matching entry's time and author, when an entry of a supporting file matched and has them.
    std::optional<QString> sourceTimestamp;
    std::optional<QString> sourceAuthor;

    bool operator==(const TranscriptSearchResult &) const = default;
};
