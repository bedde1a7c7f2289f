#include "DecodedNames.h"
#include "HeldFile.h"
#include "MediaFixtures.h"
#include "NativeTreeRemoval.h"
#include "PrivateSessionBus.h"
#include "SpecialFiles.h"
#include "TranscriptBuilders.h"
#include "WhisperStandIn.h"
#include "platform/FileContents.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <csignal>

#include <sys/stat.h>

namespace {

// An X server of the test's own, on a display number no other test process starts from.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        // Not the server's own choice of the lowest free number: a server of a test running beside this one, shutting
        // down just as this one takes its freed number, would unlink this one's socket with its own. Each process
        // starts from a number of its own and moves on while a number is taken.
        const int first = 100 + int(QCoreApplication::applicationPid() % 800) * 10;
        for (int display = first; display < first + 10 && m_name.isEmpty(); ++display)
            m_name = started(display);
    }

    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished(10000);
    }

    const QString &name() const { return m_name; }

    // The ids of the application windows with exactly this title, mapped or not. Qt's own helper windows carry
    // no window class, so they are left out.
    QStringList windowsTitled(const QString &title) const
    {
        const QByteArray titled = '"' + title.toUtf8() + "\": (\"";
        QStringList ids;
        for (const QByteArray &line : xwininfo({QStringLiteral("-root"), QStringLiteral("-tree")}).split('\n')) {
            if (line.contains(titled))
                ids.append(QString::fromLatin1(line.trimmed().split(' ').first()));
        }
        return ids;
    }

    bool showsWindow(const QString &title) const
    {
        const QStringList ids = windowsTitled(title);
        return std::ranges::any_of(ids, [&](const QString &id) {
            return xwininfo({QStringLiteral("-id"), id}).contains("Map State: IsViewable");
        });
    }

private:
    // The server writes its display number to the given descriptor once it accepts clients; it ends at once when
    // the number is taken. Without -noreset it starts over each time its last client leaves: a window lookup
    // ending just as the application connects would turn the application away.
    QString started(int display)
    {
        const QString name = QLatin1Char(':') + QString::number(display);
        m_server.start(QStringLiteral("Xvfb"),
                       {name, QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x800x24")});
        if (!m_server.waitForStarted(10000))
            return {};
        while (!m_server.canReadLine() && m_server.waitForReadyRead(20000)) {
        }
        if (m_server.readLine().trimmed() == QByteArray::number(display))
            return name;
        m_server.kill();
        m_server.waitForFinished(10000);
        return {};
    }

    QByteArray xwininfo(QStringList arguments) const
    {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), QStringList{QStringLiteral("-display"), m_name} + arguments);
        info.waitForFinished(10000);
        return info.readAllStandardOutput();
    }

    QProcess m_server;
    QString m_name;
};

// The real executable on a display of its own, with a home, runtime folder and session bus of its own.
class ApplicationLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QString dataFile(const QString &name) const { return home.filePath(QStringLiteral(".local/share/Quorvane/") + name); }

    void launch(QProcess &process) const { launch(process, runtime); }

    // With no runtime folder, as after su. The home and its XDG folders are the test's own below `home`, or, when
    // asked for, whatever this process's environment holds, byte for byte.
    void launch(QProcess &process, const std::optional<QString> &runtimeFolder, bool homeOfThisProcess = false) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!homeOfThisProcess) {
            environment.insert(QStringLiteral("HOME"), home.path());
            environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        }
        if (runtimeFolder)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), *runtimeFolder);
        else
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(QUORVANE_EXECUTABLE), {});
    }

    // Starts the application, waits for its window, then ends it as a desktop session does.
    void expectWindowThenCleanQuit()
    {
        QProcess application;
        launch(application);
        ASSERT_TRUE(application.waitForStarted(10000));
        const bool shown = QTest::qWaitFor(
            [&] { return application.state() != QProcess::Running || display.showsWindow(QStringLiteral("Quorvane")); }, 60000);
        ASSERT_TRUE(shown && application.state() == QProcess::Running) << application.readAll().toStdString();

        application.terminate();
        ASSERT_TRUE(application.waitForFinished(30000));
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
        const QByteArray output = application.readAll();
        EXPECT_EQ(application.exitCode(), 0) << output.toStdString();
        // The session's log says what ended it.
        EXPECT_TRUE(output.contains("Quorvane is quitting: it received SIGTERM from process "
                                    + QByteArray::number(QCoreApplication::applicationPid())))
            << output.toStdString();
        EXPECT_FALSE(QFile::exists(dataFile(QStringLiteral(".quorvane.lock"))));
    }

    VirtualDisplay display;
    PrivateSessionBus bus;
    QTemporaryDir home;
    QString runtime = home.filePath(QStringLiteral("runtime"));
};

