// The recording inbox pane over a view model that watches real folders, with the desktop's notification
// permission answered by the test.

#include "EventLoopWaiting.h"
#include "FakeRecordingNotifications.h"
#include "QStringPrinting.h"
#include "WatchedInboxTest.h"
#include "WidgetDriving.h"
#include "views/settings/RecordingInboxSettingsPane.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/StyleScales.h"
#include "views/widgets/SymbolLabel.h"
#include "views/widgets/WatchedFolderBlock.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the settings pane through its own check boxes, combo boxes and button, then compares what
// the pane shows with the stored folder record and the status text. A test first imports or
// watches a folder, then calls makePane(), then clicks. Watching, the notification permission and
// a folder check finish later, so those tests wait for a notice or a changed record and call
// settlePane() before they read the widgets. Widgets are found by object name inside the block
// whose watch switch carries the folder's name.
const QString checkNowTitle = QStringLiteral("Check Watched Folders Now");

class RecordingInboxSettingsPaneTest : public WatchedInboxTest {
protected:
    // The callback asks for the same five controllers that makePane() hands to the pane.
    RecordingInboxSettingsPaneTest()
        : WatchedInboxTest([](WorkspaceControllersOnDemand &workspace) {
            workspace.recordings();
            workspace.transcription();
            workspace.watching();
            workspace.autoTranscriptionQueue();
            workspace.recordingImport();
        })
    {
    }

    // Ten minutes (600 s) behind the fixture's clock. The tests give this time to the recordings
    // that arrive, so that they are not dated at the moment of the check.
    QDateTime longAgo() const { return fixture.now.addSecs(-600); }

    // The pane over the view model as it is now; a test that rebuilds the view model makes it afterwards.
    void makePane()
    {
        // The pane is built on controllers of the current workspace, which is why a rebuild has to
        // come first.
        pane = std::make_unique<RecordingInboxSettingsPane>(workspace->recordings(), workspace->transcription(),
                                                            workspace->watching(), workspace->autoTranscriptionQueue(),
                                                            workspace->recordingImport());
        pane->resize(620, 900);
        // Qt counts a child widget as visible only once its window is shown, and many checks here
        // are about visibility.
        pane->show();
    }

    // Lets the pane catch up with the view model's changes.
    static void settlePane() { QCoreApplication::processEvents(); }

    // Takes the first block whose watch switch has this text, so the folders of one test need
    // different last names. The pane must already list the folder when this is called.
    WatchedFolderBlock *block(const QString &folderName) const
    {
        for (WatchedFolderBlock *candidate : pane->findChildren<WatchedFolderBlock *>()) {
            if (candidate->findChild<QCheckBox *>(QStringLiteral("watch"))->text() == folderName)
                return candidate;
        }
        ADD_FAILURE() << "no block for " << folderName.toStdString();
        return nullptr;
    }

    // Both the object name and the widget type must match, or findChild finds nothing. Some tests
    // keep the returned pointer across several changes and so rely on the pane updating a block in
    // place instead of building a new one.
    template <typename Child>
    Child *part(const QString &folderName, const char *name) const
    {
        return block(folderName)->findChild<Child *>(QString::fromLatin1(name));
    }

    // The names of a block's children that show, in the order the block lists them.
    QStringList shownParts(const QString &folderName) const
    {
        QStringList shown;
        // The result follows the order of this array, not the position of the widgets on screen,
        // so expected lists must be written in the same order. A new part of the block goes
        // unnoticed until its name is added here.
        for (const char *name : {"watch", "notify", "mode", "language", "model", "setupStatus", "path", "lastError",
                                 "lastChecked", "policy"}) {
            if (isShown(block(folderName)->findChild<QWidget *>(QString::fromLatin1(name))))
                shown.append(QString::fromLatin1(name));
        }
        return shown;
    }

    QPushButton *checkNow() const { return buttonTitled<QPushButton>(pane.get(), checkNowTitle); }

    // Being a member of the derived class, the pane is destroyed before the base class part and
    // the workspace it holds, so it does not outlive the controllers it was given.
    std::unique_ptr<RecordingInboxSettingsPane> pane;
};

// These notices serve as expected texts and also as the signal that waitUntil waits for; a change
// of wording in the program shows up as a wait that fails.
const QString watchingOnNotice =
    QStringLiteral("Watching for completed recordings. Automatic transcription stays off.");
const QString watchingOffNotice = QStringLiteral("Watching stopped. Imported recordings remain available.");
const QString refusedNotice = QStringLiteral("Notifications remain off. Folder discovery will continue normally.");

