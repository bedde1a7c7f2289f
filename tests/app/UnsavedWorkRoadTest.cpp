#include "EndToEndApplication.h"
#include "EventLoopWaiting.h"
#include "FailingWrites.h"
#include "MediaFixtures.h"
#include "QStringPrinting.h"
#include "WindowDriving.h"
#include "platform/ApplicationSettingsFile.h"
#include "platform/FileContents.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingSourceStore.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptSearchIndex.h"
#include "services/TranscriptStore.h"
#include "views/frame/MainWindow.h"
#include "views/settings/SettingsWindow.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/transcript/TranscriptBlockRow.h"
#include "views/transcript/TranscriptBlockTextView.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/UnsavedWrites.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMessageBox>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

namespace {

using Answer = WorkspacePlatformPort::UnsavedChangesAnswer;

const QDateTime meetingDay(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

QString failureText(const FailingWrites &failing)
{
    return QString::fromLocal8Bit(std::strerror(failing.errorCode()));
}

// The recording the application makes of a meeting folder below "Meetings".
MeetingRecording meetingRecording(EndToEndApplication &e2e, const QString &folderName)
{
    const Result<QList<MeetingRecording>> recordings =
        RecordingFolderParser().recordings(e2e.folders.path(QStringLiteral("Meetings")));
    EXPECT_TRUE(recordings);
    for (const MeetingRecording &recording : recordings.value_or(QList<MeetingRecording>()))
        if (recording.folderName == folderName)
            return recording;
    ADD_FAILURE() << "no meeting " << folderName.toStdString();
    return {};
}

QString transcriptFile(EndToEndApplication &e2e, const MeetingRecording &recording)
{
    return e2e.fixture.archive() + QStringLiteral("/Transcripts/Recording-") + recording.recordingID()
        + QStringLiteral(".quorvane.json");
}

// Imports "Meetings" and waits until the import is over: its meetings are listed, or its only one is open.
void importMeetings(EndToEndApplication &e2e)
{
    e2e.platform->folderAnswers.append(e2e.folders.path(QStringLiteral("Meetings")));
    QTest::keyClick(&e2e.window(), Qt::Key_O, Qt::ControlModifier);
    const RecordingsController &recordings = e2e.app().viewModel().recordings();
    ASSERT_TRUE(waitUntil([&] { return recordings.isImporting(); }, 2000) || !recordings.recordingChoices().isEmpty()
                || recordings.recording());
    ASSERT_TRUE(waitUntil([&] {
        return !recordings.isImporting() && (!recordings.recordingChoices().isEmpty() || recordings.recording());
    }));
}

// Types at the end of the first turn of the transcript on screen, as a user does.
void typeIntoFirstTurn(EndToEndApplication &e2e, const QString &typed)
{
    StructuredTranscriptEditor *editor = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        editor = e2e.window().findChild<StructuredTranscriptEditor *>();
        return editor && editor->isVisible() && editor->blockList()->builtRow(0);
    }));
    TranscriptBlockTextView *text = editor->blockList()->builtRow(0)->makeTextView(Qt::MouseFocusReason);
    ASSERT_TRUE(text);
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, typed);
}

bool fileHolds(const QString &path, const QString &text)
{
    return readFileContents(path).value_or(QByteArray()).contains(text.toUtf8());
}

QString statusText(EndToEndApplication &e2e)
{
    return e2e.app().viewModel().statusAlerts().statusText();
}

QString errorText(EndToEndApplication &e2e)
{
    return e2e.app().viewModel().statusAlerts().errorMessage().value_or(QString());
}

class UnsavedWorkRoadTest : public ::testing::TestWithParam<FailingWrites::Way> {};

} // namespace

