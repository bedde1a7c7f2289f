#include "DesktopPlatformPort.h"
#include "PrivateSessionBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileDialog>
#include <QDesktopServices>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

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
    QDBusConnection managerConnection = bus.connect(QStringLiteral("file-manager"));
    ASSERT_TRUE(managerConnection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                                 QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(managerConnection.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    const QDBusConnection application = bus.connect(QStringLiteral("application"));
    DesktopPlatformPort port(application);
    port.revealInFileManager(QStringLiteral("/meetings/Standup/audio file.m4a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, 5000));
    EXPECT_EQ(fileManager.shown, QStringList{QStringLiteral("file:///meetings/Standup/audio file.m4a")});
    ASSERT_TRUE(PrivateSessionBus::waitForDeliveries(managerConnection, application));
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

} // namespace

#include "DesktopPlatformPortTest.moc"
