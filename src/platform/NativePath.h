#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

// A Linux file name is bytes, and nothing makes them UTF-8: a folder copied from an older system or a camera
// may be named "Rec\xe9" in Latin-1. Qt's own file names decode such bytes to U+FFFD, which leads back to no
// file, so every path we hold is our own lossless text form of the bytes instead: UTF-8 decoded as usual, and
// each byte that is no part of valid UTF-8 kept as the lone surrogate U+DC80 + (byte - 0x80), a code unit that
// valid UTF-8 never decodes to. Only our own native calls read such a path; Qt's file classes would not find it.

// The path's bytes, for a call to the system or a library.
QByteArray nativePath(QStringView path);

// The text form of bytes the system gave us (a folder's entry, a path in a URL); `nativePath` gives them back.
QString pathFromNative(QByteArrayView bytes);

// Whether the path holds bytes that are not UTF-8, which reach nothing that takes its names as Qt text.
bool holdsUndecodedBytes(QStringView path);

// The "file:" URL of a path, its bytes percent-encoded as they are, so that a desktop or media library that
// decodes it reaches the very file.
QUrl fileURL(const QString &path);

// The path a local "file:" URL names, its percent-encoded bytes kept whether or not they are UTF-8; empty for
// any other URL.
QString pathFromFileURL(const QUrl &url);

// A path by which Qt's own file classes (QFile, QSaveFile, QLockFile, QSettings) and child programs reach the very
// folder `folder` names: the folder itself when its bytes are UTF-8, else the folder kept open for the life of the
// process and named through /proc ("/proc/<pid>/fd/<n>", which children can follow too), since Qt would encode
// the bytes that are not UTF-8 as others. The folder itself, leading elsewhere, when it cannot be opened.
QString qtReachableFolder(const QString &folder);
