#pragma once

#include "models/Error.h"

#include <QString>

// A path for a reader that takes file names as Qt text: a child program (QProcess passes its arguments on as
// UTF-8) or the media framework (which is handed a URL Qt decodes to text). A path holding bytes that are not
// UTF-8 would reach such a reader as the name of some other file, so it is handed on as a symbolic link to it in
// our private temporary folder, named in plain letters and keeping the file's extension (a reader may go by
// it), for as long as this object lives; any other path is handed on as it is.
class PathForTextReaders {
public:
    // Fails when the link cannot be made, with the file system's reason.
    static Result<PathForTextReaders> of(const QString &path);

    PathForTextReaders(PathForTextReaders &&other) noexcept;
    PathForTextReaders &operator=(PathForTextReaders &&) = delete;
    ~PathForTextReaders();

    // What to hand the reader.
    const QString &path() const { return m_path; }

private:
    PathForTextReaders(QString path, bool linked);

    QString m_path;
    bool m_linked = false;
};
