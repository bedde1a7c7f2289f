#pragma once

#include "models/Error.h"
#include "models/SourceArtifact.h"
#include "services/CaptionCueText.h"
#include "services/SupportingFileText.h"

#include <QList>

namespace SourceArtifactReading {

// A WebVTT or SubRip file's cues, one entry each, its text read a piece at a time; a file that is no caption file
// of the markup, or holds no cue, fails whole.
Result<QList<SourceArtifactEntry>> captionEntries(TextPieces pieces, CaptionMarkup markup);

} // namespace SourceArtifactReading
