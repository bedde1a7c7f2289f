#include "EventLoopWaiting.h"
#include "LongUsedArchive.h"
#include "PostedKeys.h"
#include "QStringPrinting.h"
#include "RecordingBuilders.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "ShownTranscriptTestAccess.h"
#include "WorkspaceFixture.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "views/frame/MainWindow.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/transcript/TranscriptBlockTextView.h"
#include "views/widgets/DeferredRefresh.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

constexpr qsizetype typedTurn = LongUsedArchive::turnCount / 2;

// What a person types: words, blanks (some doubled), commas and full stops.
QString typedText(int length)
{
    const QString phrase = QStringLiteral(" one two  three, four five. six");
    QString typed;
    while (typed.size() < length)
        typed += phrase;
    return typed.first(length);
}

// Shows a meeting of two turns by two speakers in the window, and its editor once both turns are built; null
// when they never are.
StructuredTranscriptEditor *showTwoTurnMeeting(WorkspaceFixture &fixture, RecordingWorkspaceViewModel &viewModel,
                                               MainWindow &window)
{
    const MeetingRecording recording = recordingIn(fixture.whisper.homePath(QStringLiteral("Meetings/Weekly Sync")), {});
    ShownTranscriptTestAccess::show(viewModel, recording,
                                    TranscriptDocument::fresh(recording,
                                                              QStringLiteral("[00:00] Speaker 1\nGood morning, everyone.\n\n"
                                                                             "[00:05] Speaker 2\nLet us begin with the budget."),
                                                              fixture.now));
    StructuredTranscriptEditor *editor = nullptr;
    const bool built = waitUntil([&] {
        editor = window.findChild<StructuredTranscriptEditor *>();
        return editor && editor->isVisible() && editor->blockList()->builtRow(1);
    });
    return built ? editor : nullptr;
}

} // namespace

// The real window over the real stores, a long meeting in a large archive: keys arrive in bursts, faster than
// each is handled, and none is lost or lands elsewhere.
TEST(TypingInTheWindow, BurstsOfKeysAreShownAndSavedAsTyped)
{
    WorkspaceFixture fixture;
    LongUsedArchive archive;
    ASSERT_TRUE(archive.write(fixture, 2000));
    const std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel();
    MainWindow window(*viewModel);
    window.resize(1280, 800);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ShownTranscriptTestAccess::show(*viewModel, archive.recording, archive.transcript);

    StructuredTranscriptEditor *editor = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        editor = window.findChild<StructuredTranscriptEditor *>();
        return editor && editor->isVisible() && editor->blockList()->rows().size() == LongUsedArchive::turnCount;
    }));
    editor->blockList()->scrollToRow(typedTurn);
    ASSERT_TRUE(waitUntil([&] { return editor->blockList()->builtRow(typedTurn) != nullptr; }));
    TranscriptBlockTextView *text = editor->blockList()->builtRow(typedTurn)->makeTextView(Qt::MouseFocusReason);
    text->moveCursor(QTextCursor::End);
    ASSERT_TRUE(text->hasFocus());
    const QString before = text->text();
    const QList<TranscriptBlock> blocksBefore = viewModel->transcriptSession().transcriptBlocks();

    const QString typed = typedText(2000);
    for (qsizetype start = 0; start < typed.size(); start += 40) {
        postKeys(text, typed.sliced(start, std::min<qsizetype>(40, typed.size() - start)));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return text->text() == before + typed; }))
        << "shown: " << text->text().sliced(before.size()).toStdString();
    // The keys of the last pass reach the transcript once that pass has run.
    ASSERT_TRUE(waitUntil([&] {
        return viewModel->transcriptSession().transcriptBlocks().at(typedTurn).text.view().trimmed()
            == (before + typed).trimmed();
    }));

    // Only the typed turn changed, and the file holds it as typed, but for the blank the format trims at the end.
    ASSERT_TRUE(
        waitUntil([&] { return viewModel->statusAlerts().statusText() == QStringLiteral("Edits saved locally"); }));
    viewModel->transcriptSession().finishTypedTextSaving();
    const Result<std::optional<TranscriptDocument>> saved = viewModel->store().transcripts().load(archive.recording);
    ASSERT_TRUE(saved && *saved);
    const QList<TranscriptBlock> savedBlocks = TranscriptBlockParser::parse((*saved)->body);
    ASSERT_EQ(savedBlocks.size(), LongUsedArchive::turnCount);
    for (qsizetype index = 0; index < savedBlocks.size(); ++index) {
        const QString expected = index == typedTurn ? (before + typed).trimmed()
                                                    : TranscriptBlockParser::parse(archive.transcript.body).at(index).text.toString();
        ASSERT_EQ(savedBlocks.at(index).text, expected) << "turn " << index;
    }
    EXPECT_EQ(viewModel->transcriptSession().transcriptBlocks().at(typedTurn - 1), blocksBefore.at(typedTurn - 1));
    EXPECT_EQ(viewModel->transcriptSession().transcriptBlocks().at(typedTurn + 1), blocksBefore.at(typedTurn + 1));
}

