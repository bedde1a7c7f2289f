#pragma once

#include "Error.h"

#include <QString>

// A path to hand a child program as an argument. QProcess passes its arguments on as UTF-8, so a path holding
// bytes that are not UTF-8 would reach the child as the name of some other file. Such a path is handed on as a
// symbolic link to it in our private temporary folder, named in plain letters and keeping the file's extension
// (a tool may go by it), for as long as this object lives; any other path is handed on as it is.
class ChildProcessPath {
public:
    // Fails when the link cannot be made, with the file system's reason.
    static Result<ChildProcessPath> of(const QString &path);

    ChildProcessPath(ChildProcessPath &&other) noexcept;
    ChildProcessPath &operator=(ChildProcessPath &&) = delete;
    ~ChildProcessPath();

    // What to put in the child's arguments.
    const QString &path() const { return m_path; }

private:
    ChildProcessPath(QString path, bool linked);

    QString m_path;
    bool m_linked = false;
};