TEST_F(RecordingInboxSettingsPaneTest, WithoutARememberedFolderItOnlySaysHowToAddOne)
{
    makePane();
    const auto labels = pane->findChildren<QLabel *>();
    // A label with the right text that is hidden does not count.
    const auto shows = [&](const QString &text) {
        return std::ranges::any_of(labels, [&](QLabel *label) { return label->text() == text && isShown(label); });
    };
    EXPECT_TRUE(shows(QStringLiteral("Import a parent recording folder to make it available here.")));
    EXPECT_TRUE(shows(QStringLiteral("Watching is off by default. Quorvane waits for new recordings to stop changing "
                                     "before adding them to the inbox. Automatic transcription is opt-in per root "
                                     "and always runs locally.")));
    EXPECT_TRUE(pane->findChildren<WatchedFolderBlock *>().isEmpty());
    EXPECT_FALSE(isShown(checkNow()));
}

TEST_F(RecordingInboxSettingsPaneTest, FoldersNotWatchedShowTheirSwitchPathAndStoredPolicyAndCannotBeChecked)
{
    // The last folder is named Drop, and that is the name its block goes by; the long part in
    // front only serves to make the path too wide.
    const QString longFolder = folders.path(
        QStringLiteral("Shared/Recordings of the quarterly planning meetings of the whole department/2026/Drop"));
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    arrive(longFolder, QStringLiteral("Review"), longAgo());
    importAndWait(inbox);
    importAndWait(longFolder);
    // Set while the folder is not watched, to show below that the policy is kept and displayed
    // regardless of watching.
    workspace->autoTranscriptionQueue().setWatchedRootImportMode(
        WatchedRootImportMode::addAndTranscribe, WhisperModel::fastEnglish, TranscriptionLanguage::english, longFolder);
    makePane();
    // Less than half the usual width of 620, so that the long path has to be shortened.
    pane->resize(300, 900);
    settlePane();

    // Both folders show the same three parts, although one is set to transcribe: the mode,
    // language and model choices stay hidden until the folder is watched.
    for (const QString &name : {QStringLiteral("Inbox"), QFileInfo(longFolder).fileName()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(shownParts(name), (QStringList{QStringLiteral("watch"), QStringLiteral("path"),
                                                 QStringLiteral("policy")}));
        EXPECT_FALSE(part<QCheckBox>(name, "watch")->isChecked());
    }
    EXPECT_EQ(part<QLabel>(QStringLiteral("Inbox"), "policy")->text(), QStringLiteral("Policy: Add to inbox only"));
    const QString longName = QFileInfo(longFolder).fileName();
    EXPECT_EQ(part<QLabel>(longName, "policy")->text(), QStringLiteral("Policy: Add and transcribe"));

    // A long path keeps to one line, shortened in its middle.
    const auto *path = part<ElidedLabel>(longName, "path");
    // text() keeps the whole path, while shownText() is what fits: it contains the ellipsis
    // character U+2026 and still ends with the last two folders.
    EXPECT_EQ(path->text(), longFolder);
    EXPECT_TRUE(path->shownText().contains(QChar(0x2026))) << path->shownText().toStdString();
    EXPECT_TRUE(path->shownText().endsWith(QStringLiteral("2026/Drop"))) << path->shownText().toStdString();

    // The button appears as soon as a folder is remembered, but is enabled only while one is
    // watched.
    ASSERT_TRUE(isShown(checkNow()));
    EXPECT_FALSE(checkNow()->isEnabled());
}

TEST_F(RecordingInboxSettingsPaneTest, TheWatchSwitchShowsWatchingOnlyOnceStoredWithTheFoldersStoredSettings)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    importAndWait(inbox);
    // Fast English with Chinese is chosen on purpose: switching watching on must bring back the
    // stored settings even though they do not fit together.
    workspace->autoTranscriptionQueue().setWatchedRootImportMode(
        WatchedRootImportMode::addAndTranscribe, WhisperModel::fastEnglish, TranscriptionLanguage::chinese, inbox);
    makePane();

    auto *watchToggle = part<QCheckBox>(QStringLiteral("Inbox"), "watch");
    {
        // The folder is read on a worker: until then nothing is stored, and the switch says so.
        HeldWorkers held;
        // A click flips a check box at once, so the unchecked state below shows that the pane has
        // put it back to what is stored.
        watchToggle->click();
        settlePane();
        EXPECT_FALSE(watchToggle->isChecked());
        EXPECT_FALSE(stored(inbox).isWatching);
    }
    // Must stand outside the block above: held is destroyed at its closing brace, and the work
    // this waits for runs on a worker.
    ASSERT_TRUE(waitUntil([&] { return workspace->statusAlerts().statusText() == watchingOnNotice; }));
    settlePane();
    EXPECT_TRUE(watchToggle->isChecked());
    // Nine of the ten names in shownParts(); lastError is missing because the check succeeded.
    EXPECT_EQ(shownParts(QStringLiteral("Inbox")),
              (QStringList{QStringLiteral("watch"), QStringLiteral("notify"), QStringLiteral("mode"),
                           QStringLiteral("language"), QStringLiteral("model"), QStringLiteral("setupStatus"),
                           QStringLiteral("path"), QStringLiteral("lastChecked"), QStringLiteral("policy")}));
    EXPECT_EQ(part<QComboBox>(QStringLiteral("Inbox"), "mode")->currentText(), QStringLiteral("Add and transcribe"));
    EXPECT_EQ(part<QComboBox>(QStringLiteral("Inbox"), "language")->currentText(), QStringLiteral("Chinese"));
    EXPECT_EQ(part<QComboBox>(QStringLiteral("Inbox"), "model")->currentText(), QStringLiteral("Fast English"));
    EXPECT_EQ(part<QCheckBox>(QStringLiteral("Inbox"), "notify")->text(),
              QStringLiteral("Notify when a stable recording is added"));
    // Switching on also checks the folder, and the time shown is that of the fixture's clock in
    // local time, not of the real one.
    const QString checkedAt = QLocale().toString(fixture.now.toLocalTime().time(), QLocale::ShortFormat);
    EXPECT_EQ(part<QLabel>(QStringLiteral("Inbox"), "lastChecked")->text(), QStringLiteral("Last checked ") + checkedAt);
    EXPECT_TRUE(checkNow()->isEnabled());

    // An incompatible pair can be stored; the set-up status warns of it.
    const auto *status = part<SymbolLabel>(QStringLiteral("Inbox"), "setupStatus");
    EXPECT_EQ(status->text(), QStringLiteral("Incompatible: choose Multilingual for Chinese"));
    EXPECT_EQ(status->symbol(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(status->tone(), SymbolLabel::Tone::warning);

    // Switching off hides the choices again, while the policy line stays.
    watchToggle->click();
    ASSERT_TRUE(waitUntil([&] { return workspace->statusAlerts().statusText() == watchingOffNotice; }));
    settlePane();
    EXPECT_FALSE(watchToggle->isChecked());
    EXPECT_EQ(shownParts(QStringLiteral("Inbox")),
              (QStringList{QStringLiteral("watch"), QStringLiteral("path"), QStringLiteral("policy")}));
    EXPECT_FALSE(checkNow()->isEnabled());
}

TEST_F(RecordingInboxSettingsPaneTest, ARefusedNotificationPermissionTurnsTheSwitchBackOff)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    watch(inbox);
    makePane();
    auto *notifyToggle = part<QCheckBox>(QStringLiteral("Inbox"), "notify");

    // The answer has to be set before the click, since the click is what leads to the permission
    // being asked for.
    fixture.notifications->permission = false;
    notifyToggle->click();
    ASSERT_TRUE(waitUntil([&] { return workspace->statusAlerts().statusText() == refusedNotice; }));
    settlePane();
    // The click had turned the box on; the refusal must turn it off again.
    EXPECT_FALSE(notifyToggle->isChecked());

    fixture.notifications->permission = true;
    // Starts from the unchecked box left by the refusal, so this click asks for notifications
    // again.
    notifyToggle->click();
    // The folder's record is written off the window's thread; the folders shown change once it is.
    ASSERT_TRUE(waitUntil([&] { return workspace->recordings().recordingSources().first().notificationsEnabled; }));
    EXPECT_TRUE(stored(inbox).notificationsEnabled);
    settlePane();
    EXPECT_TRUE(notifyToggle->isChecked());
}

TEST_F(RecordingInboxSettingsPaneTest, EachChoiceOfWhatHappensToNewRecordingsIsStoredAndAnnounced)
{
    // The installation comes before the rebuild so that the new view model starts with it, and
    // both come before makePane(), whose pane would otherwise belong to the old workspace.
    installWhisper();
    rebuild(collaborators());
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    watch(inbox);
    makePane();
    const QString inboxName = QStringLiteral("Inbox");
    const auto *status = part<SymbolLabel>(inboxName, "setupStatus");

    // The results are read right after choose(), without waitUntil: unlike the watch and notify
    // switches, a choice is stored and announced by the time it returns.
    ASSERT_TRUE(choose(part<QComboBox>(inboxName, "mode"), QStringLiteral("Add and transcribe")));
    // Only the mode was chosen; Fast English and English are the settings the folder had before
    // any choice of its own.
    EXPECT_EQ(workspace->statusAlerts().statusText(),
              QStringLiteral("New stable recordings will be queued for local transcription "
                             "with Fast English in English."));
    EXPECT_EQ(stored(inbox).importMode, WatchedRootImportMode::addAndTranscribe);
    EXPECT_TRUE(isShown(part<QComboBox>(inboxName, "language")));
    // Only the start of the text is compared, so the words after it are free to change.
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Ready"))) << status->text().toStdString();
    EXPECT_EQ(status->symbol(), QStringLiteral("checkmark.circle"));
    EXPECT_EQ(status->tone(), SymbolLabel::Tone::secondary);
    EXPECT_EQ(part<QLabel>(inboxName, "policy")->text(), QStringLiteral("Policy: Add and transcribe"));

    // Every model is offered, also one that cannot serve the folder's language.
    ASSERT_TRUE(choose(part<QComboBox>(inboxName, "language"), QStringLiteral("Chinese")));
    EXPECT_EQ(workspace->statusAlerts().statusText(),
              QStringLiteral("New stable recordings will be queued for local transcription "
                             "with Fast English in Chinese."));
    EXPECT_TRUE(isChoiceEnabled(part<QComboBox>(inboxName, "model"), QStringLiteral("Fast English")));
    EXPECT_EQ(status->text(), QStringLiteral("Incompatible: choose Multilingual for Chinese"));

    // With Multilingual the pair fits, so the status moves on to the next obstacle: that model is
    // not installed. Of the three settings only the model changes, and the language chosen before
    // stays stored.
    ASSERT_TRUE(choose(part<QComboBox>(inboxName, "model"), QStringLiteral("Multilingual")));
    EXPECT_EQ(stored(inbox).transcriptionLanguage, TranscriptionLanguage::chinese) << "the other two are kept";
    EXPECT_EQ(status->text(), QStringLiteral("Model missing: install Multilingual before queued work can run"));
    EXPECT_EQ(status->symbol(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(status->tone(), SymbolLabel::Tone::warning);

    ASSERT_TRUE(choose(part<QComboBox>(inboxName, "mode"), QStringLiteral("Add to inbox only")));
    EXPECT_EQ(workspace->statusAlerts().statusText(),
              QStringLiteral("New stable recordings will be added to the inbox only."));
    // Going back to the inbox-only mode hides the language choice and the status but does not
    // reset the stored model, so it is still there if the mode is switched on again.
    EXPECT_EQ(stored(inbox).transcriptionModel, WhisperModel::multilingualQuality);
    EXPECT_FALSE(isShown(part<QComboBox>(inboxName, "language")));
    EXPECT_FALSE(isShown(status));
    EXPECT_EQ(part<QLabel>(inboxName, "policy")->text(), QStringLiteral("Policy: Add to inbox only"));
}

TEST_F(RecordingInboxSettingsPaneTest, AFailedCheckShowsItsReasonInPlaceOfTheTimeOfTheLastCheck)
{
    // Keeps the path of the recording's own folder, which is removed further down.
    const QString kickoff = arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    watch(inbox);
    makePane();
    // Establishes the state before the failure, so that the last check of this test proves a
    // change.
    ASSERT_TRUE(isShown(part<QLabel>(QStringLiteral("Inbox"), "lastChecked")));

    // Removes the only recording but not the watched folder itself, so the check fails for want of
    // recordings and not because the root is gone.
    ASSERT_TRUE(QDir(kickoff).removeRecursively());
    checkNow()->click();
    // The click only starts the check. Its outcome is awaited in the list the pane is built from,
    // then confirmed in the stored record.
    ASSERT_TRUE(waitUntil([&] { return workspace->recordings().recordingSources().first().lastError.has_value(); }));
    EXPECT_TRUE(stored(inbox).lastError.has_value());
    settlePane();
    const auto *error = part<SymbolLabel>(QStringLiteral("Inbox"), "lastError");
    ASSERT_TRUE(isShown(error));
    EXPECT_EQ(error->text(), QStringLiteral("No supported recording files were found in that folder."));
    EXPECT_EQ(error->symbol(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(error->tone(), SymbolLabel::Tone::warning);
    // The reason and the time of the last check exclude each other: once lastError shows,
    // lastChecked is hidden.
    EXPECT_FALSE(isShown(part<QLabel>(QStringLiteral("Inbox"), "lastChecked")));
}

} // namespace