// One history in the window: typing, a split and a merge are undone in reverse by Ctrl+Z typed in a turn and
// by the Edit menu's Undo alike, and redone forward by Ctrl+Shift+Z.
TEST(TypingInTheWindow, CtrlZInATurnAndEditUndoWalkBackThroughEveryKindOfStep)
{
    WorkspaceFixture fixture;
    const std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel();
    MainWindow window(*viewModel);
    QUndoStack &undoStack = window.undoStack();
    // As the application's Edit menu has them.
    QAction *undo = undoStack.createUndoAction(&window);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction *redo = undoStack.createRedoAction(&window);
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    window.addActions({undo, redo});
    window.resize(1280, 800);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    StructuredTranscriptEditor *editor = showTwoTurnMeeting(fixture, *viewModel, window);
    ASSERT_NE(editor, nullptr);
    const auto turn = [&](qsizetype index) { return editor->blockList()->builtRow(index)->makeTextView(Qt::MouseFocusReason); };
    const auto settle = [] {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    };

    QStringList bodies = {viewModel->shownTranscript().transcript()->body};
    turn(1)->moveCursor(QTextCursor::End);
    QTest::keyClicks(turn(1), QStringLiteral(" OK"));
    settle();
    bodies.append(viewModel->shownTranscript().transcript()->body);
    QTextCursor cursor = turn(1)->textCursor();
    cursor.setPosition(6);
    turn(1)->setTextCursor(cursor);
    QTest::keyClick(turn(1), Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    settle();
    bodies.append(viewModel->shownTranscript().transcript()->body);
    viewModel->transcriptSession().mergeSpeaker(QStringLiteral("Speaker 2"), QStringLiteral("Speaker 1"), &undoStack);
    settle();
    bodies.append(viewModel->shownTranscript().transcript()->body);
    turn(0)->moveCursor(QTextCursor::End);
    QTest::keyClicks(turn(0), QStringLiteral(" Hi"));
    settle();
    bodies.append(viewModel->shownTranscript().transcript()->body);
    ASSERT_EQ(undoStack.count(), 4);
    ASSERT_TRUE(turn(0)->hasFocus());

    for (qsizetype step = bodies.size() - 2; step >= 0; --step) {
        // The newest steps from inside the turn, the older ones from the menu.
        if (step >= 2)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        else
            undo->trigger();
        settle();
        ASSERT_EQ(viewModel->shownTranscript().transcript()->body, bodies.at(step)) << "undo to step " << step;
    }
    for (qsizetype step = 1; step < bodies.size(); ++step) {
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        ASSERT_EQ(viewModel->shownTranscript().transcript()->body, bodies.at(step)) << "redo to step " << step;
    }
}

// Keys waiting in the queue reach the transcript together, once, and before anything queued behind them: an
// edit that follows the keys sees them, and is undone before them.
TEST(TypingInTheWindow, QueuedKeysReachTheTranscriptOnceAndBeforeWhatFollowsThem)
{
    WorkspaceFixture fixture;
    const std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel();
    MainWindow window(*viewModel);
    QUndoStack &undoStack = window.undoStack();
    window.resize(1280, 800);
    window.show();
    StructuredTranscriptEditor *editor = showTwoTurnMeeting(fixture, *viewModel, window);
    ASSERT_NE(editor, nullptr);
    TranscriptBlockTextView *text = editor->blockList()->builtRow(1)->makeTextView(Qt::MouseFocusReason);
    text->moveCursor(QTextCursor::End);
    const QString bodyBefore = viewModel->shownTranscript().transcript()->body;

    int changesBeforeMerge = -1;
    QString turnBeforeMerge;
    QSignalSpy changes(&viewModel->shownTranscript(), &ShownTranscriptController::turnTextChanged);
    postKeys(text, QStringLiteral(" OK, agreed"));
    QMetaObject::invokeMethod(
        viewModel.get(),
        [&] {
            changesBeforeMerge = static_cast<int>(changes.count());
            turnBeforeMerge = viewModel->transcriptSession().transcriptBlocks().at(1).text.toString();
            viewModel->transcriptSession().mergeSpeaker(QStringLiteral("Speaker 2"), QStringLiteral("Speaker 1"),
                                                        &undoStack);
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return undoStack.count() == 2; }));
    EXPECT_EQ(changesBeforeMerge, 1);
    EXPECT_EQ(turnBeforeMerge, QStringLiteral("Let us begin with the budget. OK, agreed"));
    const QString typedAndMerged = viewModel->shownTranscript().transcript()->body;
    EXPECT_FALSE(typedAndMerged.contains(QStringLiteral("Speaker 2")));

    undoStack.undo();
    EXPECT_EQ(viewModel->shownTranscript().transcript()->body,
              QString(bodyBefore).replace(QStringLiteral("budget."), QStringLiteral("budget. OK, agreed")));
    undoStack.undo();
    EXPECT_EQ(viewModel->shownTranscript().transcript()->body, bodyBefore);
}

