#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// Meeting folders on disk as a meeting tool leaves them, below a temporary folder of their own: each meeting
// is a folder holding a few seconds of real speech (spoken for the first meeting, then copied) and whatever
// supporting files the test asks for.
class MeetingFolders {
public:
    MeetingFolders();

    // An absolute path below the root.
    QString path(const QString &relativePath) const;
    // The file of speech every meeting holds a copy of, spoken the first time it is asked for.
    QString speech() const;

    // The meeting folder at the relative path, created with its parents, holding "<folder name>.m4a" and the
    // extra files (relative to the meeting folder, with their contents). Its modification time, which becomes
    // the recording's import date, is set last.
    QString meeting(const QString &relativePath, const QDateTime &modified,
                    const QMap<QString, QByteArray> &files = {}) const;

private:
    QTemporaryDir m_root;
    QString m_speech;
};
