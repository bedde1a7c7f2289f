/*
 * Starts the whole application over a prepared home and checks it from outside, through its menus,
 * windows, view model and files. What a test needs in the settings, the archive or the environment
 * is put there before makeApp, so that the application finds it as it starts. After
 * showMainWindow, waitUntil runs the event loop until background work shows in the view model. The
 * last tests prepare the settings file itself, damaged or very large, and check what the next
 * start makes of it.
 */
#include "ApplicationFixture.h"
#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "MeetingFolders.h"
#include "QStringPrinting.h"
#include "RecordingImporting.h"
#include "WhisperStandIn.h"
#include "platform/ApplicationSettingsFile.h"
#include "platform/FileContents.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingNotificationService.h"
#include "services/RecordingSourceStore.h"
#include "views/frame/MainWindow.h"
#include "views/frame/WatchedRecordingNotificationRouter.h"
#include "views/settings/SettingsWindow.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <functional>

namespace {

// GoogleTest builds this class anew for each test. The application is a local of the test body, so
// it is destroyed before the home and the folders it works in.
class QuorvaneAppTest : public ::testing::Test {
protected:
    // Compares the texts exactly, with the ampersand of the shortcut and the single ellipsis
    // character. A miss is recorded as a failure and gives null, while the callers trigger the
    // result directly.
    QAction *menuItem(QuorvaneApp &app, const QString &menuTitle, const QString &text) const
    {
        for (QAction *entry : app.mainWindow().menuBar()->actions()) {
            if (entry->text() != menuTitle)
                continue;
            for (QAction *candidate : entry->menu()->actions()) {
                if (candidate->text() == text)
                    return candidate;
            }
        }
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }

    // One meeting in a remembered folder, and the recording it is parsed into.
    MeetingRecording rememberMeeting(const QString &name)
    {
        const QString folder = meetings.meeting(name, QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
        QSettings settings;
        // Stored before the application is made, so the folder is already a remembered one at its
        // start.
        RecordingSourceStore(settings).add(folder);
        const auto parsed = RecordingFolderParser().recordings(folder);
        EXPECT_TRUE(parsed && parsed->size() == 1);
        return parsed ? parsed->value(0) : MeetingRecording{};
    }

    ApplicationFixture fixture;
    MeetingFolders meetings;
};

TEST_F(QuorvaneAppTest, TheMainWindowCarriesTheMenusAndTheSettingsWindowIsOneReusedWindow)
{
    const auto app = fixture.makeApp();
    app->showMainWindow();
    MainWindow &window = app->mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(window.menuBar()->actions().size(), 4);

    menuItem(*app, QStringLiteral("&File"), QStringLiteral("Settings…"))->trigger();
    SettingsWindow &settings = app->settingsWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&settings));
    EXPECT_FALSE(settings.isModal());

    // Asked for again from behind the main window, the same window comes to the front.
    app->showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    menuItem(*app, QStringLiteral("&File"), QStringLiteral("Settings…"))->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&settings));
    int settingsWindows = 0;
    // Hidden windows are left out, so the count is of settings windows on screen.
    for (QWidget *topLevel : QApplication::topLevelWidgets())
        settingsWindows += qobject_cast<SettingsWindow *>(topLevel) && topLevel->isVisible() ? 1 : 0;
    EXPECT_EQ(settingsWindows, 1);

    // Closing it, even as the only window on screen, does not end the application.
    window.hide();
    // Qt ends the application on this signal by default. The spy is set up after the main window
    // is hidden, so it watches only the closing of the settings window.
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    EXPECT_TRUE(settings.close());
    // An empty spy proves something only once the events queued by the closing have run.
    ASSERT_TRUE(waitForQueuedEvents());
    EXPECT_TRUE(lastWindowClosed.isEmpty());
    app->showSettings();
    EXPECT_TRUE(settings.isVisible());
}

