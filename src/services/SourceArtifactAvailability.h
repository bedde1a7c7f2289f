#pragma once

#include "models/SourceArtifact.h"
#include "models/SourceArtifactAvailability.h"

#include <optional>

// What the path alone tells, without reading a byte: missing when nothing is there (a link to nothing
// included), changed when what is there is no regular file or has another size than the snapshot's; none
// when only the digest of the bytes can tell. Quick enough for the main thread.
std::optional<SourceArtifactAvailability> sourceArtifactAvailabilityWithoutReading(const SourceArtifact &artifact);

// The whole judgement: the path first, then the digest of the bytes. Only a regular file is read, and it is
// opened so that whatever is put at the path in the meantime (a pipe that nobody writes) cannot stall the
// read. Only the bytes count: a file that was merely touched is current, and one that exists but cannot be
// read is changed. Reads the whole file: call it on a worker thread.
SourceArtifactAvailability sourceArtifactAvailability(const SourceArtifact &artifact);
