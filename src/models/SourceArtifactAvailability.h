#pragma once

// How a supporting file compares with its snapshot; judged each time it is shown, never stored.
enum class SourceArtifactAvailability { current, changed, missing };