// An edit typed while its file cannot be written says so and stays: written by itself once the disk takes writes
// again, written before the window leaves it, and dropped only when the user, asked, says so; leaving while it
// still cannot be written asks (try again, discard, stay), and staying keeps it on screen.
TEST_P(UnsavedWorkRoadTest, AnEditThatCannotBeSavedIsKeptUntilItIsWrittenOrTheUserLetsItGo)
{
    EndToEndApplication e2e;
    FailingWrites failing(GetParam(), e2e.fixture.archive() + QStringLiteral("/Transcripts"));
    if (!failing.unavailableReason().isEmpty())
        GTEST_SKIP() << failing.unavailableReason().toStdString();
    e2e.folders.meeting(QStringLiteral("Meetings/Standup"), meetingDay);
    e2e.folders.meeting(QStringLiteral("Meetings/Retro"), meetingDay.addDays(1));
    const MeetingRecording standup = meetingRecording(e2e, QStringLiteral("Standup"));
    ASSERT_TRUE(TranscriptStore(e2e.fixture.archive())
                    .transcripts()
                    .persistAssociatedTranscript(
                        TranscriptDocument::fresh(standup, QStringLiteral("[00:00] Speaker 1\nGood morning."), meetingDay),
                        standup));
    const QString file = transcriptFile(e2e, standup);
    ASSERT_TRUE(QFileInfo::exists(file));
    e2e.start();
    ASSERT_NO_FATAL_FAILURE(importMeetings(e2e));
    ASSERT_NO_FATAL_FAILURE(e2e.openFromInbox(QStringLiteral("Standup")));
    ASSERT_TRUE(e2e.waitForTranscriptOf(QStringLiteral("Standup")));
    FakePlatformPort &platform = *e2e.platform;
    const auto shownBody = [&] { return e2e.app().viewModel().shownTranscript().transcript().value_or(TranscriptDocument()).body; };

    // Typed while nothing can be written: the alert says why and that the edit is kept.
    failing.stop();
    ASSERT_NO_FATAL_FAILURE(typeIntoFirstTurn(e2e, QStringLiteral(" Budget approved.")));
    ASSERT_TRUE(waitUntil([&] { return statusText(e2e) == QStringLiteral("Save failed"); }))
        << statusText(e2e).toStdString();
    EXPECT_TRUE(errorText(e2e).contains(failureText(failing))) << errorText(e2e).toStdString();
    EXPECT_TRUE(errorText(e2e).contains(UnsavedWrites::keptNotice)) << errorText(e2e).toStdString();
    EXPECT_FALSE(fileHolds(file, QStringLiteral("Budget approved.")));

    // Leaving asks; staying keeps the edit on screen.
    ASSERT_TRUE(clickButton(QStringLiteral("Back to Recordings")));
    ASSERT_TRUE(waitUntil([&] { return platform.unsavedChangesQuestions.size() == 1; }));
    EXPECT_EQ(platform.unsavedChangesQuestions.last().title, QStringLiteral("Your edits could not be saved"));
    EXPECT_TRUE(platform.unsavedChangesQuestions.last().message.contains(QStringLiteral("Your edits of “Standup”")));
    EXPECT_TRUE(platform.unsavedChangesQuestions.last().message.contains(failureText(failing)));
    QTest::qWait(200);
    ASSERT_TRUE(e2e.app().viewModel().recordings().recording());
    EXPECT_EQ(e2e.app().viewModel().recordings().recording()->folderName, QStringLiteral("Standup"));
    EXPECT_TRUE(shownBody().contains(QStringLiteral("Budget approved.")));

    // Once the disk takes writes again, the edit is written with nothing asked of the user.
    failing.resume();
    EXPECT_TRUE(waitUntil([&] { return fileHolds(file, QStringLiteral("Budget approved.")); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return statusText(e2e) == QStringLiteral("Edits saved locally"); }))
        << statusText(e2e).toStdString();

    // Asked again while leaving, the user frees the disk and tries again: the edit is written and the window leaves.
    failing.stop();
    ASSERT_NO_FATAL_FAILURE(typeIntoFirstTurn(e2e, QStringLiteral(" Ship on Friday.")));
    ASSERT_TRUE(waitUntil([&] { return statusText(e2e) == QStringLiteral("Save failed"); }))
        << statusText(e2e).toStdString();
    platform.unsavedChangesAnswers = {Answer::tryAgain};
    platform.whileAskedAboutUnsavedChanges = [&] { failing.resume(); };
    ASSERT_TRUE(clickButton(QStringLiteral("Back to Recordings")));
    ASSERT_TRUE(waitUntil([&] { return !e2e.app().viewModel().recordings().recording(); }));
    EXPECT_EQ(platform.unsavedChangesQuestions.size(), 2);
    EXPECT_TRUE(fileHolds(file, QStringLiteral("Budget approved. Ship on Friday.")));
    platform.whileAskedAboutUnsavedChanges = {};

    // Quitting while an edit cannot be written asks too: staying keeps the window, discarding quits without it.
    ASSERT_NO_FATAL_FAILURE(e2e.openFromInbox(QStringLiteral("Standup")));
    ASSERT_TRUE(e2e.waitForTranscriptOf(QStringLiteral("Standup")));
    failing.stop();
    ASSERT_NO_FATAL_FAILURE(typeIntoFirstTurn(e2e, QStringLiteral(" Draft only.")));
    ASSERT_TRUE(waitUntil([&] { return statusText(e2e) == QStringLiteral("Save failed"); }))
        << statusText(e2e).toStdString();
    platform.unsavedChangesAnswers = {Answer::stay};
    e2e.window().close();
    ASSERT_TRUE(waitUntil([&] { return platform.unsavedChangesQuestions.size() == 3; }));
    EXPECT_EQ(platform.unsavedChangesQuestions.last().title, QStringLiteral("Some changes could not be saved"));
    EXPECT_EQ(platform.unsavedChangesQuestions.last().discardLabel, QStringLiteral("Discard and Quit"));
    QTest::qWait(200);
    EXPECT_TRUE(e2e.window().isVisible());
    EXPECT_TRUE(shownBody().contains(QStringLiteral("Draft only.")));
    platform.unsavedChangesAnswers = {Answer::discard};
    e2e.window().close();
    EXPECT_TRUE(waitUntil([&] { return !e2e.window().isVisible(); }));
    EXPECT_EQ(platform.unsavedChangesQuestions.size(), 4);
    failing.resume();
    EXPECT_FALSE(fileHolds(file, QStringLiteral("Draft only.")));
}

