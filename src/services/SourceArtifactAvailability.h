#pragma once

#include "SourceArtifact.h"

// How a supporting file compares with its snapshot; judged each time it is shown, never stored.
enum class SourceArtifactAvailability { current, changed, missing };

// Reads the whole file at the snapshot's original path and compares its digest. Only the bytes count: a
// file that was merely touched is current, and one that exists but cannot be read is changed.
SourceArtifactAvailability sourceArtifactAvailability(const SourceArtifact &artifact);