TEST_F(ApplicationLaunchTest, AnEmptyHomeShowsTheWindow)
{
    expectWindowThenCleanQuit();
}

TEST_F(ApplicationLaunchTest, ADamagedQueueFileAndPeopleCatalogStillShowTheWindow)
{
    writeTextFile(dataFile(QStringLiteral("AutoTranscriptionQueue.json")), "{\"items\": [");
    writeTextFile(dataFile(QStringLiteral("People.json")), "not a catalog");
    expectWindowThenCleanQuit();
    EXPECT_EQ(QFile(dataFile(QStringLiteral("People.json"))).size(), qint64(qstrlen("not a catalog")));
}

TEST_F(ApplicationLaunchTest, ASecondLaunchLeavesTheFirstRunningAndOpensNoWindowOfItsOwn)
{
    QProcess first;
    launch(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.showsWindow(QStringLiteral("Quorvane")); }, 60000))
        << first.readAll().toStdString();

    QProcess second;
    launch(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(display.windowsTitled(QStringLiteral("Quorvane")).size(), 1);

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(30000));
}

// A second login, su or a remote session starts with a runtime folder of its own, or with none: a launch from
// there still finds the application running on the same archive and opens no window of its own.
TEST_F(ApplicationLaunchTest, ALaunchFromAnotherSessionFindsTheOneRunningOnTheSameArchive)
{
    QProcess first;
    launch(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.showsWindow(QStringLiteral("Quorvane")); }, 60000))
        << first.readAll().toStdString();

    const QString otherRuntime = home.filePath(QStringLiteral("other-runtime"));
    ASSERT_TRUE(QDir().mkpath(otherRuntime));
    ASSERT_TRUE(QFile::setPermissions(otherRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const struct {
        const char *name;
        std::optional<QString> runtimeFolder;
    } sessions[] = {
        {"another runtime folder", otherRuntime},
        {"no runtime folder", std::nullopt},
    };
    for (const auto &session : sessions) {
        QProcess later;
        launch(later, session.runtimeFolder);
        ASSERT_TRUE(later.waitForFinished(30000)) << session.name;
        EXPECT_EQ(later.exitCode(), 0) << session.name << ": " << later.readAll().toStdString();
        EXPECT_EQ(first.state(), QProcess::Running) << session.name;
        EXPECT_EQ(display.windowsTitled(QStringLiteral("Quorvane")).size(), 1) << session.name;
    }

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(30000));
}

// Transcripts that are no files, and one whose reads the system never answers (a network folder gone), do not
// keep the application from starting, nor from ending when it is asked to: the reading worker is left behind.
TEST_F(ApplicationLaunchTest, TranscriptsThatAreNoFilesOrNeverAnswerDoNotKeepTheProcessFromEnding)
{
    const QString transcripts = dataFile(QStringLiteral("Transcripts"));
    ASSERT_TRUE(QDir().mkpath(transcripts));
    ASSERT_TRUE(writeTranscriptFile(QDir(transcripts).filePath(QStringLiteral("Readable.quorvane.json")),
                                    transcriptOf(home.filePath(QStringLiteral("Meetings/Readable")), QStringLiteral("Readable"))));
    std::vector<std::unique_ptr<SpecialFileAt>> special;
    for (const SpecialFileCase &specialCase : specialFileCases()) {
        special.push_back(std::make_unique<SpecialFileAt>(
            specialCase.kind, QDir(transcripts).filePath(QStringLiteral("%1.quorvane.json").arg(int(specialCase.kind)))));
        ASSERT_TRUE(special.back()->isMade()) << specialCase.name;
    }
    HeldFile stuck(QDir(transcripts).filePath(QStringLiteral("Stuck.quorvane.json")), std::chrono::minutes(2));
    ASSERT_TRUE(stuck.isMade());

    QProcess application;
    launch(application);
    ASSERT_TRUE(application.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return application.state() != QProcess::Running || display.showsWindow(QStringLiteral("Quorvane")); }, 60000));
    ASSERT_EQ(application.state(), QProcess::Running) << application.readAll().toStdString();
    // The count of saved transcripts, started with the window, reads the archive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stuck.hasHeldAReader(); }, 30000));

    application.terminate();
    const bool ended = application.waitForFinished(30000);
    stuck.release();
    if (!ended) {
        application.kill();
        application.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "the application waited for the stuck read";
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.exitCode(), 0) << application.readAll().toStdString();
}

