#pragma once

#include "models/Error.h"

#include <QString>

#include <optional>

// The user's folders as the environment names them, byte for byte: Qt decodes their names, and turns one that is
// not UTF-8 into the name of another folder. The home folder is $HOME, else the user's own entry.
QString homeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ".config" in the home folder.
QString configurationHome();

// The per-user folder that holds everything Quorvane stores: "Quorvane" in the XDG data home ($XDG_DATA_HOME when
// it is an absolute path, else ".local/share" in the home folder). Tests give their own environment. Creates
// nothing.
QString applicationSupportFolder();

// The folder the archive's stores keep their files in: the override when given (tests pass their own),
// else `applicationSupportFolder()`; created with its parents on every call, so a store asking for it can
// write there at once. It holds private meetings: it is closed to other users (mode 0700), also when an
// earlier version made it open.
Result<QString> archiveFolder(const std::optional<QString> &override);

// The folder the application's settings (QSettings of the user's scope) live in, the configuration home, made
// when missing and named so that QSettings reaches it (see `qtReachableFolder`).
QString settingsFolder();
