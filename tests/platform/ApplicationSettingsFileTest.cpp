#include "QStringPrinting.h"
#include "platform/ApplicationSettingsFile.h"
#include "platform/FileContents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ApplicationSettingsFileTest : public ::testing::Test {
protected:
    // The settings kept aside as damaged, each removed once looked at.
    QList<QByteArray> takeKeptAside()
    {
        QList<QByteArray> kept;
        const QDir folder = QFileInfo(path).dir();
        for (const QString &name : folder.entryList({QStringLiteral("Quorvane.unreadable-*")}, QDir::Files)) {
            kept.append(readFileContents(folder.filePath(name)).value_or(QByteArray()));
            QFile::remove(folder.filePath(name));
        }
        return kept;
    }

    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("Quorvane/Quorvane.conf"));
};

} // namespace

// Whatever cut a settings file short kept its start, and a file of ours lists the keys written into it: cut at any
// byte, emptied or cut right after its first line alike, the file is kept aside as it was and never read as fresh
// settings; the whole file is read as it is.
TEST_F(ApplicationSettingsFileTest, ASettingsFileCutAtAnyByteIsKeptAsideAndNeverTakenForFreshSettings)
{
    ASSERT_EQ(prepareApplicationSettingsFile({}, path), std::nullopt);
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("recordingSourcesV2"), QByteArray(R"([{"path":"/meetings/Inbox"}])"));
        settings.setValue(QStringLiteral("selectedTranscriptionLanguage"), QStringLiteral("english"));
        settings.setValue(QStringLiteral("MainWindow/sidebarWidth"), 260);
        ASSERT_TRUE(writeSettings(settings));
    }
    const QByteArray whole = readFileContents(path).value();
    ASSERT_TRUE(whole.startsWith("[General]\n.listsWrittenKeys=true\n")) << whole.toStdString();

    EXPECT_EQ(prepareApplicationSettingsFile({}, path), std::nullopt);
    EXPECT_EQ(readFileContents(path).value(), whole);
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const QByteArray cut = whole.first(length);
        ASSERT_TRUE(writeFileAtomically(path, cut));
        ASSERT_TRUE(prepareApplicationSettingsFile({}, path)) << "cut after " << length << " bytes: " << cut.toStdString();
        ASSERT_EQ(takeKeptAside(), QList<QByteArray>{cut}) << length;
    }
}

// A file an older version wrote, without the list of its keys, is read as it is and gets the list, opened by the
// first key, so that from then on a cut of it is found too.
TEST_F(ApplicationSettingsFileTest, AnOlderVersionsFileKeepsItsSettingsAndGetsTheListFirst)
{
    const struct {
        const char *name;
        QByteArray contents;
    } cases[] = {
        {"general settings first", "[General]\nselectedTranscriptionLanguage=english\n\n[MainWindow]\nsidebarWidth=260\n"},
        {"window settings first", "[MainWindow]\nsidebarWidth=260\n\n[General]\nselectedTranscriptionLanguage=english\n"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(writeFileAtomically(path, test.contents));
        ASSERT_EQ(prepareApplicationSettingsFile({}, path), std::nullopt);
        EXPECT_EQ(takeKeptAside(), QList<QByteArray>());
        const QByteArray listed = readFileContents(path).value();
        EXPECT_TRUE(listed.startsWith("[General]\n.listsWrittenKeys=true\n")) << listed.toStdString();
        {
            const QSettings settings(path, QSettings::IniFormat);
            EXPECT_EQ(settings.value(QStringLiteral("selectedTranscriptionLanguage")).toString(), QStringLiteral("english"));
            EXPECT_EQ(settings.value(QStringLiteral("MainWindow/sidebarWidth")).toInt(), 260);
        }

        const QByteArray firstLineOnly = listed.first(listed.indexOf('\n') + 1);
        ASSERT_TRUE(writeFileAtomically(path, firstLineOnly));
        EXPECT_TRUE(prepareApplicationSettingsFile({}, path));
        EXPECT_EQ(takeKeptAside(), QList<QByteArray>{firstLineOnly});
        QFile::remove(path);
    }
}