// A window closed while a turn still holds the keys of the pass: they reach the transcript, as one step of the
// window's history, before the history and the views go.
TEST(TypingInTheWindow, KeysStillHeldWhenTheWindowGoesReachTheTranscript)
{
    WorkspaceFixture fixture;
    const std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel();
    auto window = std::make_unique<MainWindow>(*viewModel);
    window->resize(1280, 800);
    window->show();
    StructuredTranscriptEditor *editor = showTwoTurnMeeting(fixture, *viewModel, *window);
    ASSERT_NE(editor, nullptr);
    TranscriptBlockTextView *text = editor->blockList()->builtRow(1)->makeTextView(Qt::MouseFocusReason);
    text->moveCursor(QTextCursor::End);

    postKeys(text, QStringLiteral(" OK"));
    // Only the keys are delivered: the pass that would hand them on never runs.
    QCoreApplication::sendPostedEvents(text, 0);
    ASSERT_EQ(text->text(), QStringLiteral("Let us begin with the budget. OK"));
    ASSERT_EQ(viewModel->transcriptSession().transcriptBlocks().at(1).text,
              QStringLiteral("Let us begin with the budget."));
    window.reset();
    EXPECT_EQ(viewModel->transcriptSession().transcriptBlocks().at(1).text,
              QStringLiteral("Let us begin with the budget. OK"));
}

