#include "platform/ApplicationSupport.h"

#include "platform/FileContents.h"
#include "platform/NativePath.h"

#include <QDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// The variable's bytes as a path, when it names an absolute one: the XDG rule, which takes a relative one for
// unset.
std::optional<QString> absolutePathOf(const char *variable)
{
    const QString path = pathFromNative(qgetenv(variable));
    return QDir::isAbsolutePath(path) ? std::optional(path) : std::nullopt;
}

QString userEntryHome()
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->pw_dir == nullptr)
        return QStringLiteral("/");
    return pathFromNative(found->pw_dir);
}

} // namespace

QString homeFolder()
{
    return absolutePathOf("HOME").value_or(userEntryHome());
}

QString configurationHome()
{
    return absolutePathOf("XDG_CONFIG_HOME").value_or(homeFolder() + QStringLiteral("/.config"));
}

QString applicationSupportFolder()
{
    const QString dataHome = absolutePathOf("XDG_DATA_HOME").value_or(homeFolder() + QStringLiteral("/.local/share"));
    return QDir::cleanPath(dataHome + QStringLiteral("/Quorvane"));
}

Result<QString> archiveFolder(const std::optional<QString> &override)
{
    const QString folder = override.value_or(applicationSupportFolder());
    if (VoidResult created = ensureFolder(folder); !created)
        return std::unexpected(created.error());
    // An archive folder made before folders were made private would otherwise stay open to every local user.
    const QByteArray nativeFolder = nativePath(folder);
    struct stat status {};
    if (::stat(nativeFolder.constData(), &status) == 0 && status.st_uid == ::getuid() && (status.st_mode & 077) != 0)
        ::chmod(nativeFolder.constData(), status.st_mode & 07700);
    return folder;
}

QString settingsFolder()
{
    const QString folder = configurationHome();
    (void)ensureFolder(folder);
    return qtReachableFolder(folder);
}
