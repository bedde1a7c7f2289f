#include "UnprivilegedFileAccess.h"

#include <QDirIterator>
#include <QFile>

#include <sys/fsuid.h>
#include <unistd.h>

namespace {

// The user and group "nobody".
constexpr uid_t ordinaryUser = 65534;
constexpr gid_t ordinaryGroup = 65534;

} // namespace

UnprivilegedFileAccess::UnprivilegedFileAccess(const QString &tree)
{
    if (::geteuid() != 0)
        return;
    ::lchown(QFile::encodeName(tree).constData(), ordinaryUser, ordinaryGroup);
    QDirIterator entries(tree, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        ::lchown(QFile::encodeName(entries.next()).constData(), ordinaryUser, ordinaryGroup);
    // Leaving the superuser's file-system identity also drops the capabilities that pass over permission bits.
    ::setfsgid(ordinaryGroup);
    ::setfsuid(ordinaryUser);
    m_dropped = true;
}

UnprivilegedFileAccess::~UnprivilegedFileAccess()
{
    if (!m_dropped)
        return;
    ::setfsuid(0);
    ::setfsgid(0);
}