namespace {

// Names, by their class, the views that refresh while the events waiting now are handled, and those they post in
// turn, timers aside: every view refreshes from a deferred call of its own. The parts of the transcript editor
// (its list, its rows) count as the editor.
class RefreshedViews final : public QObject {
public:
    explicit RefreshedViews(const StructuredTranscriptEditor &editor)
        : m_editor(editor)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    QStringList whileWaitingEventsRun()
    {
        m_refreshed.clear();
        for (int round = 0; round < 5; ++round)
            QCoreApplication::sendPostedEvents();
        QStringList refreshed(m_refreshed.cbegin(), m_refreshed.cend());
        refreshed.sort();
        return refreshed;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MetaCall || !qobject_cast<DeferredRefresh *>(watched))
            return false;
        const QObject *view = watched->parent();
        const auto *widget = qobject_cast<const QWidget *>(view);
        if (widget && m_editor.isAncestorOf(widget))
            view = &m_editor;
        m_refreshed.insert(QString::fromLatin1(view->metaObject()->className()));
        return false;
    }

private:
    const StructuredTranscriptEditor &m_editor;
    QSet<QString> m_refreshed;
};

class TurnTextInTheWindowTest : public WholeWorkspaceListTest {
protected:
    void SetUp() override { review = parsed(folders.meeting(QStringLiteral("Inbox/Review"), at(10))); }

    MeetingRecording review;
};

} // namespace

// A transcript opened from its file in the window: a key typed into a turn, or typing undone, refreshes the editor
// alone, which shows the turn's new text; a renamed speaker refreshes every screen of the transcript.
TEST_F(TurnTextInTheWindowTest, ATurnsNewTextRefreshesOnlyTheEditor)
{
    saveTranscript(review);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    MainWindow window(*workspace);
    window.resize(1280, 800);
    window.show();
    openRecordingAndWait(*workspace, review);
    StructuredTranscriptEditor *editor = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        editor = window.findChild<StructuredTranscriptEditor *>();
        return editor && editor->isVisible() && editor->blockList()->builtRow(1);
    }));
    TranscriptBlockTextView *text = editor->blockList()->builtRow(1)->makeTextView(Qt::MouseFocusReason);
    text->moveCursor(QTextCursor::End);
    const QString before = text->text();
    settle();
    RefreshedViews refreshed(*editor);
    const QStringList editorAlone = {QStringLiteral("StructuredTranscriptEditor")};

    postKeys(text, QStringLiteral(" OK"));
    EXPECT_EQ(refreshed.whileWaitingEventsRun(), editorAlone);
    EXPECT_EQ(workspace->transcriptSession().transcriptBlocks().at(1).text, before + QStringLiteral(" OK"));

    // Put back from outside the editor: only its refresh can show it there.
    window.undoStack().undo();
    EXPECT_EQ(refreshed.whileWaitingEventsRun(), editorAlone);
    EXPECT_EQ(editor->blockList()->builtRow(1)->textView()->text(), before);
    window.undoStack().redo();
    EXPECT_EQ(refreshed.whileWaitingEventsRun(), editorAlone);
    EXPECT_EQ(editor->blockList()->builtRow(1)->textView()->text(), before + QStringLiteral(" OK"));

    workspace->transcriptSession().updateSpeakerName(QStringLiteral("Speaker 2"), QStringLiteral("Bea"));
    // The headings are rewritten off the window's thread; the screens refresh once that is shown.
    workspace->transcriptSession().finishTypedTextSaving();
    const QStringList renamed = refreshed.whileWaitingEventsRun();
    for (const char *view : {"StructuredTranscriptEditor", "TranscriptToolbar", "TranscriptWorkspace", "DetailArea",
                             "SidebarColumn", "TranscriptDetailsView", "SpeakerIdentityList", "SpeakerMergeControls"})
        EXPECT_TRUE(renamed.contains(QString::fromLatin1(view))) << view << " in " << renamed.join(u' ').toStdString();

    // What the editor shows is what was saved.
    workspace->transcriptSession().finishTypedTextSaving();
    const Result<std::optional<TranscriptDocument>> saved = workspace->store().transcripts().load(review);
    ASSERT_TRUE(saved && *saved);
    EXPECT_EQ(TranscriptBlockParser::parse((*saved)->body).at(1).text, before + QStringLiteral(" OK"));
    EXPECT_EQ(TranscriptBlockParser::parse((*saved)->body).at(1).speaker, QStringLiteral("Bea"));
}