TEST_F(QuorvaneAppTest, TheViewMenuTogglesTheWindowsSidebar)
{
    rememberMeeting(QStringLiteral("Standup"));
    const auto app = fixture.makeApp();
    app->showMainWindow();
    // The state is read only once the sidebar is available, and then compared with its own
    // opposite, so the test holds whether the sidebar starts shown or hidden.
    ASSERT_TRUE(waitUntil([&] { return app->viewModel().navigation().isSidebarAvailable(); }));
    const bool visible = app->viewModel().navigation().isSidebarVisible();
    menuItem(*app, QStringLiteral("&View"), QStringLiteral("Toggle Sidebar"))->trigger();
    EXPECT_EQ(app->viewModel().navigation().isSidebarVisible(), !visible);
}

TEST_F(QuorvaneAppTest, AnUnreadableQueueAndPeopleCatalogLeaveTheApplicationStartedWithTheReasons)
{
    // Neither file is valid JSON: the object has no quoted key and no end, and the array is never
    // closed.
    writeTextFile(QDir(fixture.archive()).filePath(QStringLiteral("AutoTranscriptionQueue.json")), "{ not json");
    writeTextFile(QDir(fixture.archive()).filePath(QStringLiteral("People.json")), "[1, 2");

    const auto app = fixture.makeApp();
    app->showMainWindow();

    EXPECT_TRUE(QTest::qWaitForWindowExposed(&app->mainWindow()));
    EXPECT_TRUE(app->viewModel().autoTranscriptionQueue().snapshot().isPaused);
    ASSERT_TRUE(app->viewModel().statusAlerts().errorMessage());
    EXPECT_TRUE(app->viewModel().statusAlerts().errorMessage()->startsWith(
        QStringLiteral("The automatic transcription queue could not be loaded: ")));
}

TEST_F(QuorvaneAppTest, AClickOnANotificationBringsTheWindowForwardAndOpensItsRecording)
{
    const MeetingRecording standup = rememberMeeting(QStringLiteral("Standup"));
    const auto app = fixture.makeApp();
    app->showMainWindow();
    ASSERT_TRUE(waitUntil([&] { return app->viewModel().recordings().recordingChoices().size() == 1; }));
    // The settings window is put in front first; otherwise the main window would be active already
    // and the last check on it would prove nothing.
    app->showSettings();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app->settingsWindow()));

    ASSERT_TRUE(QCoro::waitFor(app->notificationService().notifyNewRecording(standup, standup.folderPath)));
    // The number of calls so far is the id of the notification just posted.
    fixture.notificationServer.emitActionInvoked(uint(fixture.notificationServer.calls.size()), QStringLiteral("default"));

    EXPECT_TRUE(waitUntil([&] {
        return app->viewModel().recordings().recording()
            && app->viewModel().recordings().recording()->recordingID() == standup.recordingID();
    }));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&app->mainWindow()));
    // The window must have taken the ID out of the shared router, or it would still be waiting for
    // the next window.
    EXPECT_EQ(WatchedRecordingNotificationRouter::shared().takePendingRecordingID(), std::nullopt);
}

TEST_F(QuorvaneAppTest, QuittingWhileTheWhisperToolRunsEndsItBeforeTheApplicationIsGone)
{
    const MeetingRecording standup = rememberMeeting(QStringLiteral("Standup"));
    fixture.useWhisperStandIn();
    const QString log = fixture.home.filePath(QStringLiteral("stand-in.log"));
    ScopedEnvironment logVariable("WHISPER_STAND_IN_LOG", QFile::encodeName(log));
    ScopedEnvironment hang("WHISPER_STAND_IN_HANG", "1");

    auto app = fixture.makeApp();
    app->showMainWindow();
    ASSERT_TRUE(waitUntil([&] { return app->viewModel().recordings().recordingChoices().size() == 1; }));
    openRecordingAndWait(app->viewModel(), standup);
    app->viewModel().transcription().transcribe();
    // Quitting any earlier could find no tool running, and the test would pass without having
    // ended one.
    ASSERT_TRUE(waitUntil([&] { return readStandInLog(log).contains(QStringLiteral("running")); }, 60000));
    const qint64 tool = standInLoggedPid(log);
    ASSERT_TRUE(standInProcessIsRunning(tool));

    // The process is checked right after the reset, without waiting: the application's destruction
    // may return only once the tool has ended.
    app.reset();
    EXPECT_TRUE(processHasEnded(tool));
}

} // namespace

