#pragma once

#include "models/Error.h"

#include <QString>

// The one temporary folder of our own: converted audio, the whisper tool's output and shared exports hold
// private meeting content and never sit loose in a shared /tmp. It is "Quorvane" below $XDG_RUNTIME_DIR, which
// the standard keeps private to the user, when that folder is ours and closed to others; else a folder made
// afresh for this process below the system's temporary folder, whose name nobody can claim first. A folder
// that is not a real folder owned by this user and closed to everyone else is refused rather than used.
Result<QString> privateTemporaryFolder();