// Importing a folder and switching its watch on while the settings file cannot be written show an error that names
// the file, and no success; the changes work meanwhile, reach the file once it can be written, and are there at
// the next start.
TEST_P(UnsavedWorkRoadTest, SettingsThatCannotBeWrittenAreNotShownAsStoredAndAreWrittenOnceTheyCanBe)
{
    EndToEndApplication e2e;
    const QString settingsPath = applicationSettingsPath();
    FailingWrites failing(GetParam(), QFileInfo(settingsPath).absolutePath());
    if (!failing.unavailableReason().isEmpty())
        GTEST_SKIP() << failing.unavailableReason().toStdString();
    e2e.folders.meeting(QStringLiteral("Meetings/Standup"), meetingDay);
    e2e.folders.meeting(QStringLiteral("Meetings/Retro"), meetingDay.addDays(1));
    e2e.start();

    failing.stop();
    ASSERT_NO_FATAL_FAILURE(importMeetings(e2e));
    ASSERT_TRUE(waitUntil([&] { return statusText(e2e) == UnsavedWrites::settingsNotSavedStatus; }))
        << statusText(e2e).toStdString();
    EXPECT_TRUE(errorText(e2e).contains(QStringLiteral("The settings could not be saved to “%1”.").arg(settingsPath)))
        << errorText(e2e).toStdString();

    // The user reads the alert and closes it.
    ASSERT_TRUE(waitUntil([&] { return e2e.window().errorAlert() != nullptr; }));
    ASSERT_TRUE(clickButton(QStringLiteral("OK"), e2e.window().errorAlert()));
    e2e.app().showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e2e.window()));
    QTest::keyClick(&e2e.window(), Qt::Key_Comma, Qt::ControlModifier);
    SettingsWindow &settingsWindow = e2e.app().settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settingsWindow));
    QTabBar *tabs = settingsWindow.findChild<QTabWidget *>()->tabBar();
    for (int index = 0; index < tabs->count(); ++index)
        if (tabs->tabText(index) == QStringLiteral("Recording Inbox"))
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    ASSERT_TRUE(clickButton(QStringLiteral("Watch Meetings"), &settingsWindow));
    RecordingWatchController &watching = e2e.app().viewModel().watching();
    ASSERT_TRUE(waitUntil([&] { return watching.watchedRecordingNotice() == UnsavedWrites::settingsNotSavedStatus; }));
    // The status line may have moved on to the listing the switch brought about, but never says watching is on.
    EXPECT_FALSE(statusText(e2e).startsWith(QStringLiteral("Watching for completed recordings")))
        << statusText(e2e).toStdString();

    // What reaches the file, read from a copy: a settings object of the file itself would read what the process
    // holds for it.
    const auto storedSources = [&] {
        const QString copy = e2e.fixture.home.filePath(QStringLiteral("stored.conf"));
        QFile::remove(copy);
        QFile::copy(settingsPath, copy);
        const QSettings stored(copy, QSettings::IniFormat);
        return RecordingSourceStore(stored).sources();
    };
    EXPECT_TRUE(storedSources().isEmpty());
    failing.resume();
    ASSERT_TRUE(waitUntil([&] {
        const QList<RecordingSource> stored = storedSources();
        return stored.size() == 1 && stored.first().isWatching;
    }, 10000));
    EXPECT_TRUE(waitUntil([&] { return statusText(e2e) == QStringLiteral("Settings saved"); }))
        << statusText(e2e).toStdString();

    settingsWindow.close();
    e2e.quit();
    e2e.start();
    const QList<RecordingSource> &remembered = e2e.app().viewModel().recordings().recordingSources();
    ASSERT_TRUE(waitUntil([&] { return !remembered.isEmpty(); }));
    ASSERT_EQ(remembered.size(), 1);
    EXPECT_EQ(remembered.first().path, e2e.folders.path(QStringLiteral("Meetings")));
    EXPECT_TRUE(remembered.first().isWatching);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnsavedWorkRoadTest,
                         ::testing::Values(FailingWrites::Way::fileSizeLimit, FailingWrites::Way::fullFileSystem,
                                           FailingWrites::Way::readOnlyFolder),
                         [](const ::testing::TestParamInfo<FailingWrites::Way> &info) {
                             return FailingWrites::name(info.param).toStdString();
                         });

