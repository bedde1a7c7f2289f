// Every screen of the window and the Settings window, and every sheet, by the keyboard alone: from the window
// with nothing focused, Tab goes round every enabled control once, in reading order, and Shift+Tab goes round
// the same way back; each control shows it has the keyboard at 3:1; Escape leaves every sheet.

#include "EventLoopWaiting.h"
#include "LocalHttpServer.h"
#include "ModelDownloadTargets.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "SpeakerViewTesting.h"
#include "WhisperSetup.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/frame/SidebarColumn.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/inspectors/SpeakerMergeControls.h"
#include "views/inspectors/TranscriptDetailsView.h"
#include "views/settings/SettingsWindow.h"
#include "views/transcript/SpeakerRepairBar.h"
#include "views/transcript/TranscriptWorkspaceHeader.h"
#include "views/widgets/Style.h"
#include "services/RecordingSourceStore.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/BackgroundWork.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <sstream>

namespace {

void settleSweep()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

std::string named(const QWidget *widget)
{
    if (!widget)
        return "nothing";
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    if (text.isEmpty())
        text = widget->accessibleName();
    if (text.isEmpty())
        text = widget->objectName();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text).toStdString();
}

// Something a person works with: a button, a field, a picker, a list, a text, a tab bar, or whatever else takes
// the keyboard by Tab. The parts of such a control (a field's clear button, a picker's field) and scroll bars
// are not controls of their own.
bool isControl(const QWidget &widget)
{
    // A scrolling pane holds controls; it is not one.
    if (qobject_cast<const QScrollBar *>(&widget) || qobject_cast<const QScrollArea *>(&widget))
        return false;
    return qobject_cast<const QAbstractButton *>(&widget) || qobject_cast<const QLineEdit *>(&widget)
        || qobject_cast<const QComboBox *>(&widget) || qobject_cast<const QAbstractSpinBox *>(&widget)
        || qobject_cast<const QAbstractSlider *>(&widget) || qobject_cast<const QAbstractItemView *>(&widget)
        || qobject_cast<const QPlainTextEdit *>(&widget) || qobject_cast<const QTextEdit *>(&widget)
        || qobject_cast<const QTabBar *>(&widget) || (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool isPartOfAnotherControl(const QWidget &widget, const QWidget &window)
{
    for (const QWidget *parent = widget.parentWidget(); parent && parent != &window; parent = parent->parentWidget()) {
        if (isControl(*parent) && !qobject_cast<const QAbstractItemView *>(parent->parentWidget()))
            return true;
    }
    return false;
}

// Every control of the window a person can use now: shown and enabled.
QList<QWidget *> usableControls(QWidget &window)
{
    QList<QWidget *> controls;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->window() == &window && widget->isVisible() && widget->isEnabled() && isControl(*widget)
            && !isPartOfAnotherControl(*widget, window) && !widget->focusProxy())
            controls.append(widget);
    }
    return controls;
}

// The widget's rectangle in the window, as far as its parents let it show.
QRect shownRect(const QWidget &widget, const QWidget &window)
{
    QRect shown(widget.mapTo(&window, QPoint()), widget.size());
    for (const QWidget *parent = widget.parentWidget(); parent && parent != &window; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(&window, QPoint()), parent->size());
    return shown & window.rect();
}

// The control shows it has the keyboard: around it, the pixels that change when it loses the keyboard change
// at 3:1 or more, and there are at least as many of them as a one-pixel ring around it would have.
testing::AssertionResult showsFocusAt3To1(QWidget &window, QWidget &control)
{
    const QRect shown = shownRect(control, window);
    if (shown.isEmpty())
        return testing::AssertionFailure() << named(&control) << " is out of sight with the keyboard";
    const QRect around = shown.adjusted(-4, -4, 4, 4) & window.rect();
    const QImage focused = window.grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    control.clearFocus();
    settleSweep();
    const QImage unfocused = window.grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    control.setFocus(Qt::TabFocusReason);
    settleSweep();
    if (focused.size() != unfocused.size())
        return testing::AssertionFailure() << named(&control) << " moved when it lost the keyboard";
    qsizetype changed = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (Style::contrastRatio(focused.pixelColor(x, y), unfocused.pixelColor(x, y)) >= 3.0)
                ++changed;
        }
    }
    const qsizetype ring = 2 * (shown.width() + shown.height());
    if (changed < ring)
        return testing::AssertionFailure() << named(&control) << " shows its focus in " << changed
                                           << " pixels at 3:1, fewer than a ring of " << ring;
    return testing::AssertionSuccess();
}

// Reading order: columns left to right, each from the top down, each line from left to right. `b` must not
// stand before `a`.
bool readsAfter(const QRect &a, const QRect &b)
{
    if (b.y() >= a.y() + a.height())
        return true;
    if (b.y() + b.height() <= a.y())
        return false;
    return b.x() >= a.x() + a.width() - 1;
}

