#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/SourceArtifact.h"
#include "models/TranscriptDocument.h"
#include "services/ExistingTranscriptImporting.h"
#include "services/SourceArtifactParser.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// The importer the workspace uses: the candidates are read with the supporting files' parser.
class ExistingTranscriptImporter : public ExistingTranscriptImporting {
public:
    SourceArtifactParser parser;

    QList<SourceArtifact> discoverCandidates(const MeetingRecording &recording) const override;
    Result<TranscriptDocument> makeTranscript(const SourceArtifact &candidate, const MeetingRecording &recording,
                                              const QDateTime &now) const override;

    // WebVTT and SubRip captions and plain-text transcripts; never chat, Markdown or HTML.
    static bool isSupportedCandidate(const SourceArtifact &candidate);

    // The body a file's entries and bytes become. Entries with a time or an author become turns of the body
    // format, exactly one each, whatever their text (an untimed split of a text file in the body format stays
    // one), and an entry with neither after a turn becomes more of that turn's text; otherwise captions give
    // their lines and a text file its own content, blank lines and all. Bytes handed over (moved in) are let go
    // before the turns are written, so that a long file's bytes and body never stand in memory at once.
    static QString authoritativeBody(const QList<SourceArtifactEntry> &entries,
                                     TranscriptImportProvenance::SourceType sourceType, QByteArray data);

private:
    static Result<TranscriptImportProvenance::SourceType> sourceType(const QString &fileName);
};