namespace {

// A long edited transcript of the meeting cut short partway, as a crash can leave it.
QByteArray damagedTranscript(const MeetingRecording &recording)
{
    QString body;
    for (int turn = 0; turn < 40; ++turn)
        body += QStringLiteral("[%1:00] Speaker %2\nWhat we agreed on, item %3, as corrected by hand.\n\n")
                    .arg(turn, 2, 10, QLatin1Char('0'))
                    .arg(turn % 2 + 1)
                    .arg(turn);
    const QByteArray whole = TranscriptDocument::fresh(recording, body, meetingDay).toJsonText(QJsonDocument::Indented);
    return whole.first(whole.size() / 2);
}

} // namespace

// Transcribe over a saved transcript that cannot be opened keeps its bytes aside before the new transcript takes its
// place, and the alert says where. While the archive cannot be written, nothing is moved or written and the
// damaged file stays as it was; once it can, the same button does it.
TEST(UnsavedWorkRoad, TranscribeKeepsADamagedTranscriptAsideBeforeSavingInItsPlace)
{
    EndToEndApplication e2e;
    const QString transcripts = e2e.fixture.archive() + QStringLiteral("/Transcripts");
    FailingWrites failing(FailingWrites::Way::readOnlyFolder, transcripts);
    e2e.folders.meeting(QStringLiteral("Meetings/Standup"), meetingDay);
    const MeetingRecording standup = meetingRecording(e2e, QStringLiteral("Standup"));
    const QString file = transcriptFile(e2e, standup);
    const QByteArray damaged = damagedTranscript(standup);
    writeTextFile(file, damaged);
    e2e.start();
    ASSERT_NO_FATAL_FAILURE(importMeetings(e2e));
    ASSERT_TRUE(waitUntil([&] { return e2e.app().viewModel().recordings().recording().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return errorText(e2e).contains(QStringLiteral("damaged")); }))
        << errorText(e2e).toStdString();
    e2e.app().viewModel().statusAlerts().setErrorMessage(std::nullopt);

    if (failing.unavailableReason().isEmpty()) {
        failing.stop();
        ASSERT_TRUE(clickButton(QStringLiteral("Transcribe")));
        ASSERT_TRUE(waitUntil([&] { return statusText(e2e) == QStringLiteral("Transcription failed"); }, 60000))
            << statusText(e2e).toStdString();
        EXPECT_TRUE(errorText(e2e).contains(failureText(failing))) << errorText(e2e).toStdString();
        EXPECT_FALSE(e2e.app().viewModel().shownTranscript().transcript());
        EXPECT_EQ(readFileContents(file).value_or(QByteArray()), damaged);
        EXPECT_EQ(QDir(transcripts).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
        failing.resume();
        e2e.app().viewModel().statusAlerts().setErrorMessage(std::nullopt);
    } else {
        std::cout << "The failing half is left out: " << failing.unavailableReason().toStdString() << '\n';
    }

    ASSERT_TRUE(clickButton(QStringLiteral("Transcribe")));
    ASSERT_TRUE(waitUntil([&] { return statusText(e2e) == QStringLiteral("Transcript saved locally"); }, 60000))
        << statusText(e2e).toStdString();
    const QStringList aside = QDir(transcripts).entryList({QStringLiteral("Recording-*.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    const QString asidePath = QDir(transcripts).filePath(aside.first());
    EXPECT_EQ(readFileContents(asidePath).value_or(QByteArray()), damaged);
    EXPECT_TRUE(errorText(e2e).contains(QStringLiteral("kept as “%1”").arg(asidePath))) << errorText(e2e).toStdString();
    EXPECT_TRUE(readTranscriptDocument(file));
}