struct Sweep {
    QList<QPointer<QWidget>> stops;
    bool wentRound = false;
};

// Tab (or Shift+Tab) from the window with nothing focused, until the keyboard comes back to where it started.
// Forward, each stop is checked as it is reached: it is later in reading order than the stop before it, and it
// shows that it has the keyboard.
Sweep sweepRound(QWidget &window, bool forward, const std::function<int(const QWidget &)> &column,
                 std::ostringstream &faults)
{
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    settleSweep();
    Sweep sweep;
    for (int step = 0; step < 300; ++step) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        settleSweep();
        QWidget *now = QApplication::focusWidget();
        if (!now || now->window() != &window) {
            faults << "the keyboard left the window after " << named(target) << "\n";
            return sweep;
        }
        if (!sweep.stops.isEmpty() && now == sweep.stops.first()) {
            sweep.wentRound = true;
            return sweep;
        }
        if (sweep.stops.contains(now)) {
            faults << "the keyboard came back to " << named(now) << " before going round\n";
            return sweep;
        }
        if (forward) {
            if (const QPointer<QWidget> &before = sweep.stops.isEmpty() ? QPointer<QWidget>() : sweep.stops.last()) {
                const QRect was = shownRect(*before, window);
                const QRect is = shownRect(*now, window);
                if (column(*now) < column(*before) || (column(*now) == column(*before) && !readsAfter(was, is)))
                    faults << named(now) << " comes after " << named(before) << " but stands before it\n";
            }
            if (const testing::AssertionResult focus = showsFocusAt3To1(window, *now); !focus)
                faults << focus.message() << "\n";
        }
        sweep.stops.append(now);
    }
    faults << "Tab went on for 300 steps without coming round\n";
    return sweep;
}

// The whole check of one screen: both rounds, and every control reached.
testing::AssertionResult sweepsByKeyboard(QWidget &window, const std::function<int(const QWidget &)> &column = {})
{
    const auto columnOf = column ? column : [](const QWidget &) { return 0; };
    std::ostringstream faults;
    const Sweep forward = sweepRound(window, true, columnOf, faults);
    const Sweep backward = sweepRound(window, false, columnOf, faults);
    if (forward.wentRound) {
        for (QWidget *control : usableControls(window)) {
            if (!forward.stops.contains(control))
                faults << "Tab never reaches " << named(control) << "\n";
        }
        QList<QPointer<QWidget>> reversed(backward.stops.crbegin(), backward.stops.crend());
        if (reversed != forward.stops) {
            faults << "Shift+Tab goes round otherwise than Tab:\n  Tab:";
            for (const QPointer<QWidget> &stop : forward.stops)
                faults << ' ' << named(stop);
            faults << "\n  Shift+Tab:";
            for (const QPointer<QWidget> &stop : backward.stops)
                faults << ' ' << named(stop);
            faults << "\n";
        }
    }
    if (!faults.str().empty())
        return testing::AssertionFailure() << faults.str();
    return testing::AssertionSuccess();
}

QAbstractButton *shownButton(const QWidget &parent, const QString &title)
{
    for (QAbstractButton *button : parent.findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text() == title)
            return button;
    }
    return nullptr;
}

// Escape, as the user presses it in the sheet with the keyboard.
testing::AssertionResult escapeLeaves(QWidget &sheet)
{
    const QPointer<QWidget> open(&sheet);
    QWidget *target = QApplication::focusWidget() && QApplication::focusWidget()->window() == &sheet
        ? QApplication::focusWidget()
        : &sheet;
    QTest::keyClick(target, Qt::Key_Escape);
    settleSweep();
    if (open && open->isVisible())
        return testing::AssertionFailure() << named(&sheet) << " is still open after Escape";
    return testing::AssertionSuccess();
}

// The window over a remembered folder of two meetings, one of them with a saved transcript, and a model server
// that sends a little of any model and then waits.
class KeyboardSweepTest : public WholeWorkspaceListTest {
protected:
    void SetUp() override
    {
        standup = parsed(folders.meeting(QStringLiteral("Inbox/Standup"), at(9)));
        review = parsed(folders.meeting(QStringLiteral("Inbox/Review"), at(10)));
        saveTranscript(review);
        fixture.whisper.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
        fixture.modelHub = server.url();
        for (const QByteArray &target : {englishTarget, multilingualTarget})
            server.respond(target, HttpResponse::ok(WhisperSetup::modelBytes()).announcing(200'000'000).stalling());
        workspace = makeWorkspace();
        window = std::make_unique<MainWindow>(*workspace);
    }

    void TearDown() override
    {
        window.reset();
        workspace.reset();
        backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    }

