/*
 * Drives a main window through resizing, inspector toggles, drops and error messages, and checks
 * both what it shows and what the workspace beneath it records. Tests that need a filled list
 * remember the inbox folder before showing the window, then wait for its two recordings before
 * they look at the layout. The window takes up changes in the workspace with a delay, so checks
 * come after a flush or after events have settled. Whether the sidebar is on screen and whether
 * navigation calls it visible are separate questions, and the two can differ when there is no
 * sidebar to show.
 */
#include "EventLoopWaiting.h"
#include "NativeTreeRemoval.h"
#include "QStringPrinting.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "platform/NativePath.h"
#include "services/RecordingSourceStore.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/frame/SidebarColumn.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/transcript/TranscriptWorkspaceHeader.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>

#include <cstdio>

namespace {

// A window over a view model whose remembered folder lists two meetings once the window has appeared.
class MainWindowLayoutTest : public WholeWorkspaceListTest {
protected:
    // Only writes the meetings to disk. The folder is not remembered yet, so tests about an empty
    // list or an import can start with no source. The Review recording is kept for the tests that
    // open it.
    void SetUp() override
    {
        folders.meeting(QStringLiteral("Inbox/Standup"), at(9));
        review = parsed(folders.meeting(QStringLiteral("Inbox/Review"), at(10)));
    }

    // Has to run before the window is shown, because the remembered folders are read when it
    // appears. The window member already exists by then, which does no harm.
    void rememberInbox() { RecordingSourceStore(fixture.whisper.settings).add(folders.path(QStringLiteral("Inbox"))); }

    void showAt(int width)
    {
        window.resize(width, 700);
        window.show();
        settle();
    }

    void resizeTo(int width)
    {
        window.resize(width, 700);
        settle();
    }

    // Flushes first so that a change just made in navigation has reached the widgets. isVisibleTo
    // asks about the sidebar in relation to the window, whether or not the window itself is on
    // screen.
    bool sidebarShown()
    {
        window.flush();
        return window.sidebarColumn()->isVisibleTo(&window);
    }

    // As the desktop hands a drop over: the items enter the window, then are let go. Whether the entry was
    // accepted is returned.
    bool drop(QMimeData *data)
    {
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        // The drop is sent even when the entry was refused, so a test of unsuitable data also
        // covers a drop that arrives regardless.
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
        // Events do not own their data, so it is deleted here once both have been delivered;
        // sendEvent returns only after delivery. Callers pass a heap object and must not touch it
        // afterwards.
        delete data;
        return enter.isAccepted();
    }

    // Clicks the inspector's toggle in the transcript's header, as the user opens and closes it.
    void toggleInspector(TranscriptInspector inspector)
    {
        window.detailArea()->transcriptWorkspace()->header()->toggle(inspector)->click();
        settle();
    }