namespace {

// The bytes of a settings file that held `contents` once `write` changed it through QSettings.
QByteArray settingsWrittenBy(const QString &path, const QByteArray &contents,
                             const std::function<void(QSettings &)> &write)
{
    EXPECT_TRUE(writeFileAtomically(path, contents));
    {
        // QSettings writes its changes when it is destroyed, so the inner scope has to end before
        // the file is read back.
        QSettings settings(path, QSettings::IniFormat);
        write(settings);
    }
    return readFileContents(path).value_or(QByteArray());
}

// A watched folder's record that knows `count` recordings, as the watch passes leave it, with a signature each.
void rememberKnownRecordings(QSettings &settings, const QString &folder, int count)
{
    RecordingSourceStore store(settings);
    store.add(folder);
    store.modify(folder, [count](RecordingSource &source) {
        source.isWatching = false;
        for (int recording = 0; recording < count; ++recording) {
            // Hashing the running number gives IDs that differ from each other and are the same in
            // every run, each 64 characters long.
            source.knownRecordingIDs.insert(
                QCryptographicHash::hash(QByteArray::number(recording), QCryptographicHash::Sha256).toHex());
            // Starting at 1000000 keeps this part at seven digits, so a signature has 34
            // characters: recording 0 gives 104857600:64769:1000000:1767225600. With its ID that
            // makes 98 characters a recording.
            source.knownRecordingSignatures.insert(QStringLiteral("104857600:64769:%1:1767225600").arg(recording + 1000000));
        }
    });
}

} // namespace