    void showWindow(bool remembered = true)
    {
        if (remembered)
            RecordingSourceStore(fixture.whisper.settings).add(folders.path(QStringLiteral("Inbox")));
        window->resize(1100, 760);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (remembered) {
            ASSERT_TRUE(waitUntil([&] { return workspace->recordings().recordingChoices().size() == 2; }));
        }
        settle();
        window->flush();
    }

    void openTranscript()
    {
        openRecordingAndWait(*workspace, review);
        ASSERT_TRUE(waitUntil([&] { return workspace->shownTranscript().transcript().has_value(); }));
        settle();
        window->flush();
        settleSweep();
    }

    TranscriptWorkspace &transcriptPane() const { return *window->detailArea()->transcriptWorkspace(); }

    // The main window's columns: the sidebar, the detail area, and the inspector beside an open transcript.
    std::function<int(const QWidget &)> mainColumns() const
    {
        return [this](const QWidget &widget) {
            if (window->sidebarColumn()->isAncestorOf(&widget))
                return 0;
            const QWidget *inspector = transcriptPane().inspectorView();
            return inspector && inspector->isAncestorOf(&widget) ? 2 : 1;
        };
    }

    template <typename Sheet = QDialog>
    Sheet *openSheet() const
    {
        settleSweep();
        for (Sheet *sheet : window->findChildren<Sheet *>()) {
            if (sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }

    LocalHttpServer server;
    MeetingRecording standup;
    MeetingRecording review;
    std::unique_ptr<MainWindow> window;
};

TEST_F(KeyboardSweepTest, TheFirstLaunch)
{
    showWindow(false);
    EXPECT_TRUE(sweepsByKeyboard(*window, mainColumns()));
}

TEST_F(KeyboardSweepTest, TheRecordingListAndARecordingWithoutTranscript)
{
    showWindow();
    EXPECT_TRUE(sweepsByKeyboard(*window, mainColumns()));
    openRecordingAndWait(*workspace, standup);
    settle();
    window->flush();
    EXPECT_TRUE(sweepsByKeyboard(*window, mainColumns()));
}

TEST_F(KeyboardSweepTest, ATranscriptWithEachInspector)
{
    showWindow();
    openTranscript();
    EXPECT_TRUE(sweepsByKeyboard(*window, mainColumns())) << "without an inspector";
    for (const TranscriptInspector inspector :
         {TranscriptInspector::speakers, TranscriptInspector::review, TranscriptInspector::supportingFiles}) {
        transcriptPane().header()->toggle(inspector)->click();
        settle();
        settleSweep();
        EXPECT_TRUE(sweepsByKeyboard(*window, mainColumns())) << "inspector " << static_cast<int>(inspector);
    }
}

// A turn is selected and speakers repaired without a mouse: Space on a turn's toggle shows the repair bar, whose
// field and menus Tab reaches; a speaker typed there and Return reassign the turn.
TEST_F(KeyboardSweepTest, ATurnSelectedAndReassignedByKeyboard)
{
    showWindow();
    openTranscript();
    // From nowhere, as the sweeps start: the keyboard the window started with has gone on with the list it was in.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    QWidget *toggle = nullptr;
    for (int step = 0; step < 40 && !toggle; ++step) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
        settleSweep();
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (button && button->accessibleName() == QStringLiteral("Select transcript block"))
            toggle = button;
    }
    ASSERT_NE(toggle, nullptr) << "Tab never reaches a turn's toggle";
    QTest::keyClick(toggle, Qt::Key_Space);
    settle();
    settleSweep();
    ASSERT_EQ(workspace->shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{0});
    SpeakerRepairBar *bar = transcriptPane().repairBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(sweepsByKeyboard(*window, mainColumns())) << "with the repair bar";

    QLineEdit *field = nullptr;
    for (int step = 0; step < 40 && !field; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settleSweep();
        if (QApplication::focusWidget() && bar->isAncestorOf(QApplication::focusWidget()))
            field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    }
    ASSERT_NE(field, nullptr) << "Tab never reaches the repair bar's field";
    QTest::keyClicks(field, QStringLiteral("Ana"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_TRUE(workspace->shownTranscript().transcript()->body.startsWith(QStringLiteral("[00:00] Ana\n")));

    // The person menu opens from the keyboard too, and its New Person sheet is one more sheet to leave.
    workspace->shownTranscript().selectOnlyTranscriptBlock(1);
    settle();
    settleSweep();
    QAbstractButton *assignPerson = shownButton(*transcriptPane().repairBar(), QStringLiteral("Assign Person"));
    ASSERT_NE(assignPerson, nullptr);
    assignPerson->setFocus(Qt::TabFocusReason);
    QMenu *menu = static_cast<QToolButton *>(assignPerson)->menu();
    QTimer::singleShot(0, menu, [menu] {
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("New Person…"))
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(assignPerson, Qt::Key_Space);
    QDialog *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sweepsByKeyboard(*sheet));
    EXPECT_TRUE(escapeLeaves(*sheet));
}

TEST_F(KeyboardSweepTest, TheArchiveScreens)
{
    showWindow();
    workspace->navigation().showArchiveSearch();
    workspace->archiveSearch().updateArchiveSearchQuery(QStringLiteral("morning"));
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveSearch().archiveSearchResults().isEmpty(); }));
    settle();
    window->flush();
    EXPECT_TRUE(sweepsByKeyboard(*window, mainColumns())) << "archive search";
    workspace->navigation().showArchiveHealth();
    settle();
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return !workspace->archiveHealth().isRefreshing();
    }));
    window->flush();
    EXPECT_TRUE(sweepsByKeyboard(*window, mainColumns())) << "archive health";
}