    MeetingRecording review;
    // Built over the base class's workspace before SetUp runs, and destroyed before that
    // workspace, since a derived class's members go first.
    MainWindow window{*workspace};
};

TEST_F(MainWindowLayoutTest, TheSidebarGivesWayBelowTheCollapseWidthAndOnlyWhenTheLineIsCrossed)
{
    rememberInbox();
    showAt(900);
    ASSERT_TRUE(waitUntil([&] { return workspace->recordings().recordingChoices().size() == 2; }));
    EXPECT_TRUE(sidebarShown());

    // 760 is the last width with room for the sidebar and 759 the first without, so these two
    // steps fix the line to the pixel. Below it navigation's own flag is cleared too, not just the
    // widget hidden.
    resizeTo(760);
    EXPECT_FALSE(window.isCompactLayout()) << "exactly the collapse width is not compact";
    EXPECT_TRUE(sidebarShown());
    resizeTo(759);
    EXPECT_TRUE(window.isCompactLayout());
    EXPECT_FALSE(workspace->navigation().isSidebarVisible());
    EXPECT_FALSE(sidebarShown());
    resizeTo(900);
    EXPECT_TRUE(sidebarShown());

    // A sidebar hidden by hand stays hidden while the window is resized on the same side of the line.
    window.toggleSidebar();
    EXPECT_FALSE(sidebarShown());
    resizeTo(800);
    EXPECT_FALSE(sidebarShown());
    // 740 crosses the line and 1000 crosses it back. That second crossing brings the sidebar back
    // even though it had been hidden by hand at 900.
    resizeTo(740);
    resizeTo(1000);
    EXPECT_TRUE(sidebarShown()) << "crossing the line back shows it";
}

TEST_F(MainWindowLayoutTest, AnOpenInspectorMovesTheCollapseLineOutAsFarAsTheEditorBesideItNeeds)
{
    // The sidebar at its usual width, the editor's least room and the inspector side by side.
    const auto roomFor = [](int inspectorWidth) {
        // Built from the window's own constants, so the test follows when one of these widths is
        // changed.
        return MainWindow::sidebarIdealWidth + TranscriptWorkspace::editorMinimumWidth + inspectorWidth;
    };
    const int roomForReview = roomFor(TranscriptWorkspace::reviewInspectorWidth);
    // Saved before the recording is opened, so that opening it brings up a transcript, whose
    // header holds the inspector toggles.
    saveTranscript(review);
    rememberInbox();
    // 30 short of the room for all three: enough while the inspector is closed, too little once it
    // opens. Opening it therefore crosses the line without the window being resized.
    showAt(roomForReview - 30);
    ASSERT_TRUE(waitUntil([&] { return workspace->recordings().recordingChoices().size() == 2; }));
    openRecordingAndWait(*workspace, review);
    ASSERT_TRUE(waitUntil([&] { return workspace->shownTranscript().transcript().has_value(); }));
    settle();
    ASSERT_TRUE(sidebarShown()) << "wide enough while no inspector is open";

    toggleInspector(TranscriptInspector::review);
    EXPECT_TRUE(window.isCompactLayout());
    EXPECT_FALSE(sidebarShown());

    // The user's own choice holds while the line is not crossed.
    window.toggleSidebar();
    EXPECT_TRUE(sidebarShown());
    // From 30 short to 10 short the window stays on the compact side, so nothing is crossed and
    // the sidebar opened by hand must stay.
    resizeTo(roomForReview - 10);
    EXPECT_TRUE(sidebarShown());

    toggleInspector(TranscriptInspector::review);
    EXPECT_FALSE(window.isCompactLayout()) << "closing the inspector gives its room back";
    EXPECT_TRUE(sidebarShown());

    const int roomForSpeakers = roomFor(TranscriptWorkspace::speakersInspectorWidth);
    // Resized while the inspector is closed, so that opening it is what puts the window exactly on
    // the new line. As at 760, the exact width still has room, and one pixel less does not.
    resizeTo(roomForSpeakers);
    toggleInspector(TranscriptInspector::speakers);
    EXPECT_FALSE(window.isCompactLayout()) << "exactly wide enough for all three";
    EXPECT_TRUE(sidebarShown());
    resizeTo(roomForSpeakers - 1);
    EXPECT_FALSE(sidebarShown());

    // The list has no inspector: leaving the transcript crosses the line back.
    workspace->navigation().returnToRecordingChoices();
    settle();
    EXPECT_FALSE(window.isCompactLayout());
    EXPECT_TRUE(sidebarShown());
}

TEST_F(MainWindowLayoutTest, WithoutAnyRecordingThereIsNoSidebarAndTheFirstListedOneBringsItUnlessCompact)
{
    showAt(900);
    EXPECT_FALSE(workspace->navigation().isSidebarAvailable());
    EXPECT_FALSE(sidebarShown());
    resizeTo(740);
    EXPECT_TRUE(window.isCompactLayout());
    EXPECT_TRUE(workspace->navigation().isSidebarVisible()) << "with no sidebar available the view model is left alone";

    // The import makes a sidebar available while the window is already compact. The narrow layout
    // applies at that moment, without a further resize, and now clears navigation's flag as well.
    importAndWait(folders.path(QStringLiteral("Inbox")));
    ASSERT_TRUE(workspace->navigation().isSidebarAvailable());
    EXPECT_FALSE(sidebarShown()) << "too narrow";
    EXPECT_FALSE(workspace->navigation().isSidebarVisible());
    resizeTo(900);
    EXPECT_TRUE(sidebarShown());
}

// A desktop font of 14 points: the sidebar takes the room its segments and buttons need for their whole titles
// rather than cut them ("Rec…ngs", a button's title clipped at both ends over its icon).
TEST_F(MainWindowLayoutTest, AtA14PointFontTheSidebarsSegmentsAndButtonsKeepTheirWholeTitles)
{
    // The font belongs to the whole application, so it is kept and put back for the tests that
    // follow. The inner block destroys the window before that, so it lives its whole life at 14
    // points.
    const QFont desktopFont = QApplication::font();
    QFont large = desktopFont;
    large.setPointSizeF(14);
    QApplication::setFont(large);
    {
        MainWindow large14(*workspace);
        rememberInbox();
        large14.resize(960, 700);
        large14.show();
        ASSERT_TRUE(waitUntil([&] { return workspace->recordings().recordingChoices().size() == 2; }));
        openRecordingAndWait(*workspace, review);
        settle();
        // The flush brings the workspace's changes into the widgets; running events then lets the
        // layouts give them their final widths, which are measured next.
        large14.flush();
        QCoreApplication::processEvents();
        ASSERT_TRUE(large14.sidebarColumn()->isVisible());
        int checked = 0;
        // A button's size hint is the room for its whole title and icon, so a narrower button
        // would cut them. Buttons without text are passed over, and the count keeps the loop from
        // passing because it found none.
        for (const QAbstractButton *button : large14.sidebarColumn()->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            ++checked;
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
        EXPECT_GE(checked, 3) << "the two segments and a button at least";
    }
    QApplication::setFont(desktopFont);
}

TEST_F(MainWindowLayoutTest, TheErrorAlertShowsTheMessageAndDismissingItClearsTheMessage)
{
    showAt(900);
    workspace->statusAlerts().setErrorMessage(QStringLiteral("The archive folder is full."));
    window.flush();
    QMessageBox *alert = window.errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Quorvane"));
    EXPECT_EQ(alert->text(), QStringLiteral("The archive folder is full."));
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("OK"));

    alert->buttons().first()->click();
    // The message is cleared as soon as the button is clicked, while the alert itself is gone only
    // after events have run.
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
    settle();
    EXPECT_EQ(window.errorAlert(), nullptr);

    // The same message can be shown again.
    workspace->statusAlerts().setErrorMessage(QStringLiteral("The archive folder is full."));
    window.flush();
    ASSERT_NE(window.errorAlert(), nullptr);
    // Rejecting is what Escape does to a message box. It must clear the message just as the OK
    // button does.
    window.errorAlert()->reject();
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
}

// A damaged transcript's alert names the file deep in the archive: its path, with no blank to wrap at, is shortened
// in its middle to a width the alert has, its start and its file name kept, rather than cut at the box's edge.
TEST_F(MainWindowLayoutTest, TheErrorAlertShortensALongPathInItsMiddle)
{
    showAt(800);
    QString folder = QStringLiteral("/home/alice");
    // Twelve folders make a path of 217 characters, and with a slash and the 88 of the file name
    // it comes to 306 without a blank, more than a line of the alert can take.
    for (int depth = 0; depth < 12; ++depth)
        folder += QStringLiteral("/archive-folder-%1").arg(depth);
    const QString file = QStringLiteral("Recording-%1.quorvane.json").arg(QString(64, QLatin1Char('c')));
    workspace->statusAlerts().setErrorMessage(
        QStringLiteral("The saved transcript of “Weekly Sync” is damaged (unterminated string) and was left unchanged. "
                       "It is at “%1/%2”.")
            .arg(folder, file));
    window.flush();
    QMessageBox *alert = window.errorAlert();
    ASSERT_NE(alert, nullptr);
    settle();

    const QString shown = alert->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The saved transcript of “Weekly Sync” is damaged (unterminated "
                                                "string) and was left unchanged. It is at “/home/alice/")))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".quorvane.json”."))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // This is the object name Qt gives the label that holds a message box's text.
    const auto *label = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    // A wrapping label breaks lines at blanks, so a word wider than the label would be cut.
    // Measuring each word in the label's own font shows that the shortened path fits.
    for (const QString &word : shown.split(QLatin1Char(' ')))
        EXPECT_LE(metrics.horizontalAdvance(word), label->width()) << word.toStdString();
    EXPECT_LE(alert->frameGeometry().width(), alert->screen()->availableGeometry().width());
    alert->reject();
}

