#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/SourceArtifact.h"
#include "models/TranscriptDocument.h"

#include <QDateTime>
#include <QList>

// Promotes a caption or text file that a meeting folder already holds to the recording's transcript, in
// place of transcribing its audio.
class ExistingTranscriptImporting {
public:
    virtual ~ExistingTranscriptImporting() = default;

    // The recording's files that can be promoted, snapshotted now, in the file browser's order of their
    // paths. A file that fails to parse is listed all the same: its failure shows when it is promoted.
    virtual QList<SourceArtifact> discoverCandidates(const MeetingRecording &recording) const = 0;

    // The transcript made from the candidate, as long as its file still belongs to the recording and holds
    // exactly the bytes the candidate was snapshotted from. Reads files and saves nothing.
    virtual Result<TranscriptDocument> makeTranscript(const SourceArtifact &candidate, const MeetingRecording &recording,
                                                      const QDateTime &now) const = 0;
};