// A settings file that cannot be read as settings, or that lost what it held, is kept aside byte for byte; the
// application starts with fresh settings, says where the old file is, and closes the new one to other users.
TEST_F(QuorvaneAppTest, ADamagedSettingsFileIsKeptAsideAndTheStartUpAlertSaysSo)
{
    const QString settingsPath = applicationSettingsPath();
    // The tests write this file directly, which reaches the application only if it is the one a
    // plain QSettings opens.
    EXPECT_EQ(settingsPath, QSettings().fileName());
    // What this application writes: the folder list, which fills most of the file, between other settings.
    const QByteArray whole =
        settingsWrittenBy(fixture.home.filePath(QStringLiteral("whole.conf")), {}, [&](QSettings &settings) {
            // 200 recordings of 98 characters take about 19600, far more than the other settings,
            // so a cut at half the size falls inside this list.
            rememberKnownRecordings(settings, meetings.path(QStringLiteral("Inbox")), 200);
            settings.setValue(QStringLiteral("selectedTranscriptionLanguage"), QStringLiteral("english"));
        });
    // Cut in half by a writer that crashed or a full disk: the half still parses as settings.
    const QByteArray cut = whole.left(whole.size() / 2);
    // The same half once another writer read it and wrote every line back whole.
    const QByteArray completed =
        settingsWrittenBy(fixture.home.filePath(QStringLiteral("completed.conf")), cut, [](QSettings &settings) {
            settings.setValue(QStringLiteral("MainWindow/sidebarWidth"), 240);
        });
    // The half ends in the middle of a line. The final newline shows that QSettings has rewritten
    // it, which is what sets this case apart from the plain half.
    ASSERT_TRUE(completed.endsWith('\n'));
    // The cases run from bytes that are no settings at all to files that parse without an error,
    // such as the empty one and the one cut after its first line. A parse error alone therefore
    // cannot tell that a file is damaged.
    const struct {
        const char *name;
        QByteArray contents;
    } cases[] = {
        {"garbage", QByteArray::fromHex("00017f80fffe") + QByteArray(300, '\x9c')},
        {"cut short", "[Gene"},
        {"another format", R"({"recordingSourcesV2": [{"path": "/meetings"}]})"},
        {"cut in half", cut},
        {"cut in half, then completed by another writer", completed},
        {"emptied", ""},
        {"cut right after its first line", whole.first(whole.indexOf('\n') + 1)},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const QDir folder = QFileInfo(settingsPath).dir();
        // The round before left its settings file and the one kept aside. Both have to go, or the
        // count of files kept aside would be 2 in the second round.
        for (const QString &name : folder.entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(folder.filePath(name)));
        writeTextFile(settingsPath, test.contents);

        // No window is shown and nothing is waited for: the alert has to be there as soon as
        // makeApp returns.
        const auto app = fixture.makeApp();
        ASSERT_TRUE(app->viewModel().statusAlerts().errorMessage());
        const QString alert = *app->viewModel().statusAlerts().errorMessage();
        EXPECT_TRUE(alert.startsWith(QStringLiteral("The settings file was damaged, so Quorvane started with fresh "
                                                    "settings. The damaged file was kept as “")))
            << alert.toStdString();
        const QStringList aside = folder.entryList({QStringLiteral("Quorvane.unreadable-*.conf")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(alert.contains(folder.filePath(aside.first()))) << alert.toStdString();
        EXPECT_TRUE(readFileContents(folder.filePath(aside.first())).value() == test.contents);

        app->viewModel().statusAlerts().setErrorMessage(std::nullopt);
        {
            // The scope ends before the file is read, as the destructor writes the value. Finding
            // it there shows that the fresh file at the usual path is in use.
            QSettings written;
            written.setValue(QStringLiteral("written"), true);
        }
        ASSERT_TRUE(readFileContents(settingsPath).value().contains("written"));
        // Masks out reading and writing by the owner and expects nothing to remain. Mode 0600
        // passes, while 0644 would leave the read bits of the group and of others.
        EXPECT_EQ(QFile::permissions(settingsPath) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFile::Permissions());
    }
}

// Every recording of a watched folder stays known in the settings, about a hundred bytes each: a file this
// application wrote is read at the next start however large it grew.
TEST_F(QuorvaneAppTest, ASettingsFileGrownByKnownRecordingsIsReadAtTheNextStart)
{
    const MeetingRecording standup = rememberMeeting(QStringLiteral("Standup"));
    {
        // Closed before the size is taken, so that the whole list is in the file by then.
        QSettings settings;
        rememberKnownRecordings(settings, standup.folderPath, 100000);
    }
    const QString settingsPath = applicationSettingsPath();
    // 100000 recordings of 98 characters make 9800000, and what the file puts around them takes it
    // past 10485760 bytes. The check keeps the test from passing on a small file.
    ASSERT_GT(QFileInfo(settingsPath).size(), 10 * 1024 * 1024);

    const auto app = fixture.makeApp();
    EXPECT_EQ(app->viewModel().statusAlerts().errorMessage(), std::nullopt);
    app->showMainWindow();
    ASSERT_TRUE(waitUntil([&] { return app->viewModel().recordings().recordingChoices().size() == 1; }));
    // The folder was added twice, by rememberMeeting and by rememberKnownRecordings, and must
    // still be one source.
    ASSERT_EQ(app->viewModel().recordings().recordingSources().size(), 1);
    // The exact count shows that no ID was lost in reading, although the folder holds only one
    // real meeting.
    EXPECT_EQ(app->viewModel().recordings().recordingSources().first().knownRecordingIDs.size(), 100000);
    EXPECT_EQ(QFileInfo(settingsPath).dir().entryList({QStringLiteral("Quorvane.unreadable-*")}, QDir::Files),
              QStringList());
}
