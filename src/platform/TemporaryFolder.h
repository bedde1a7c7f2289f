#pragma once

#include "Error.h"

#include <QString>

// The one temporary folder of our own, below the system's temporary folder: converted audio, the whisper
// tool's output and shared exports hold private meeting content and never sit loose in a shared /tmp.
// Created with mode 0700 on first use; a folder of that name that is not a real folder owned by this user
// and closed to everyone else is refused rather than used.
Result<QString> privateTemporaryFolder();