// A later launch that finds the running application but gets no answer from it (its window's loop stopped) says
// so in a window of its own, rather than end as if it had brought the running one to the front.
TEST_F(ApplicationLaunchTest, ALaterLaunchThatTheRunningOneDoesNotAnswerSaysSo)
{
    QProcess first;
    launch(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.showsWindow(QStringLiteral("Quorvane")); }, 60000))
        << first.readAll().toStdString();
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);

    QProcess later;
    launch(later);
    ASSERT_TRUE(later.waitForStarted(10000));
    const bool told = QTest::qWaitFor(
        [&] { return later.state() != QProcess::Running || display.windowsTitled(QStringLiteral("Quorvane")).size() == 2; },
        60000);
    const bool stillAsking = later.state() == QProcess::Running;
    const QByteArray output = later.readAll();
    later.kill();
    later.waitForFinished(10000);
    ::kill(pid_t(first.processId()), SIGCONT);
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(30000));

    ASSERT_TRUE(told);
    ASSERT_TRUE(stillAsking) << "the later launch ended with " << later.exitCode() << ": " << output.toStdString();
    EXPECT_TRUE(output.contains("Quorvane is already running but does not answer.")) << output.toStdString();
}

// A home whose name is not UTF-8: the archive an earlier run left there is the one used, the running application
// holds its lock there, its settings are written to the configuration folder there, and nothing is made beside
// them under a decoded name.
TEST_F(ApplicationLaunchTest, AHomeNamedOutsideUtf8IsUsedAsItIsNamed)
{
    const QByteArray namedHome = QFile::encodeName(home.path()) + "/Ren\xe9\xff\xfe";
    ASSERT_EQ(::mkdir(namedHome.constData(), 0700), 0);
    const NativeTreeRemoval removal(pathFromNative(namedHome));
    const QString archive = pathFromNative(namedHome + "/.local/share/Quorvane");
    ASSERT_TRUE(writeTranscriptFile(archive + QStringLiteral("/Transcripts/Earlier.quorvane.json"),
                                    transcriptOf(QStringLiteral("/meetings/Earlier"), QStringLiteral("Earlier"))));
    const ScopedEnvironment homeVariable("HOME", namedHome);
    const ScopedEnvironment unsetData("XDG_DATA_HOME", QByteArray());
    const ScopedEnvironment unsetConfiguration("XDG_CONFIG_HOME", QByteArray());
    const ScopedEnvironment unsetCache("XDG_CACHE_HOME", QByteArray());

    QProcess application;
    launch(application, runtime, true);
    ASSERT_TRUE(application.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return application.state() != QProcess::Running || display.showsWindow(QStringLiteral("Quorvane")); }, 60000));
    ASSERT_EQ(application.state(), QProcess::Running) << application.readAll().toStdString();
    struct stat status {};
    EXPECT_EQ(::stat(nativePath(archive + QStringLiteral("/.quorvane.lock")).constData(), &status), 0);
    application.terminate();
    ASSERT_TRUE(application.waitForFinished(30000));
    EXPECT_EQ(application.exitCode(), 0) << application.readAll().toStdString();

    const Result<QByteArray> settings = readFileContents(pathFromNative(namedHome + "/.config/Quorvane/Quorvane.conf"));
    ASSERT_TRUE(settings) << settings.error().message.toStdString();
    EXPECT_TRUE(settings->contains("geometry")) << "the window's size was not kept";
    EXPECT_TRUE(readFileContents(archive + QStringLiteral("/Transcripts/Earlier.quorvane.json")));
    EXPECT_EQ(decodedNamesBelow(home.path()), QStringList());
}

} // namespace
