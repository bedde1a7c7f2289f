#pragma once

#include "models/SourceArtifact.h"
#include "models/TranscriptBlock.h"
#include "services/SupportingFileText.h"

#include <QList>

#include <optional>

// A text file in the body format: the turns under the body grammar's own headings, as this application writes a
// transcript's body and its text and Markdown exports.
namespace SourceArtifactReading {

// Whether the text is in the body format, judged with the body grammar's own headings: somewhere a timed heading
// has a line of text right under it, and no heading that reads "Name: text" stands alone or over a line with a
// time of its own, as the lines of a log that gives each speaker's words after the time do.
bool readsAsBody(TextPieces pieces);

// Its turns, one entry each, read a stretch of the text at a time.
QList<SourceArtifactEntry> bodyEntries(TextPieces pieces);

// How each of its turns is headed, in order; none when the text is not in the body format.
std::optional<QList<TranscriptBlock::HeadingStyle::Kind>> bodyHeadings(TextPieces pieces);

} // namespace SourceArtifactReading
