#pragma once

#include "models/Error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <limits>

struct stat;

// Whole-file reads and writes. Every write is atomic: a reader (or a crash) sees the old content or the new,
// never a mix.

// Larger than any People catalog, queue or recording index Quorvane writes (each would need well over a hundred
// thousand records), and small enough to be read in a moment.
constexpr qint64 largestStoreFileSize = 64 * 1024 * 1024;

// Why a file that is there was not read; asked of the error with `Error::is`.
enum class FileRefusal {
    // A folder, a named pipe, a socket or a device, also at the end of a symbolic link: a pipe would hold the
    // reader until someone writes to it, and a device such as /dev/zero never ends.
    notRegularFile,
    // Larger than its reader takes.
    tooLarge,
};

// The regular file at `path`, opened for reading: the descriptor, and the file's status as the descriptor
// gives it. The open never waits (a named pipe without a writer would hold it for good) and what is checked is
// what was opened, so a file swapped for a pipe in between is refused all the same. The caller closes it.
Result<int> openRegularFileForReading(const QString &path, struct stat &status);

// The whole of a regular file. A file larger than `largestSize` is refused unread, as damaged: a store's file
// of that size is none that Quorvane wrote, and reading it would only keep the user waiting, or take more memory
// than the machine has.
Result<QByteArray> readFileContents(const QString &path, qint64 largestSize = std::numeric_limits<qint64>::max());

// The file system's error for a file or folder that could not be read: its name and the reason.
Error fileReadError(const QString &path, const QString &reason);
// The same for an errno code.
Error fileReadError(const QString &path, int errorCode);

// The top-level object of a JSON file; the read error or the decoding error otherwise.
Result<QJsonObject> readJsonObject(const QString &path, qint64 largestSize = std::numeric_limits<qint64>::max());

// Whose a written file is. A stored file is one of our own (the archive, models, settings files of ours): it
// is readable by its owner only, and its folder is ours, so a write there also sweeps away the temporary files
// that earlier writes cut off by a crash left behind (those older than an hour). A file handed on (an export
// to a place the user chose) gets the access the umask gives, and its folder is left as it is.
enum class FileUse { stored, handedOn };

// Replaces the file's content in one step, creating missing parent folders. The content goes to a temporary file
// beside it that is written in full and synced to disk before it is renamed into place; when any step fails (a
// full disk, say) the file is left exactly as it was and the error gives the file system's reason.
VoidResult writeFileAtomically(const QString &path, const QByteArray &contents, FileUse use = FileUse::stored);

// Writes a stored file only when nothing exists at `path`: the content goes to a temporary file beside it that
// is hard-linked into place, so two writers racing for the same path cannot both win. True when written,
// false when something already existed; the temporary file is removed on every path.
Result<bool> writeFileIfAbsent(const QString &path, const QByteArray &contents);

// A free name beside `path` for keeping a file that could not be read out of the way, for someone to look at:
// its base name + ".unreadable-" + the time in UTC, then "-2", "-3"... when taken, and its suffix
// ("AutoTranscriptionQueue.unreadable-20260302T090000Z.json").
QString unreadableFileAsideName(const QString &path);
// Moves the file at `path` to `unreadableFileAsideName(path)` in one step, byte for byte: where it went.
Result<QString> setFileAside(const QString &path);

// The folder, created with its parents when missing. A folder made here is closed to other users (mode 0700):
// every folder we make holds data of our own.
VoidResult ensureFolder(const QString &path);

// `stem` + `ending` as a file name in `folder`. Where that name, with the temporary name a write above gives
// it, would be too long for the folder's file system, the stem is shortened at a character boundary until it
// fits; a name that fits stays as it is.
QString fittedFileName(const QString &folder, const QString &stem, const QString &ending);
