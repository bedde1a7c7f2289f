/*
 * Checks that folder names taken from the environment keep their exact bytes, from the variable
 * through QString paths to the disk. Each test makes names that are not valid UTF-8 below a
 * temporary root and points HOME or the XDG variables at them. It then compares the resulting
 * paths as native bytes, or looks for the file on disk, and finally searches the root for names
 * that were decoded on the way.
 */
#include "DecodedNames.h"
#include "NativeTreeRemoval.h"
#include "WhisperStandIn.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileIdentity.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The user's folders are the ones the environment names, byte for byte, also when their names are not UTF-8; a
// relative XDG folder counts as unset.
TEST(ApplicationSupport, TheUsersFoldersAreTheOnesTheEnvironmentNamesByteForByte)
{
    QTemporaryDir root;
    const QByteArray home = QFile::encodeName(root.path()) + "/Ren\xe9\xff\xfe";
    const QByteArray elsewhere = QFile::encodeName(root.path()) + "/\xfe data";
    // Declared after the root, these two are destroyed before it, while the temporary folder still
    // exists.
    const NativeTreeRemoval removeHome(pathFromNative(home));
    const NativeTreeRemoval removeElsewhere(pathFromNative(elsewhere));
    // The archive path ends in Quorvane, while the settings path is the configuration home itself.
    // The second case expects the same folders as the first, since "data" and "config" are
    // relative.
    const struct {
        const char *name;
        QByteArray dataHome;
        QByteArray configurationHome;
        QByteArray archive;
        QByteArray settings;
    } cases[] = {
        {"below the home", QByteArray(), QByteArray(), home + "/.local/share/Quorvane", home + "/.config"},
        {"relative XDG folders", "data", "config", home + "/.local/share/Quorvane", home + "/.config"},
        {"XDG folders of their own", elsewhere + "/share", elsewhere + "/config", elsewhere + "/share/Quorvane",
         elsewhere + "/config"},
    };
    // HOME holds for the whole loop; the two XDG guards inside it end with each turn, so one case
    // does not reach into the next.
    const ScopedEnvironment homeVariable("HOME", home);
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const ScopedEnvironment dataHome("XDG_DATA_HOME", testCase.dataHome);
        const ScopedEnvironment configurationHomeVariable("XDG_CONFIG_HOME", testCase.configurationHome);
        EXPECT_EQ(nativePath(homeFolder()), home);
        EXPECT_EQ(nativePath(applicationSupportFolder()), testCase.archive);
        EXPECT_EQ(nativePath(configurationHome()), testCase.settings);

        // The test itself never creates the home or its subfolders, so the folder found afterwards
        // comes from the calls made here.
        const Result<QString> archive = archiveFolder(std::nullopt);
        ASSERT_TRUE(archive) << archive.error().message.toStdString();
        EXPECT_TRUE(isFolder(pathFromNative(testCase.archive)));
    }
    EXPECT_EQ(decodedNamesBelow(root.path()), QStringList());
}

// The settings, which only Qt's own classes read and write, reach the configuration home the environment names,
// whatever its name.
TEST(ApplicationSupport, TheSettingsReachTheConfigurationHomeWhateverItsName)
{
    QTemporaryDir root;
    const QByteArray configuration = QFile::encodeName(root.path()) + "/R\xe9glages";
    const NativeTreeRemoval removal(pathFromNative(configuration));
    const ScopedEnvironment configurationHomeVariable("XDG_CONFIG_HOME", configuration);
    {
        // The block ends this object before the file is looked at. sync() writes the value out at
        // once, so that status() can tell of a failed write.
        QSettings settings(QDir(settingsFolder()).filePath(QStringLiteral("Quorvane/Quorvane.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("language"), QStringLiteral("english"));
        settings.sync();
        EXPECT_EQ(settings.status(), QSettings::NoError);
    }
    // Asks the system with the raw bytes, past Qt's handling of names: success means the file lies
    // under the very name the environment gave, and not under a converted one.
    struct stat status {};
    EXPECT_EQ(::stat((configuration + "/Quorvane/Quorvane.conf").constData(), &status), 0);
    const QSettings again(QDir(settingsFolder()).filePath(QStringLiteral("Quorvane/Quorvane.conf")), QSettings::IniFormat);
    EXPECT_EQ(again.value(QStringLiteral("language")).toString(), QStringLiteral("english"));
    EXPECT_EQ(decodedNamesBelow(root.path()), QStringList());
}