TEST_F(MainWindowLayoutTest, ADropImportsTheFirstFolderOnlyAndADropWithoutAFileDoesNothing)
{
    folders.meeting(QStringLiteral("Other/Retro"), at(11));
    showAt(900);

    auto *text = new QMimeData;
    text->setText(QStringLiteral("not a folder"));
    EXPECT_FALSE(drop(text));
    settle();
    EXPECT_FALSE(workspace->recordings().isImporting());
    EXPECT_TRUE(workspace->recordings().recordingSources().isEmpty());
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);

    auto *three = new QMimeData;
    // Each folder would leave its own trace: importing Other as well would give three recordings,
    // and two sources instead of one.
    three->setUrls({QUrl::fromLocalFile(folders.path(QStringLiteral("Inbox"))),
                    QUrl::fromLocalFile(folders.path(QStringLiteral("Other"))),
                    QUrl::fromLocalFile(folders.path(QStringLiteral("Inbox/Review")))});
    EXPECT_TRUE(drop(three));
    ASSERT_TRUE(waitUntil([&] { return workspace->recordings().recordingChoices().size() == 2; }));
    settle();
    ASSERT_EQ(workspace->recordings().recordingSources().size(), 1);
    EXPECT_EQ(workspace->recordings().recordingSources().first().path, folders.path(QStringLiteral("Inbox")));
}

