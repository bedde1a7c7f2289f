#pragma once

#include "models/TranscriptDocument.h"
#include "services/TranscriptSearchIndex.h"

#include <QString>

#include <optional>

// The parts of a stored transcript that a search for a normalised query works its hits out of, read from the
// document's JSON text without decoding the rest: the title, the recording folder, the update time, the import
// provenance, the first body line holding the query (the body is empty when none does), and each supporting file
// with its first entry holding the query (none when no entry does). A common word is found in the first lines of
// nearly every transcript, so a search reads little more of each than its first turn. For an empty query (a
// search by person alone) the body is the first block with text alone, and no supporting file is read.
//
// Only text that may hold the query is decoded: a run of plain ASCII without escapes is compared as it lies, with
// its letters' case ignored, which is exactly how the search compares it; anything else is decoded and compared as
// the search does. None for a query that spans lines, and for a text whose form the scan does not follow (a member
// in an unexpected form or given twice): the caller then decodes the document.
std::optional<TranscriptDocument> searchedTranscriptParts(const StoredTranscriptText &stored, const QString &query);