TEST_F(KeyboardSweepTest, TheSettingsWindowsPanes)
{
    showWindow();
    SettingsWindow settings({
        .transcription = workspace->transcription(),
        .recordings = workspace->recordings(),
        .watching = workspace->watching(),
        .autoTranscriptionQueue = workspace->autoTranscriptionQueue(),
        .recordingImport = workspace->recordingImport(),
    });
    settings.present(*window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    for (int pane = 0; pane < settings.panes().count(); ++pane) {
        settings.panes().setCurrentIndex(pane);
        settleSweep();
        EXPECT_TRUE(sweepsByKeyboard(settings)) << settings.panes().tabText(pane).toStdString();
    }
}

TEST_F(KeyboardSweepTest, TheSheetsAndAlertsOverTheWindow)
{
    showWindow();
    openTranscript();

    // The model install sheet, from the toolbar.
    QAbstractButton *install = shownButton(*window, QStringLiteral("Install Model"));
    ASSERT_NE(install, nullptr);
    install->click();
    QDialog *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sweepsByKeyboard(*sheet)) << "model install sheet";
    EXPECT_TRUE(escapeLeaves(*sheet)) << "model install sheet";
    settle();

    // The merge sheet of a person linked to a speaker, from the Speakers inspector.
    const std::optional<Person> ana = workspace->peopleCatalog().createPerson(QStringLiteral("Ana"), std::nullopt);
    ASSERT_TRUE(ana);
    // Merging needs someone to merge with.
    ASSERT_TRUE(workspace->peopleCatalog().createPerson(QStringLiteral("Bea"), std::nullopt));
    workspace->peopleCatalog().assignPerson(ana->id, QStringLiteral("Speaker 1"));
    transcriptPane().header()->toggle(TranscriptInspector::speakers)->click();
    settle();
    settleSweep();
    QToolButton *more = nullptr;
    for (QToolButton *button : transcriptPane().inspectorView()->findChildren<QToolButton *>()) {
        if (button->isVisible() && button->menu() && button->accessibleName().startsWith(QStringLiteral("More actions for ")))
            more = button;
    }
    ASSERT_NE(more, nullptr);
    pickMenuItem(*more->menu(), QStringLiteral("Merge with Another Person…"));
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sweepsByKeyboard(*sheet)) << "person merge sheet";
    EXPECT_TRUE(escapeLeaves(*sheet)) << "person merge sheet";

    // The confirmation of a speaker merge in the same inspector.
    auto &inspector = *static_cast<TranscriptDetailsView *>(transcriptPane().inspectorView());
    inspector.mergeDisclosure()->click();
    settleSweep();
    for (QComboBox *picker : {inspector.mergeControls()->sourcePicker(), inspector.mergeControls()->targetPicker()}) {
        picker->setCurrentIndex(1);
        emit picker->activated(1);
    }
    settleSweep();
    ASSERT_TRUE(inspector.mergeControls()->mergeButton()->isEnabled());
    inspector.mergeControls()->mergeButton()->click();
    QMessageBox *alert = openSheet<QMessageBox>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(sweepsByKeyboard(*alert)) << "merge confirmation";
    EXPECT_TRUE(escapeLeaves(*alert)) << "merge confirmation";

    // The confirmation of a new run over the saved transcript, from the toolbar.
    QAbstractButton *retranscribe = shownButton(*window, QStringLiteral("Retranscribe"));
    ASSERT_NE(retranscribe, nullptr);
    retranscribe->click();
    alert = openSheet<QMessageBox>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(sweepsByKeyboard(*alert)) << "retranscribe confirmation";
    EXPECT_TRUE(escapeLeaves(*alert)) << "retranscribe confirmation";

    // The error alert.
    workspace->statusAlerts().setErrorMessage(QStringLiteral("Something went wrong."));
    settle();
    alert = openSheet<QMessageBox>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(sweepsByKeyboard(*alert)) << "error alert";
    EXPECT_TRUE(escapeLeaves(*alert)) << "error alert";
}

} // namespace