// The desktop drops a folder named in Latin-1 as a URL holding the name's bytes; the import gets that folder.
TEST_F(MainWindowLayoutTest, ADroppedFolderNamedInLatin1IsImportedUnderItsOwnName)
{
    folders.meeting(QStringLiteral("Staging/Retro"), at(11));
    // The byte E9 is é in Latin-1 and is not valid UTF-8 by itself, so the name goes through
    // pathFromNative instead of a plain string conversion. The hex escape ends before the "u",
    // which is not a hex digit.
    const QString latin1 = QFileInfo(folders.path(QStringLiteral("Staging"))).absolutePath() + QLatin1Char('/')
        + pathFromNative("R\xe9unions");
    ASSERT_EQ(std::rename(nativePath(folders.path(QStringLiteral("Staging"))).constData(), nativePath(latin1).constData()), 0);
    const NativeTreeRemoval removal(latin1);
    showAt(900);

    auto *dropped = new QMimeData;
    // Percent-encoding works on the raw bytes and leaves the slashes alone, so the name arrives as
    // "R%E9unions". The check after it makes sure that the URL still leads back to the same bytes
    // before anything is dropped.
    dropped->setUrls({QUrl::fromEncoded("file://" + nativePath(latin1).toPercentEncoding("/"))});
    ASSERT_EQ(nativePath(pathFromFileURL(dropped->urls().first())), nativePath(latin1));
    EXPECT_TRUE(drop(dropped));
    ASSERT_TRUE(waitUntil([&] { return workspace->recordings().recording().has_value(); })) << "its one meeting opens";
    settle();
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
    EXPECT_EQ(workspace->recordings().recording()->folderPath, latin1 + QStringLiteral("/Retro"));
    ASSERT_EQ(workspace->recordings().recordingSources().size(), 1);
    EXPECT_EQ(workspace->recordings().recordingSources().first().path, latin1);
}

TEST_F(MainWindowLayoutTest, TheWindowSizeAndTheSidebarWidthAreKeptForTheNextWindow)
{
    rememberInbox();
    showAt(1100);
    ASSERT_TRUE(waitUntil([&] { return workspace->recordings().recordingChoices().size() == 2; }));
    ASSERT_TRUE(sidebarShown());
    // Within the test's screen, title bar and all: one kept from a larger screen comes back smaller.
    const QSize kept(781, 555);
    window.resize(kept);
    // 290 for the sidebar and the remaining 491 for the detail area. At 781 the window is still
    // above the collapse width, so the sidebar stays open.
    window.findChild<QSplitter *>()->setSizes({290, kept.width() - 290});
    settle();
    // Makes sure that the splitter took the width, as the comparison in the next window would mean
    // little otherwise.
    ASSERT_EQ(window.sidebarColumn()->width(), 290);
    window.close();

    // Made only after the first window has closed, over the same workspace. It is shown without a
    // resize, so its size can come only from what was kept.
    MainWindow next(*workspace);
    next.show();
    settle();
    EXPECT_EQ(next.size(), kept);
    next.flush();
    EXPECT_EQ(next.sidebarColumn()->width(), 290);
}

} // namespace
