#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A folder chain whose deepest entry has a path too long for the system to look it up, while its folder can
// still be listed: an entry whose flags cannot be read, even for a privileged user. Made and removed
// through folder handles, since the path names cannot reach it.
class UnreachableEntry {
public:
    explicit UnreachableEntry(const QString &parent);
    ~UnreachableEntry();

    UnreachableEntry(const UnreachableEntry &) = delete;
    UnreachableEntry &operator=(const UnreachableEntry &) = delete;

private:
    QByteArray m_name = QByteArray(250, 'n');
    QList<int> m_folders;
};
