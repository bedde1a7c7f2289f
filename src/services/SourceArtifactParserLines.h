#pragma once

#include "models/SourceArtifact.h"
#include "services/SupportingFileText.h"

#include <QList>

namespace SourceArtifactReading {

// A text or chat file read line by line: each line one entry, but a heading and the lines it heads one together.
QList<SourceArtifactEntry> lineEntries(TextPieces pieces, SourceArtifactKind kind);

} // namespace SourceArtifactReading
