#pragma once

#include "models/Error.h"

#include <QString>

#include <optional>

// The per-user folder that holds everything Quorvane stores ("Quorvane" in the XDG data home). Tests turn on
// QStandardPaths' test mode, which moves it below their own home folder. Creates nothing.
QString applicationSupportFolder();

// The folder the archive's stores keep their files in: the override when given (tests pass their own),
// else `applicationSupportFolder()`; created with its parents on every call, so a store asking for it can
// write there at once. It holds private meetings: it is closed to other users (mode 0700), also when an
// earlier version made it open.
Result<QString> archiveFolder(const std::optional<QString> &override);
