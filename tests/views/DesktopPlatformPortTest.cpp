#include "PrivateSessionBus.h"
#include "platform/NativePath.h"
#include "views/frame/DesktopPlatformPort.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileDialog>
#include <QDesktopServices>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Stands in for the file manager's D-Bus interface and records what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList &uris, const QString &) { shown += uris; }
};

// Puts the file manager on the bus under its well-known name; its connection, or none when it could not.
std::optional<QDBusConnection> serve(PrivateSessionBus &bus, FakeFileManager &fileManager)
{
    QDBusConnection connection = bus.connect(QStringLiteral("file-manager"));
    if (!connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                   QDBusConnection::ExportAllSlots)
        || !connection.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return std::nullopt;
    return connection;
}

// Receives what QDesktopServices would hand to the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

TEST(DesktopPlatformPort, RevealsThroughTheFileManagerAndOpensTheFolderWhereNoneAnswers)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    OpenedUrls opened;

    DesktopPlatformPort lonely(bus.connect(QStringLiteral("lonely")));
    lonely.revealInFileManager(QStringLiteral("/meetings/Standup/audio.m4a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls.isEmpty(); }, 5000));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/meetings/Standup"))});

    FakeFileManager fileManager;
    const std::optional<QDBusConnection> managerConnection = serve(bus, fileManager);
    ASSERT_TRUE(managerConnection);
    const QDBusConnection application = bus.connect(QStringLiteral("application"));
    DesktopPlatformPort port(application);
    port.revealInFileManager(QStringLiteral("/meetings/Standup/audio file.m4a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, 5000));
    EXPECT_EQ(fileManager.shown, QStringList{QStringLiteral("file:///meetings/Standup/audio file.m4a")});
    ASSERT_TRUE(PrivateSessionBus::waitForDeliveries(*managerConnection, application));
    EXPECT_EQ(opened.urls.size(), 1);
}

TEST(DesktopPlatformPort, TheFileChooserOffersEveryMediaTypeInOneFilter)
{
    DesktopPlatformPort port(QDBusConnection::sessionBus());
    QStringList offered;
    QString selected;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        offered = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        dialog->reject();
    });
    const std::optional<QString> chosen = port.chooseFile({.chooser = {.title = QStringLiteral("Locate Media"), .message = {}, .acceptLabel = {}, .startFolder = {}},
                                                           .nameFilters = {QStringLiteral("*.3g2"), QStringLiteral("*.m4a"),
                                                                           QStringLiteral("*.mp4")}});
    EXPECT_EQ(chosen, std::nullopt);
    const QString media = QStringLiteral("Audio and video files (*.3g2 *.m4a *.mp4)");
    EXPECT_EQ(offered.value(0), media);
    EXPECT_EQ(selected, media);
}

TEST(DesktopPlatformPort, OpensAFileWithTheDesktopsDefaultApplication)
{
    OpenedUrls opened;
    DesktopPlatformPort port;
    port.open(QStringLiteral("/exports/Standup.html"));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/exports/Standup.html"))});
}

// The desktop gets the name's bytes, percent-encoded, where they are not UTF-8.
TEST(DesktopPlatformPort, OpensAndRevealsAPathNamedInLatin1ByItsBytes)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    OpenedUrls opened;
    FakeFileManager fileManager;
    ASSERT_TRUE(serve(bus, fileManager));
    DesktopPlatformPort port(bus.connect(QStringLiteral("application")));
    const QString file = pathFromNative("/meetings/R\xe9union/caf\xe9.m4a");

    port.open(file);
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first().toEncoded(), QByteArray("file:///meetings/R%E9union/caf%E9.m4a"));
    port.revealInFileManager(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, 5000));
    EXPECT_EQ(fileManager.shown, QStringList{QStringLiteral("file:///meetings/R%E9union/caf%E9.m4a")});
}

} // namespace

#include "DesktopPlatformPortTest.moc"
