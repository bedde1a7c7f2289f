#pragma once

#include "Error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Whole-file reads and writes. Every write is atomic: a reader (or a crash) sees the old content or the new,
// never a mix.

Result<QByteArray> readFileContents(const QString &path);

// The file system's error for a file or folder that could not be read: its name and the reason.
Error fileReadError(const QString &path, const QString &reason);
// The same for an errno code.
Error fileReadError(const QString &path, int errorCode);

// The top-level object of a JSON file; the read error or the decoding error otherwise.
Result<QJsonObject> readJsonObject(const QString &path);

// Replaces the file's content in one step, creating missing parent folders.
VoidResult writeFileAtomically(const QString &path, const QByteArray &contents);

// Writes the file only when nothing exists at `path`: the content goes to a temporary file beside it that is
// hard-linked into place, so two writers racing for the same path cannot both win. True when written,
// false when something already existed; the temporary file is removed on every path.
Result<bool> writeFileIfAbsent(const QString &path, const QByteArray &contents);

// The folder, created with its parents when missing.
VoidResult ensureFolder(const QString &path);
