#include "EditingWorkspace.h"
#include "EventLoopWaiting.h"
#include "QStringPrinting.h"
#include "RecordingListTest.h"
#include "SessionControllers.h"
#include "models/ParsedTranscriptBody.h"
#include "models/TextRange.h"
#include "views/transcript/PaintedTranscriptBlockText.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/transcript/TranscriptBlockRow.h"
#include "views/transcript/TranscriptBlockTextView.h"
#include "views/transcript/TranscriptEditorRows.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/ReadingOrderFocus.h"
#include "workspace/BackgroundWork.h"
#include "workspace/PeopleController.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/SplitTurnAvailability.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPauseAnimation>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <tuple>

namespace {

// Lets the editor's queued refresh and the rows' layout run.
void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QAbstractButton *buttonNamed(QWidget *parent, const QString &accessibleName)
{
    for (QAbstractButton *button : parent->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == accessibleName)
            return button;
    }
    return nullptr;
}

QString turnsBody(int count)
{
    QString body;
    for (int turn = 0; turn < count; ++turn)
        body += QStringLiteral("[%1:%2] Speaker %3\nTurn %4 says a few words about the plan.\n\n")
                    .arg(turn * 5 / 60, 2, 10, QLatin1Char('0'))
                    .arg(turn * 5 % 60, 2, 10, QLatin1Char('0'))
                    .arg(turn % 3 + 1)
                    .arg(turn);
    return body.trimmed();
}

class ReadingOrderWindow final : public QWidget {
protected:
    bool focusNextPrevChild(bool next) override { return ReadingOrderFocus::moveFocus(this, next); }
};

class StructuredTranscriptEditorTest : public ::testing::Test {
protected:
    explicit StructuredTranscriptEditorTest(const QString &body = TranscriptEditingWorkspace::defaultBody)
        : workspace(body)
    {
    }

    void open(QSize size = QSize(700, 600))
    {
        editor = std::make_unique<StructuredTranscriptEditor>(
            workspace.controllers->shownTranscript(), workspace.controllers->transcriptSession(),
            workspace.controllers->peopleCatalog(), workspace.controllers->review(),
            workspace.controllers->statusAlerts(), workspace.undoStack);
        editor->resize(size);
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        settle();
    }

    // The editor between two fields in a window whose Tab follows the reading order, as the application's
    // windows do.
    void openBetweenFields(QSize size = QSize(700, 700))
    {
        window = std::make_unique<ReadingOrderWindow>();
        fieldBefore = new QLineEdit(window.get());
        editor = std::make_unique<StructuredTranscriptEditor>(
            workspace.controllers->shownTranscript(), workspace.controllers->transcriptSession(),
            workspace.controllers->peopleCatalog(), workspace.controllers->review(),
            workspace.controllers->statusAlerts(), workspace.undoStack, window.get());
        fieldAfter = new QLineEdit(window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(fieldBefore);
        layout->addWidget(editor.get());
        layout->addWidget(fieldAfter);
        window->resize(size);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }

    void TearDown() override
    {
        // The window deletes the editor with itself.
        if (window)
            static_cast<void>(editor.release());
    }

    // Where the keyboard goes, key after key, until it reaches the widget (or has gone round more than enough).
    static QList<QWidget *> tabWalk(Qt::Key key, const QWidget *last)
    {
        QList<QWidget *> stops;
        for (int step = 0; step < 40 && (stops.isEmpty() || stops.last() != last); ++step) {
            QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            settle();
            stops.append(QApplication::focusWidget());
        }
        return stops;
    }

    TranscriptBlockRow *row(qsizetype index) const { return editor->blockList()->builtRow(index); }
    // The turn's editor, made for the test as a click or the keyboard would make it.
    TranscriptBlockTextView *textOf(qsizetype index) const { return row(index)->makeTextView(); }
    // The drawn text of a turn nobody has edited yet.
    PaintedTranscriptBlockText *paintedOf(qsizetype index) const { return row(index)->paintedText(); }
    QAbstractButton *splitButton(qsizetype index) const { return buttonNamed(row(index), QStringLiteral("Split Turn")); }

    // Gives the turn's text the keyboard, with the cursor or selection at the range.
    void editAt(qsizetype index, qsizetype location, qsizetype length = 0)
    {
        TranscriptBlockTextView *text = textOf(index);
        text->setFocus();
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(static_cast<int>(location));
        cursor.setPosition(static_cast<int>(location + length), QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
    }

    TranscriptEditingWorkspace workspace;
    std::unique_ptr<StructuredTranscriptEditor> editor;
    std::unique_ptr<ReadingOrderWindow> window;
    QLineEdit *fieldBefore = nullptr;
    QLineEdit *fieldAfter = nullptr;
};

TEST_F(StructuredTranscriptEditorTest, ShowsEachTurnWithItsTimeSpeakerAndText)
{
    open();
    ASSERT_EQ(editor->blockList()->rows().size(), 3);
    const QList<TranscriptBlock> blocks = workspace.controllers->transcriptSession().transcriptBlocks();
    // The window gives its first control the keyboard: the first turn's selection toggle.
    EXPECT_TRUE(buttonNamed(row(0), QStringLiteral("Select transcript block"))->hasFocus());
    // The texts are drawn, not edited, yet read out as the editable text they stand for.
    for (qsizetype index = 0; index < 3; ++index) {
        ASSERT_NE(paintedOf(index), nullptr);
        EXPECT_EQ(row(index)->textView(), nullptr);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(paintedOf(index));
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::EditableText);
        EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Spoken text"));
        EXPECT_EQ(accessible->text(QAccessible::Value), blocks.at(index).text);
    }
    EXPECT_NE(buttonNamed(row(1), QStringLiteral("Seek playback to 00:05")), nullptr);
    EXPECT_EQ(buttonNamed(row(1), QStringLiteral("Seek playback to 00:05"))->toolTip(),
              QStringLiteral("Seek review playback to 00:05"));
    QStringList speakers;
    for (ElidedLabel *label : row(1)->findChildren<ElidedLabel *>()) {
        if (label->isVisibleTo(row(1)) && !label->text().isEmpty())
            speakers.append(label->text());
    }
    EXPECT_EQ(speakers, QStringList{QStringLiteral("Speaker 2")});
    EXPECT_EQ(paintedOf(1)->placeholder(), QStringLiteral("Spoken text"));
    // The editor that takes over says the same.
    EXPECT_EQ(textOf(1)->text(), blocks.at(1).text);
    EXPECT_EQ(textOf(1)->placeholderText(), QStringLiteral("Spoken text"));
    EXPECT_EQ(textOf(1)->accessibleName(), QStringLiteral("Spoken text"));
}

TEST_F(StructuredTranscriptEditorTest, TypingSavesEveryKeystrokeAndLeavesTheCursorWhereItWas)
{
    open();
    editAt(1, 6);
    QTest::keyClicks(textOf(1), QStringLiteral(" now"));
    settle();

    EXPECT_TRUE(workspace.shown().body.contains(QStringLiteral("Let us now begin with the budget.")));
    ASSERT_TRUE(waitUntil(
        [&] { return workspace.controllers->statusAlerts().statusText() == QStringLiteral("Edits saved locally"); }));
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, workspace.shown().body);
    EXPECT_EQ(textOf(1)->text(), QStringLiteral("Let us now begin with the budget."));
    EXPECT_EQ(textOf(1)->textCursor().position(), 10);
    EXPECT_TRUE(textOf(1)->hasFocus());
    EXPECT_EQ(row(1)->selectedTextRange(), (TextRange{10, 0}));
}

// The stored turn is the typed text trimmed: while the turn is typed in, a refresh that arrives after further
// keys must not put the stored text back over what was typed.
TEST_F(StructuredTranscriptEditorTest, TheTurnBeingTypedKeepsWhatWasTypedThroughEveryRefresh)
{
    open();
    const QString stored = QStringLiteral("Let us begin with the budget.");
    editAt(1, stored.size());
    // The first key changes the turn, the blank after it does not: the refresh the first one asked for comes after.
    QTest::keyClicks(textOf(1), QStringLiteral(" x "));
    settle();
    EXPECT_EQ(textOf(1)->text(), stored + QStringLiteral(" x "));

    // Nor does any other change draw the rows with the stored text.
    QTest::mouseClick(buttonNamed(row(0), QStringLiteral("Select transcript block")), Qt::LeftButton);
    settle();
    QTest::keyClick(textOf(1), Qt::Key_Y);
    QTest::keyClick(textOf(1), Qt::Key_Return);
    settle();
    QTest::keyClicks(textOf(1), QStringLiteral("z"));
    settle();
    EXPECT_EQ(textOf(1)->text(), stored + QStringLiteral(" x y\nz"));
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().at(1).text,
              stored + QStringLiteral(" x y\nz"));
}

// Lines that would open a turn or a section of their own, typed a key at a time at random places in the turns,
// with the view model's refreshes arriving between some of the keys: each turn shows and keeps exactly what was
// typed (but for blanks at its very start, which no turn keeps), the caret stays after the last key, and the
// saved body reads back as the same turns.
TEST_F(StructuredTranscriptEditorTest, HeadingLikeLinesTypedIntoATurnStayAsTyped)
{
    open();
    const QStringList headings = {
        QStringLiteral("[00:05] Someone: said this"), QStringLiteral("[1:02:03]"), QStringLiteral("[00:07]  "),
        QStringLiteral("[::] Speaker 2"), QStringLiteral("## Notes"), QStringLiteral("## "),
        QStringLiteral("## [Untimed split]"), QStringLiteral("## [Untimed split] Bob"),
    };
    const QList<TranscriptBlock> turnsBefore = workspace.controllers->transcriptSession().transcriptBlocks();
    std::mt19937 random(58);
    const auto below = [&random](qsizetype bound) {
        return std::uniform_int_distribution<qsizetype>(0, bound - 1)(random);
    };

    for (int round = 0; round < 24; ++round) {
        const qsizetype turn = below(turnsBefore.size());
        TranscriptBlockTextView *text = textOf(turn);
        const QString before = text->text();
        const qsizetype offset = below(before.size() + 1);
        // On a line of its own, or running into the rest of the line, which then reads as its speaker or title.
        const QString typed = (offset > 0 ? QStringLiteral("\n") : QString()) + QString(below(3), QLatin1Char(' '))
            + headings.at(below(headings.size())) + (below(2) == 0 ? QStringLiteral("\n") : QString());
        const std::string context = "turn " + std::to_string(turn) + " at " + std::to_string(offset) + ": "
            + QString(typed).replace(QLatin1Char('\n'), QStringLiteral("\\n")).toStdString();
        editAt(turn, offset);
        for (const QChar key : typed) {
            if (key == QLatin1Char('\n'))
                QTest::keyClick(text, Qt::Key_Return);
            else
                QTest::keyClicks(text, QString(key));
            if (below(2) == 0)
                settle();
        }
        settle();

        // A turn keeps no white space at its start: blanks typed there go.
        const QString typedInto = before.first(offset) + typed + before.sliced(offset);
        qsizetype dropped = 0;
        while (typedInto.at(dropped).isSpace())
            ++dropped;
        const QString expected = typedInto.sliced(dropped);
        ASSERT_EQ(text->text(), expected) << context;
        ASSERT_EQ(text->textCursor().position(), offset + typed.size() - dropped) << context;
        const QList<TranscriptBlock> turns = workspace.controllers->transcriptSession().transcriptBlocks();
        ASSERT_EQ(turns.size(), turnsBefore.size()) << context;
        ASSERT_EQ(turns.at(turn).text, expected.trimmed()) << context;
    }

    workspace.controllers->transcriptSession().finishTypedTextSaving();
    const std::optional<TranscriptDocument> saved = workspace.savedRecordingTranscript();
    ASSERT_TRUE(saved);
    const QList<TranscriptBlock> savedTurns = TranscriptBlockParser::parse(saved->body);
    ASSERT_EQ(savedTurns.size(), turnsBefore.size()) << saved->body.toStdString();
    for (qsizetype turn = 0; turn < savedTurns.size(); ++turn) {
        EXPECT_EQ(savedTurns.at(turn).headingStyle, turnsBefore.at(turn).headingStyle);
        EXPECT_EQ(savedTurns.at(turn).speaker, turnsBefore.at(turn).speaker);
        EXPECT_EQ(savedTurns.at(turn).text, textOf(turn)->text().trimmed());
    }
}

// A passage before the first heading, timed turns, an untimed split turn and a section, saved as shown.
class TurnsShowWhatIsSavedTest : public StructuredTranscriptEditorTest {
protected:
    TurnsShowWhatIsSavedTest()
        : StructuredTranscriptEditorTest(QStringLiteral(
              "Agenda for the week\n\n[00:00] Speaker 1\nGood morning, everyone.\n\n[00:05] Speaker 2\n"
              "Let us begin with the budget.\n\n## [Untimed split] Speaker 2\n\nThen the plan.\n\n## Notes\n\nNothing else."))
    {
    }

    void SetUp() override
    {
        workspace.controllers->transcriptSession().persistCurrentTranscript(QStringLiteral("Edits saved locally"));
        openBetweenFields(QSize(700, 900));
        // As the application's Edit menu has them.
        QAction *undo = workspace.undoStack.createUndoAction(window.get());
        undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QAction *redo = workspace.undoStack.createRedoAction(window.get());
        redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        window->addActions({undo, redo});
    }

    // Every turn's heading and text against the transcript file as written once the edits so far are saved.
    // Only the turn being typed at its end may show more: the white space typed there before the next word.
    testing::AssertionResult showsWhatIsSaved()
    {
        workspace.finishWrites();
        const std::optional<TranscriptDocument> saved = workspace.savedRecordingTranscript();
        if (!saved)
            return testing::AssertionFailure() << "no transcript file";
        const QList<TranscriptBlock> savedTurns = TranscriptBlockParser::parse(saved->body);
        const QList<TranscriptBlockRowContent> &rows = editor->blockList()->rows();
        qsizetype next = 0;
        for (qsizetype index = 0; index < rows.size(); ++index) {
            const TranscriptBlockRow *built = row(index);
            const TranscriptBlock &shown = built ? built->content().block : rows.at(index).block;
            const TranscriptBlockTextView *text = built ? built->textView() : nullptr;
            const QString shownText = text ? text->text() : built ? built->paintedText()->text() : shown.text.toString();
            // A passage or an untitled turn typed away keeps its row for what is typed next; a file has no
            // place for it.
            if (shownText.isEmpty() && ParsedTranscriptBody::vanishesWhenEmpty(shown))
                continue;
            if (next == savedTurns.size())
                return testing::AssertionFailure() << "turn " << index << " is not in the file";
            const TranscriptBlock &savedTurn = savedTurns.at(next++);
            if (shown.headingStyle != savedTurn.headingStyle || shown.speaker != savedTurn.speaker)
                return testing::AssertionFailure() << "turn " << index << " is headed otherwise than in the file";
            const QString savedText = savedTurn.text.toString();
            const bool typingAtEnd = text && text->hasFocus() && !text->textCursor().hasSelection()
                && text->textCursor().position() == shownText.size() && !savedText.isEmpty()
                && shownText.startsWith(savedText) && shownText.sliced(savedText.size()).trimmed().isEmpty();
            if (shownText != savedText && !typingAtEnd)
                return testing::AssertionFailure() << "turn " << index << " shows \"" << shownText.toStdString()
                                                   << "\", the file holds \"" << savedText.toStdString() << '"';
        }
        if (next != savedTurns.size())
            return testing::AssertionFailure() << "the file holds " << savedTurns.size() - next << " turns more";
        return testing::AssertionSuccess();
    }
};

// Keys at random, as a person working through the transcript by keyboard might press them: Tab and Shift+Tab
// through the controls (and Space on whatever has the keyboard), Returns and pasted tabs and line breaks at a
// turn's start and end, lines that look like headings typed a key at a time, deletions, undo and redo, and the
// window resized. After every key, each turn shows exactly what the file holds.
TEST_F(TurnsShowWhatIsSavedTest, AfterEveryKeyEachTurnShowsWhatTheFileHolds)
{
    ASSERT_TRUE(showsWhatIsSaved());
    const QStringList headingLike = {
        QStringLiteral("## x"), QStringLiteral("[00:10] Name"), QStringLiteral("## [Untimed split] Bob"),
        QStringLiteral("[1:02:03]"), QStringLiteral("## "),
    };
    const QStringList pasted = {
        QStringLiteral("\t"), QStringLiteral("\t\t"), QStringLiteral("\n\t"), QStringLiteral("\t\n"), QStringLiteral("\tWell, "),
        QStringLiteral(" and so on.\n\t"),
    };
    std::mt19937 random(73);
    const auto below = [&random](qsizetype bound) {
        return std::uniform_int_distribution<qsizetype>(0, bound - 1)(random);
    };
    const auto anyTurn = [&] { return below(editor->blockList()->rows().size()); };
    std::string keys;
    const auto target = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : window.get(); };
    const auto press = [&](const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        keys += ' ' + name.toStdString();
        QTest::keyClick(target(), key, modifiers);
        settle();
        return showsWhatIsSaved();
    };
    const auto typeText = [&](const QString &typed) {
        for (const QChar character : typed) {
            keys += ' ' + QString(character).toStdString();
            if (character == QLatin1Char('\n'))
                QTest::keyClick(target(), Qt::Key_Return);
            else
                QTest::keyClicks(target(), QString(character));
            settle();
            if (const testing::AssertionResult shown = showsWhatIsSaved(); !shown)
                return shown;
        }
        return testing::AssertionSuccess();
    };

    for (int step = 0; step < 160; ++step) {
        switch (below(9)) {
        case 0: {
            const qsizetype turn = anyTurn();
            keys += " | turn " + std::to_string(turn) + " start";
            editAt(turn, 0);
            ASSERT_TRUE(press(QStringLiteral("Return"), Qt::Key_Return)) << keys;
            break;
        }
        case 1:
            ASSERT_TRUE(press(QStringLiteral("Tab"), Qt::Key_Tab)) << keys;
            break;
        case 2:
            ASSERT_TRUE(press(QStringLiteral("Shift+Tab"), Qt::Key_Backtab, Qt::ShiftModifier)) << keys;
            break;
        case 3: {
            const qsizetype turn = anyTurn();
            const qsizetype offset = below(textOf(turn)->text().size() + 1);
            keys += " | turn " + std::to_string(turn) + " at " + std::to_string(offset);
            editAt(turn, offset);
            const QString line = (below(2) == 0 ? QStringLiteral("\n") : QString()) + headingLike.at(below(headingLike.size()))
                + (below(2) == 0 ? QStringLiteral("\n") : QString());
            ASSERT_TRUE(typeText(line)) << keys;
            break;
        }
        case 4: {
            const qsizetype turn = anyTurn();
            const bool atEnd = below(2) == 0;
            keys += " | turn " + std::to_string(turn) + (atEnd ? " end" : " start");
            editAt(turn, atEnd ? textOf(turn)->text().size() : 0);
            const QString text = pasted.at(below(pasted.size()));
            QApplication::clipboard()->setText(text);
            ASSERT_TRUE(press(QStringLiteral("Ctrl+V ") + QString(text).replace(QLatin1Char('\t'), QStringLiteral("\\t"))
                                  .replace(QLatin1Char('\n'), QStringLiteral("\\n")),
                              Qt::Key_V, Qt::ControlModifier)) << keys;
            break;
        }
        case 5:
            ASSERT_TRUE(typeText(QString(QStringLiteral("ab .")[below(4)]))) << keys;
            break;
        case 6: {
            const qsizetype turn = anyTurn();
            const qsizetype offset = below(textOf(turn)->text().size() + 1);
            keys += " | turn " + std::to_string(turn) + " at " + std::to_string(offset);
            editAt(turn, offset);
            ASSERT_TRUE(below(2) == 0 ? press(QStringLiteral("Backspace"), Qt::Key_Backspace)
                                      : press(QStringLiteral("Delete"), Qt::Key_Delete)) << keys;
            break;
        }
        case 7:
            ASSERT_TRUE(below(2) == 0 ? press(QStringLiteral("Ctrl+Z"), Qt::Key_Z, Qt::ControlModifier)
                                      : press(QStringLiteral("Ctrl+Shift+Z"), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier))
                << keys;
            break;
        case 8:
            keys += " | resized";
            window->resize(below(2) == 0 ? QSize(520, 900) : QSize(760, 900));
            settle();
            ASSERT_TRUE(showsWhatIsSaved()) << keys;
            break;
        }
    }
}

// Typing the passage before the first heading away leaves its row, and what is typed next goes into it.
TEST_F(StructuredTranscriptEditorTest, AnEmptiedPassageKeepsItsRowForWhatIsTypedNext)
{
    workspace.showAsRecording(workspace.transcriptWithBody(QStringLiteral("Agenda\n\n[00:05] Speaker 1\nGood morning, everyone.")));
    open();
    editAt(0, 0);
    textOf(0)->selectAll();
    QTest::keyClick(textOf(0), Qt::Key_Delete);
    settle();
    ASSERT_EQ(editor->blockList()->rows().size(), 2);
    QTest::keyClicks(textOf(0), QStringLiteral("Plan"));
    settle();

    EXPECT_EQ(textOf(0)->text(), QStringLiteral("Plan"));
    EXPECT_EQ(textOf(1)->text(), QStringLiteral("Good morning, everyone."));
    EXPECT_TRUE(workspace.shown().body.startsWith(QStringLiteral("Plan\n\n[00:05] Speaker 1\nGood morning, everyone.")));
}

// Ctrl+Z and Ctrl+Shift+Z in a turn are the window's: the text area keeps no undo history of its own.
TEST_F(StructuredTranscriptEditorTest, UndoKeysInATurnAreLeftToTheWindow)
{
    open();
    editAt(1, 6);
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        QKeyEvent override(QEvent::ShortcutOverride, keys[0].key(), keys[0].keyboardModifiers());
        QCoreApplication::sendEvent(textOf(1), &override);
        EXPECT_FALSE(override.isAccepted()) << keys.toString().toStdString();
    }
    QTest::keyClicks(textOf(1), QStringLiteral(" now"));
    settle();
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Typing"));
    workspace.undoStack.undo();
    settle();
    EXPECT_EQ(textOf(1)->text(), QStringLiteral("Let us begin with the budget."));
}

TEST_F(StructuredTranscriptEditorTest, TheSelectionToggleAddsAndRemovesTheTurn)
{
    open();
    // A click leaves the keyboard, and the caret, in the text being edited.
    editAt(1, 4);
    QTest::mouseClick(buttonNamed(row(2), QStringLiteral("Select transcript block")), Qt::LeftButton);
    settle();
    EXPECT_EQ(workspace.controllers->shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{2});
    EXPECT_TRUE(row(2)->content().isSelected);
    EXPECT_TRUE(textOf(1)->hasFocus());
    EXPECT_EQ(row(1)->selectedTextRange(), (TextRange{4, 0}));
    QAbstractButton *deselect = buttonNamed(row(2), QStringLiteral("Deselect transcript block"));
    ASSERT_NE(deselect, nullptr);

    QTest::mouseClick(deselect, Qt::LeftButton);
    settle();
    EXPECT_TRUE(workspace.controllers->shownTranscript().selectedTranscriptBlockIDs().isEmpty());
    EXPECT_NE(buttonNamed(row(2), QStringLiteral("Select transcript block")), nullptr);

    // From the keyboard: the toggle takes it by Tab, and Space toggles.
    QAbstractButton *select = buttonNamed(row(0), QStringLiteral("Select transcript block"));
    select->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(select->hasFocus());
    QTest::keyClick(select, Qt::Key_Space);
    settle();
    EXPECT_EQ(workspace.controllers->shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{0});
    EXPECT_EQ(select->accessibleName(), QStringLiteral("Deselect transcript block"));
    EXPECT_TRUE(select->hasFocus());
}

TEST_F(StructuredTranscriptEditorTest, TheSplitButtonSaysWhyATurnCannotBeSplitWhereTheCursorIs)
{
    open();
    const QString text = QStringLiteral("Let us begin with the budget.");
    // Before the text has had the keyboard.
    EXPECT_FALSE(splitButton(1)->isEnabled());
    EXPECT_EQ(splitButton(1)->toolTip(),
              QStringLiteral("Place the insertion point or select the suffix where the new turn should begin."));

    const struct {
        qsizetype location;
        qsizetype length;
        bool enabled;
        QString help;
    } cases[] = {
        {0, 0, false, QStringLiteral("Move the split boundary after the beginning of this turn.")},
        {text.size(), 0, false, QStringLiteral("Move the split boundary before the end of this turn.")},
        {7, 0, true, QStringLiteral("Split before the insertion point or selection. The new turn is untimed. (Ctrl+Alt+Return)")},
        {7, text.size() - 7, true, QStringLiteral("Split before the insertion point or selection. The new turn is untimed. (Ctrl+Alt+Return)")},
    };
    for (const auto &split : cases) {
        editAt(1, split.location, split.length);
        EXPECT_EQ(splitButton(1)->isEnabled(), split.enabled) << split.location;
        EXPECT_EQ(splitButton(1)->toolTip(), split.help) << split.location;
        EXPECT_EQ(splitButton(1)->accessibleDescription(), split.help) << split.location;
    }
}

TEST_F(StructuredTranscriptEditorTest, TheSplitButtonSplitsAtTheCursorIntoAnUntimedTurnThatIsSelected)
{
    open();
    editAt(1, 7);
    ASSERT_TRUE(splitButton(1)->isEnabled());
    QTest::mouseClick(splitButton(1), Qt::LeftButton);
    workspace.finishWrites();
    settle();

    const QList<TranscriptBlock> blocks = workspace.controllers->transcriptSession().transcriptBlocks();
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks.at(1).text, QStringLiteral("Let us"));
    EXPECT_EQ(blocks.at(2).text, QStringLiteral("begin with the budget."));
    EXPECT_EQ(blocks.at(2).headingStyle, TranscriptBlock::HeadingStyle::derivedSplit());
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(),
              QStringLiteral("Turn split · new turn has no timestamp"));
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Split Turn"));
    EXPECT_EQ(workspace.controllers->shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{2});

    // The turn being edited keeps the keyboard; the new turn shows its mark and the selected look.
    EXPECT_EQ(textOf(1)->text(), QStringLiteral("Let us"));
    EXPECT_TRUE(textOf(1)->hasFocus());
    EXPECT_EQ(paintedOf(2)->text(), QStringLiteral("begin with the budget."));
    EXPECT_TRUE(row(2)->content().isSelected);
    QLabel *untimed = nullptr;
    for (QLabel *label : row(2)->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Untimed split"))
            untimed = label;
    }
    ASSERT_NE(untimed, nullptr);
    EXPECT_TRUE(untimed->isVisibleTo(row(2)));
    EXPECT_EQ(buttonNamed(row(2), QStringLiteral("Seek playback to 00:05")), nullptr);
    EXPECT_EQ(editor->blockList()->rows().at(3).block.text, QStringLiteral("The numbers are in."));
}

TEST_F(StructuredTranscriptEditorTest, CtrlAltReturnSplitsAtTheSelectionOrReportsWhyNot)
{
    open();
    editAt(0, 5, 9);
    QTest::keyClick(textOf(0), Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    settle();
    QList<TranscriptBlock> blocks = workspace.controllers->transcriptSession().transcriptBlocks();
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks.at(0).text, QStringLiteral("Good"));
    EXPECT_EQ(blocks.at(1).text, QStringLiteral("morning, everyone."));
    // The split's own status follows its write.
    workspace.finishWrites();

    editAt(3, QStringLiteral("The numbers are in.").size());
    QTest::keyClick(textOf(3), Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    settle();
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().size(), 4);
    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(),
              QStringLiteral("Move the split boundary before the end of this turn."));
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Split Turn unavailable"));
    EXPECT_EQ(textOf(3)->text(), QStringLiteral("The numbers are in."));
}

TEST_F(StructuredTranscriptEditorTest, ATimestampClickAsksForASeekToItsTime)
{
    workspace.showAsRecording(workspace.transcriptWithBody(
        QStringLiteral("[01:02:05] Speaker 1\nLate remark.\n\n[1:2:3:4] Speaker 2\nNo readable time.")));
    open();
    QSignalSpy seeks(editor.get(), &StructuredTranscriptEditor::timestampActivated);
    QTest::mouseClick(buttonNamed(row(0), QStringLiteral("Seek playback to 01:02:05")), Qt::LeftButton);
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_DOUBLE_EQ(seeks.at(0).at(0).toDouble(), 3725.0);

    QAbstractButton *unreadable = buttonNamed(row(1), QStringLiteral("Seek playback to 1:2:3:4"));
    ASSERT_NE(unreadable, nullptr);
    QTest::mouseClick(unreadable, Qt::LeftButton);
    EXPECT_EQ(seeks.size(), 1);
}

TEST_F(StructuredTranscriptEditorTest, ATurnWithoutSpeakerOrHeadingShowsOnlyItsSplitButton)
{
    workspace.showAsRecording(workspace.transcriptWithBody(
        QStringLiteral("Opening words before anyone is named.\n\n## Agenda\nFirst item.")));
    open();
    ASSERT_EQ(editor->blockList()->rows().size(), 2);
    QStringList shown;
    for (QAbstractButton *button : row(0)->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(row(0)))
            shown.append(button->accessibleName());
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("Split Turn")});
    EXPECT_EQ(textOf(0)->placeholderText(), QStringLiteral("Transcript"));
    EXPECT_EQ(textOf(0)->accessibleName(), QStringLiteral("Transcript text"));

    // A section shows its title as the speaker, with a toggle but no time.
    EXPECT_TRUE(buttonNamed(row(1), QStringLiteral("Select transcript block"))->isVisibleTo(row(1)));
    EXPECT_EQ(row(1)->content().block.speaker, QStringLiteral("Agenda"));
    EXPECT_TRUE(row(1)->content().speakerPaletteSlot.has_value());
}

TEST_F(StructuredTranscriptEditorTest, EachSpeakerRowCarriesItsPaletteSlot)
{
    open();
    for (qsizetype index = 0; index < 3; ++index) {
        const QString speaker = *row(index)->content().block.speaker;
        EXPECT_EQ(row(index)->content().speakerPaletteSlot,
                  workspace.controllers->transcriptSession().speakerPaletteSlot(speaker));
    }
    EXPECT_NE(row(0)->content().speakerPaletteSlot, row(1)->content().speakerPaletteSlot);
    EXPECT_EQ(row(0)->content().speakerPaletteSlot, row(2)->content().speakerPaletteSlot);
}

// The colour belongs to the turn's label: linking it to a person, and renaming that person, shows the
// person's name in the same colour.
TEST_F(StructuredTranscriptEditorTest, ALinkedSpeakerKeepsItsColour)
{
    open();
    const std::optional<int> slot = row(1)->content().speakerPaletteSlot;
    const std::optional<Person> person =
        workspace.controllers->peopleCatalog().createPerson(QStringLiteral("Zoë"), std::nullopt);
    ASSERT_TRUE(person);
    workspace.controllers->peopleCatalog().assignPerson(person->id, QStringLiteral("Speaker 2"));
    settle();
    ASSERT_EQ(row(1)->content().block.speaker, QStringLiteral("Zoë"));
    EXPECT_EQ(row(1)->content().speakerPaletteSlot, slot);

    workspace.controllers->peopleCatalog().updatePerson(person->id, QStringLiteral("Aaron"), std::nullopt);
    settle();
    ASSERT_EQ(row(1)->content().block.speaker, QStringLiteral("Aaron"));
    EXPECT_EQ(row(1)->content().speakerPaletteSlot, slot);
}

TEST_F(StructuredTranscriptEditorTest, TheColumnIsAtMost820PointsWide)
{
    for (const auto &[width, column] : {std::pair{500, 500}, std::pair{1200, 820}}) {
        open(QSize(width, 600));
        EXPECT_EQ(editor->blockList()->columnWidth(), column);
        EXPECT_EQ(row(0)->width(), column);
    }
}

TEST_F(StructuredTranscriptEditorTest, AnEmptyTranscriptShowsAnEmptyColumn)
{
    workspace.showAsRecording(workspace.transcriptWithBody(QString()));
    open();
    EXPECT_TRUE(editor->blockList()->rows().isEmpty());
    EXPECT_TRUE(editor->blockList()->builtRows().isEmpty());
}

// Where a character of a drawn turn's first line is on screen, just inside its left edge.
QPoint characterPoint(const PaintedTranscriptBlockText &painted, qsizetype index)
{
    const QFontMetrics metrics(painted.font());
    return {metrics.horizontalAdvance(painted.text().left(index)) + 1,
            TranscriptBlockTextView::verticalInset + metrics.height() / 2};
}

TEST_F(StructuredTranscriptEditorTest, AClickOnADrawnTurnPutsTheCaretAtTheClickedCharacterAndItsKeysWorkThere)
{
    open();
    PaintedTranscriptBlockText *painted = paintedOf(1);
    ASSERT_NE(painted, nullptr);
    // Inside "begin" of "Let us begin with the budget."; the rest of the click lands on the editor now there.
    const QPoint inBegin = painted->mapTo(row(1), characterPoint(*painted, 7));
    QTest::mousePress(painted, Qt::LeftButton, {}, characterPoint(*painted, 7));
    TranscriptBlockTextView *text = row(1)->textView();
    ASSERT_NE(text, nullptr);
    QTest::mouseRelease(text->viewport(), Qt::LeftButton, {}, text->viewport()->mapFrom(row(1), inBegin));
    settle();

    EXPECT_EQ(row(1)->paintedText(), nullptr);
    EXPECT_TRUE(text->hasFocus());
    EXPECT_EQ(text->textCursor().position(), 7);
    EXPECT_EQ(row(1)->selectedTextRange(), (TextRange{7, 0}));
    EXPECT_TRUE(splitButton(1)->isEnabled());

    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    settle();
    const QList<TranscriptBlock> blocks = workspace.controllers->transcriptSession().transcriptBlocks();
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks.at(1).text, QStringLiteral("Let us"));
    EXPECT_EQ(blocks.at(2).text, QStringLiteral("begin with the budget."));
}

TEST_F(StructuredTranscriptEditorTest, ADragBegunOnADrawnTurnSelectsFromTheFirstPress)
{
    open();
    PaintedTranscriptBlockText *painted = paintedOf(1);
    ASSERT_NE(painted, nullptr);
    // From inside "begin" to just past it; the editor lies where the drawn text was.
    const QPoint to = painted->mapTo(row(1), characterPoint(*painted, 12));
    QTest::mousePress(painted, Qt::LeftButton, {}, characterPoint(*painted, 7));
    TranscriptBlockTextView *text = row(1)->textView();
    ASSERT_NE(text, nullptr);
    QWidget *viewport = text->viewport();
    QTest::mouseMove(viewport, viewport->mapFrom(row(1), to));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport->mapFrom(row(1), to));
    settle();

    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("begin"));
    EXPECT_EQ(row(1)->selectedTextRange(), (TextRange{7, 5}));
}

TEST_F(StructuredTranscriptEditorTest, ADrawnTurnHandsTheKeyboardToItsEditorAndTheFirstKeystrokeIsSaved)
{
    openBetweenFields();
    paintedOf(1)->setFocus();
    ASSERT_NE(row(1)->textView(), nullptr);
    ASSERT_TRUE(row(1)->textView()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("So "));
    // The keys of one pass of the event loop reach the transcript together, at the pass's end.
    settle();
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().at(1).text,
              QStringLiteral("So Let us begin with the budget."));
    EXPECT_TRUE(waitUntil(
        [&] { return workspace.controllers->statusAlerts().statusText() == QStringLiteral("Edits saved locally"); }));
}

// Tab goes through each turn's controls from its top line to its text and on to the next turn, and never stays
// in a text; Shift+Tab goes back the same way. A Split button waits for a caret to split at: Shift+Tab reaches
// it from its text, with the caret kept, and Space splits there.
TEST_F(StructuredTranscriptEditorTest, TabAndShiftTabGoThroughEachTurnsControlsAndOnOutOfTheEditor)
{
    openBetweenFields();
    fieldBefore->setFocus();
    const QList<QWidget *> forward = tabWalk(Qt::Key_Tab, fieldAfter);
    QList<QWidget *> expected;
    for (qsizetype index = 0; index < 3; ++index) {
        expected.append(buttonNamed(row(index), QStringLiteral("Select transcript block")));
        expected.append(buttonNamed(row(index), QStringLiteral("Seek playback to ") + row(index)->content().block.headingStyle.timestampText().value()));
        // Each drawn text handed the keyboard to its editor as Tab reached it.
        expected.append(row(index)->textView());
    }
    expected.append(fieldAfter);
    EXPECT_EQ(forward, expected);
    QList<QWidget *> backward = tabWalk(Qt::Key_Backtab, fieldBefore);
    std::ranges::reverse(backward);
    expected.removeLast();
    expected.prepend(fieldBefore);
    EXPECT_EQ(backward, expected);
    // Tab moved on: nothing was typed into a turn.
    EXPECT_EQ(workspace.shown().body, TranscriptEditingWorkspace::defaultBody);

    editAt(1, 7);
    QTest::keyClick(textOf(1), Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), splitButton(1));
    ASSERT_TRUE(splitButton(1)->isEnabled());
    QTest::keyClick(splitButton(1), Qt::Key_Space);
    settle();
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().at(2).text,
              QStringLiteral("begin with the budget."));

    // Leaving the button for another control forgets the caret: the button waits again.
    editAt(2, 6);
    QTest::keyClick(textOf(2), Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), splitButton(2));
    QTest::keyClick(splitButton(2), Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    EXPECT_FALSE(splitButton(2)->isEnabled());
}

TEST_F(StructuredTranscriptEditorTest, ATurnTooTallToShowWithoutScrollingIsEditedAtOnce)
{
    workspace.showAsRecording(workspace.transcriptWithBody(
        QStringLiteral("[00:00] Speaker 1\nOpening words.\n\n[00:05] Speaker 2\n")
        + QStringLiteral("A long monologue that goes on. ").repeated(120)
        + QStringLiteral("\n\n[00:10] Speaker 1\nShort reply.")));
    open(QSize(500, 900));
    // Only the editor can scroll it.
    ASSERT_NE(row(1)->textView(), nullptr);
    EXPECT_EQ(row(1)->textView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(row(1)->textView()->height(), TranscriptBlockTextView::maximumHeight);
    ASSERT_NE(row(2), nullptr);
    EXPECT_EQ(row(2)->textView(), nullptr);
}

// A turn that grows while it is typed in shows its text from the first line, with nothing left to scroll
// inside it, while it still has the keyboard.
TEST_F(StructuredTranscriptEditorTest, ATurnThatGrowsShowsItsFirstLine)
{
    open();
    const struct {
        const char *name;
        std::function<void(TranscriptBlockTextView *)> type;
    } growths[] = {
        {"line breaks and words at the end",
         [](TranscriptBlockTextView *text) {
             text->moveCursor(QTextCursor::End);
             for (const QString &line : {QStringLiteral("More"), QStringLiteral("And more")}) {
                 QTest::keyClick(text, Qt::Key_Return);
                 QTest::keyClicks(text, line);
             }
         }},
        {"words that wrap onto further lines",
         [](TranscriptBlockTextView *text) {
             text->moveCursor(QTextCursor::End);
             for (int word = 0; word < 30; ++word) {
                 QTest::keyClicks(text, QStringLiteral(" words"));
                 settle();
             }
         }},
        {"lines pasted in the middle",
         [](TranscriptBlockTextView *text) {
             QApplication::clipboard()->setText(QStringLiteral("one\ntwo\nthree\n"));
             QTextCursor cursor = text->textCursor();
             cursor.setPosition(7);
             text->setTextCursor(cursor);
             QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
         }},
    };
    for (const auto &growth : growths) {
        editAt(1, 0);
        TranscriptBlockTextView *text = textOf(1);
        const int heightBefore = text->height();
        growth.type(text);
        settle();
        ASSERT_TRUE(text->hasFocus()) << growth.name;
        EXPECT_GT(text->height(), heightBefore) << growth.name;
        EXPECT_EQ(text->height(), text->heightForWidth(text->width())) << growth.name;
        EXPECT_EQ(text->verticalScrollBar()->value(), 0) << growth.name;
        EXPECT_EQ(text->verticalScrollBar()->maximum(), 0) << growth.name;
        EXPECT_TRUE(text->viewport()->rect().contains(text->cursorRect())) << growth.name;
    }
}

// A turn growing past the view's bottom edge, and a turn far taller than the view (50 KB pasted): wherever typing,
// pasting or the keys take the caret, the column scrolls it into view.
TEST_F(StructuredTranscriptEditorTest, TheCaretStaysInViewWhereverTheKeysTakeIt)
{
    open(QSize(600, 300));
    QWidget *listViewport = editor->blockList()->viewport();
    const auto caretShown = [&](TranscriptBlockTextView *text) {
        const QRect caret = text->cursorRect();
        return text->viewport()->rect().contains(caret)
            && listViewport->rect().contains(caret.translated(text->viewport()->mapTo(listViewport, QPoint())));
    };
    const QString monologue = QStringLiteral("A long monologue that goes on and on. ").repeated(1350);
    const struct {
        const char *name;
        qsizetype turn;
        std::function<void(TranscriptBlockTextView *)> keys;
    } moves[] = {
        {"lines typed at the end of the last turn", 2,
         [](TranscriptBlockTextView *text) {
             text->moveCursor(QTextCursor::End);
             for (int line = 0; line < 6; ++line) {
                 QTest::keyClick(text, Qt::Key_Return);
                 QTest::keyClicks(text, QStringLiteral("and more"));
                 settle();
             }
         }},
        {"50 KB pasted at the end of a turn", 1,
         [&](TranscriptBlockTextView *text) {
             QApplication::clipboard()->setText(monologue);
             text->moveCursor(QTextCursor::End);
             QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
         }},
        {"typing on after the paste", 1,
         [](TranscriptBlockTextView *text) { QTest::keyClicks(text, QStringLiteral("Yes")); }},
        {"to the start of the tall turn", 1,
         [](TranscriptBlockTextView *text) { QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier); }},
        {"to its end again", 1,
         [](TranscriptBlockTextView *text) { QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier); }},
        {"a page up within it", 1, [](TranscriptBlockTextView *text) { QTest::keyClick(text, Qt::Key_PageUp); }},
    };
    for (const auto &move : moves) {
        TranscriptBlockTextView *text = textOf(move.turn);
        text->setFocus();
        move.keys(text);
        settle();
        ASSERT_TRUE(text->hasFocus()) << move.name;
        EXPECT_TRUE(caretShown(text)) << move.name;
    }
    ASSERT_EQ(textOf(1)->height(), TranscriptBlockTextView::maximumHeight);
    EXPECT_GT(row(1)->height(), listViewport->height());
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().at(1).text,
              (QStringLiteral("Let us begin with the budget.") + monologue + QStringLiteral("Yes")).trimmed());
}

// Typing changes one turn's text: its row alone is made again, and the rows it leaves must be exactly those
// worked out afresh, also at another width than the rows before were guessed at (the list was resized since). Any
// other change (turns, selection, bookmarks, colours) is no typing.
TEST(TranscriptEditorRows, OnlyTheTextsTypedAreWorkedOutAgainAndComeToTheSameRows)
{
    const TranscriptRowHeightGuess guess = TranscriptRowHeightGuess(QApplication::font()).atColumnWidth(600);
    TranscriptDocument transcript = TranscriptDocument::fresh(MeetingRecording{}, turnsBody(40), QDateTime());
    const ReviewBookmark bookmark{.id = QUuid::createUuid(), .timeSeconds = 12, .label = QStringLiteral("Plan"),
                                  .note = QString(), .createdAt = QDateTime()};
    const auto sourceOf = [&](const TranscriptDocument &shown, const ParsedTranscriptBody &parsed) {
        return TranscriptEditorRowsSource{.shown = {shown, parsed.blocks(), {}},
                                          .bookmarks = {bookmark},
                                          .selectedBlockIDs = {3},
                                          .heightGuess = guess};
    };
    const auto typedInto = [&](qsizetype turn, const QString &text, int columnWidth = 600) {
        ParsedTranscriptBody parsed(transcript.body);
        const TranscriptEditorRowsSource before = sourceOf(transcript, parsed);
        const TranscriptEditorRows rows = TranscriptEditorRows::workedOut(before);
        parsed.setBlockText(turn, text);
        TranscriptDocument after = transcript;
        after.body = parsed.body();
        TranscriptEditorRowsSource now = sourceOf(after, parsed);
        now.heightGuess = guess.atColumnWidth(columnWidth);
        return std::tuple{TranscriptEditorRows::typedRows(rows.rows.rows, before, now), TranscriptEditorRows::workedOut(now),
                          before, now, rows};
    };

    const struct {
        QString typed;
        int columnWidth;
    } typings[] = {
        {QStringLiteral("A longer text\nover two lines, typed into the turn."), 600},
        {QString(), 600},
        {QStringLiteral("Turn 7 says a few words about the plan."), 600},
        {QStringLiteral("Before\n[09:59] Speaker 9\nA line that reads like a heading"), 600},
        {QStringLiteral("Typed once the list had become narrower"), 400},
    };
    for (const auto &[typed, columnWidth] : typings) {
        const auto [typedRows, afresh, before, now, rows] = typedInto(7, typed, columnWidth);
        ASSERT_TRUE(typedRows) << typed.toStdString();
        QList<TranscriptBlockRowContent> incremental = rows.rows.rows;
        for (const PlacedTranscriptRow &row : *typedRows) {
            EXPECT_EQ(row.index, 7) << typed.toStdString();
            incremental[row.index] = row.content;
        }
        EXPECT_EQ(incremental, afresh.rows.rows) << typed.toStdString();
    }

    const auto [unchanged, afresh, before, now, rows] = typedInto(7, QStringLiteral("Typed"));
    const ParsedTranscriptBody renamed(
        TranscriptBlockParser::replacingSpeakerLabel(QStringLiteral("Speaker 2"), QStringLiteral("Ada"), transcript.body));
    EXPECT_FALSE(TranscriptEditorRows::typedRows(rows.rows.rows, before, sourceOf(transcript, renamed)));
    const ParsedTranscriptBody longer(turnsBody(41));
    EXPECT_FALSE(TranscriptEditorRows::typedRows(rows.rows.rows, before, sourceOf(transcript, longer)));
    TranscriptEditorRowsSource changed = now;
    changed.selectedBlockIDs = {4};
    EXPECT_FALSE(TranscriptEditorRows::typedRows(rows.rows.rows, before, changed));
    changed = now;
    changed.bookmarks = {};
    EXPECT_FALSE(TranscriptEditorRows::typedRows(rows.rows.rows, before, changed));
    changed = now;
    changed.shown.transcript->speakerPaletteSlots[QStringLiteral("Speaker 1")] = 7;
    EXPECT_FALSE(TranscriptEditorRows::typedRows(rows.rows.rows, before, changed));
}

// A change that keeps the turns (a selection, a bookmark, a speaker's name, person or colour) makes again only the
// rows that show it, and leaves exactly the rows worked out afresh. A change to the turns themselves is none.
TEST(TranscriptEditorRows, AChangeThatKeepsTheTurnsMakesAgainOnlyTheRowsThatShowIt)
{
    const TranscriptRowHeightGuess guess = TranscriptRowHeightGuess(QApplication::font()).atColumnWidth(600);
    TranscriptDocument transcript = TranscriptDocument::fresh(MeetingRecording{}, turnsBody(30), QDateTime());
    const ParsedTranscriptBody parsed(transcript.body);
    // 0:30 is turn 6's time.
    const ReviewBookmark bookmark{.id = QUuid::createUuid(), .timeSeconds = 30, .label = QStringLiteral("Plan"),
                                  .note = QString(), .createdAt = QDateTime()};
    const TranscriptEditorRowsSource before{.shown = {transcript, parsed.blocks(), {}},
                                            .bookmarks = {bookmark},
                                            .selectedBlockIDs = {3},
                                            .heightGuess = guess};
    const QList<TranscriptBlockRowContent> rows = TranscriptEditorRows::workedOut(before).rows.rows;
    // Speaker 2 speaks in turns 1, 4, 7, ...
    QList<qsizetype> speakerTwoTurns;
    for (qsizetype turn = 1; turn < 30; turn += 3)
        speakerTwoTurns.append(turn);
    Person ada;
    ada.id = QUuid::createUuid();
    ada.name = QStringLiteral("Ada Park");

    const struct {
        const char *change;
        std::function<void(TranscriptEditorRowsSource &)> make;
        QList<qsizetype> changedRows;
        bool textsMoved;
    } changes[] = {
        {"another turn selected", [](TranscriptEditorRowsSource &now) { now.selectedBlockIDs = {4}; }, {3, 4}, false},
        {"the bookmark removed", [](TranscriptEditorRowsSource &now) { now.bookmarks = {}; }, {6}, false},
        {"a bookmark added at 1:00",
         [&](TranscriptEditorRowsSource &now) {
             now.bookmarks.append({.id = QUuid::createUuid(), .timeSeconds = 60, .label = QString(), .note = QString(),
                                   .createdAt = QDateTime()});
         },
         {12},
         false},
        {"a speaker renamed in every heading",
         [&](TranscriptEditorRowsSource &now) {
             TranscriptSessionController::renameSpeaker(*now.shown.transcript, QStringLiteral("Speaker 2"),
                                                        QStringLiteral("Ada"));
             now.shown.bodyBlocks = ParsedTranscriptBody(now.shown.transcript->body).blocks();
         },
         speakerTwoTurns,
         true},
        {"a speaker's colour", [](TranscriptEditorRowsSource &now) {
             now.shown.transcript->speakerPaletteSlots[QStringLiteral("Speaker 2")] = 7;
         },
         speakerTwoTurns,
         false},
        {"a person linked to a speaker",
         [&](TranscriptEditorRowsSource &now) {
             now.shown.transcript->speakerPersonIDs[QStringLiteral("Speaker 2")] = ada.id;
             now.shown.linkedPeople[ada.id] = PersonReferenceResolution::resolved(ada);
         },
         speakerTwoTurns,
         false},
    };
    for (const auto &[change, make, changedRows, textsMoved] : changes) {
        SCOPED_TRACE(change);
        TranscriptEditorRowsSource now = before;
        make(now);
        const std::optional<TranscriptRowChanges> changed = TranscriptEditorRows::changedRows(rows, before, now);
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->textsMoved, textsMoved);
        QList<TranscriptBlockRowContent> incremental = rows;
        QList<qsizetype> changedAt;
        for (const PlacedTranscriptRow &row : changed->rows) {
            changedAt.append(row.index);
            incremental[row.index] = row.content;
        }
        EXPECT_EQ(changedAt, changedRows);
        EXPECT_EQ(incremental, TranscriptEditorRows::workedOut(now).rows.rows);
        // A moved text is taken from the body written anew, so that the one the rows came from can go.
        for (const PlacedTranscriptRow &row : changed->rows)
            EXPECT_TRUE(row.content.block.text.sharesMemoryWith(now.shown.bodyBlocks.at(row.index).text));
    }

    TranscriptEditorRowsSource typed = before;
    ParsedTranscriptBody typedInto(transcript.body);
    typedInto.setBlockText(5, QStringLiteral("Typed"));
    typed.shown.bodyBlocks = typedInto.blocks();
    EXPECT_FALSE(TranscriptEditorRows::changedRows(rows, before, typed));
    TranscriptEditorRowsSource longer = before;
    longer.shown.bodyBlocks = ParsedTranscriptBody(turnsBody(31)).blocks();
    EXPECT_FALSE(TranscriptEditorRows::changedRows(rows, before, longer));
    TranscriptEditorRowsSource another = before;
    another.shown.transcript->createdAt = QDateTime::currentDateTimeUtc();
    EXPECT_FALSE(TranscriptEditorRows::changedRows(rows, before, another));
}

// A rename that keeps the turns, with keys typed into some of them in the same pass, tells which rows show otherwise
// without reading the rows shown: the rows before, with those rows' speakers and the texts of the new reading, are
// exactly the rows worked out afresh. A turn whose heading changed, or a selection made as well, is no such change.
TEST(TranscriptEditorRows, ARenameTellsTheRowsThatShowItWithoutTheRowsShown)
{
    const TranscriptRowHeightGuess guess = TranscriptRowHeightGuess(QApplication::font()).atColumnWidth(600);
    const TranscriptDocument transcript = TranscriptDocument::fresh(MeetingRecording{}, turnsBody(30), QDateTime());
    const ParsedTranscriptBody parsed(transcript.body);
    const TranscriptEditorRowsSource before{
        .shown = {transcript, parsed.blocks(), {}}, .bookmarks = {}, .selectedBlockIDs = {3}, .heightGuess = guess};
    const QList<TranscriptBlockRowContent> rows = TranscriptEditorRows::workedOut(before).rows.rows;
    TranscriptEditorRowsSource renamed = before;
    TranscriptSessionController::renameSpeaker(*renamed.shown.transcript, QStringLiteral("Speaker 2"),
                                               QStringLiteral("Ada"));
    ParsedTranscriptBody renamedBody(renamed.shown.transcript->body);
    renamed.shown.bodyBlocks = renamedBody.blocks();
    TranscriptEditorRowsSource typed = renamed;
    renamedBody.setBlockText(4, QStringLiteral("Typed into Ada's turn"));
    renamedBody.setBlockText(5, QStringLiteral("Typed into another"));
    typed.shown.bodyBlocks = renamedBody.blocks();

    // Speaker 2 speaks in turns 1, 4, 7, ...
    const QList<qsizetype> speakerTwoTurns{1, 4, 7, 10, 13, 16, 19, 22, 25, 28};
    const struct {
        const char *change;
        const TranscriptEditorRowsSource &now;
        QList<qsizetype> changedRows;
    } changes[] = {
        {"a speaker renamed in every heading", renamed, speakerTwoTurns},
        {"a rename with keys typed into one of its turns and into another", typed,
         {1, 4, 5, 7, 10, 13, 16, 19, 22, 25, 28}},
    };
    for (const auto &[change, now, changedRows] : changes) {
        SCOPED_TRACE(change);
        EXPECT_TRUE(TranscriptEditorRows::speakersAloneDiffer(before, now));
        const std::optional<TranscriptSpeakerRows> changed = TranscriptEditorRows::speakerRows(before, now);
        ASSERT_TRUE(changed);
        ASSERT_TRUE(changed->textsMoved);
        QList<TranscriptBlockRowContent> shown = rows;
        for (qsizetype index = 0; index < shown.size(); ++index)
            shown[index].block.text = now.shown.bodyBlocks.at(index).text;
        QList<qsizetype> changedAt;
        for (const PlacedRowSpeaker &row : changed->rows) {
            changedAt.append(row.index);
            shown[row.index].block.speaker = row.speaker;
            shown[row.index].speakerPaletteSlot = row.paletteSlot;
        }
        EXPECT_EQ(changedAt, changedRows);
        EXPECT_EQ(shown, TranscriptEditorRows::workedOut(now).rows.rows);
    }

    TranscriptEditorRowsSource selected = renamed;
    selected.selectedBlockIDs = {4};
    EXPECT_FALSE(TranscriptEditorRows::speakersAloneDiffer(before, selected));
    EXPECT_FALSE(TranscriptEditorRows::speakersAloneDiffer(before, before));
    TranscriptEditorRowsSource retimed = renamed;
    retimed.shown.bodyBlocks[6].headingStyle = TranscriptBlock::HeadingStyle::timestamp(QStringLiteral("09:59"));
    EXPECT_FALSE(TranscriptEditorRows::speakerRows(before, retimed));
}

TEST(TranscriptBlockRowTexts, BookmarkHelpAndAccessibilityLabel)
{
    const struct {
        QString label;
        QString note;
        QString help;
        QString accessibilityLabel;
    } cases[] = {
        {QStringLiteral("Intro"), QString(), QStringLiteral("Intro"), QStringLiteral("Bookmark at 1:05: Intro")},
        {QStringLiteral("   "), QString(), QStringLiteral("Bookmark at 1:05"), QStringLiteral("Bookmark at 1:05")},
        {QStringLiteral("Intro"), QStringLiteral("Check audio"), QStringLiteral("Intro \u2014 Check audio"),
         QStringLiteral("Bookmark at 1:05: Intro \u2014 Check audio")},
        {QString(), QStringLiteral("Check audio"), QStringLiteral("Check audio"),
         QStringLiteral("Bookmark at 1:05: Check audio")},
    };
    for (const auto &expected : cases) {
        const ReviewBookmark bookmark{.id = QUuid::createUuid(), .timeSeconds = 65, .label = expected.label,
                                      .note = expected.note, .createdAt = QDateTime()};
        EXPECT_EQ(TranscriptBlockRow::bookmarkHelp(bookmark), expected.help);
        EXPECT_EQ(TranscriptBlockRow::bookmarkAccessibilityLabel(bookmark), expected.accessibilityLabel);
    }
}

// A meeting long enough that most of its turns are off screen.
class LongTranscriptEditorTest : public StructuredTranscriptEditorTest {
protected:
    LongTranscriptEditorTest()
        : StructuredTranscriptEditorTest(turnsBody(300))
    {
    }

    ReviewBookmark bookmarkAt(double seconds, const QString &label = QString())
    {
        return {.id = QUuid::createUuid(), .timeSeconds = seconds, .label = label, .note = QString(),
                .createdAt = workspace.fixture.now};
    }

    void showWithBookmarks(const QList<ReviewBookmark> &bookmarks)
    {
        TranscriptDocument transcript = workspace.transcriptWithBody(turnsBody(300));
        transcript.reviewBookmarks = bookmarks;
        workspace.showAsRecording(transcript);
    }

    // Where the row of the block is on screen once the scroll has brought it to `expected`, or where it stopped.
    int topOnceAt(qsizetype index, int expected)
    {
        const auto top = [&] { return row(index) ? row(index)->y() : -1; };
        waitUntil([&] {
            settle();
            return top() == expected;
        });
        return top();
    }

    // Runs the event loop until an animation longer than a scroll, started now, has run its course: a scroll
    // that began before has ended by then, however slowly the machine runs.
    static void letScrollsEnd()
    {
        settle();
        QPauseAnimation longestScroll(400);
        QSignalSpy ended(&longestScroll, &QAbstractAnimation::finished);
        longestScroll.start();
        ASSERT_TRUE(ended.wait(10000));
        settle();
    }
};

TEST_F(LongTranscriptEditorTest, BuildsOnlyTheRowsInViewAndTheRowsScrolledTo)
{
    open();
    EXPECT_EQ(editor->blockList()->rows().size(), 300);
    EXPECT_LT(editor->blockList()->builtRows().size(), 20);
    EXPECT_EQ(row(299), nullptr);

    // With no turn being edited, every row that leaves the view goes.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    QScrollBar *scrollBar = editor->blockList()->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    settle();
    ASSERT_NE(row(299), nullptr);
    EXPECT_EQ(row(0), nullptr);
    EXPECT_EQ(paintedOf(299)->text(), QStringLiteral("Turn 299 says a few words about the plan."));
    EXPECT_LE(row(299)->geometry().bottom(), editor->blockList()->viewport()->height());
}

// Tab builds each turn as it reaches it and brings it into view; coming in from the window, the keyboard starts at
// the first turn in view going forward and the last going back, and it leaves past the last turn.
TEST_F(LongTranscriptEditorTest, TabReachesTurnsNotBuiltYetAndEntersWhereTheViewIs)
{
    openBetweenFields(QSize(700, 400));
    TranscriptBlockList *list = editor->blockList();
    const qsizetype farTurn = 30;
    ASSERT_EQ(row(farTurn), nullptr);
    const auto inView = [&](const QWidget *control) {
        const QRect shown(control->mapTo(list->viewport(), QPoint()), control->size());
        return list->viewport()->rect().contains(shown);
    };

    fieldBefore->setFocus();
    QTest::keyClick(fieldBefore, Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), buttonNamed(row(0), QStringLiteral("Select transcript block")));
    // Three stops a turn: its toggle, its time and its text.
    for (qsizetype step = 0; step < 3 * farTurn; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    ASSERT_NE(row(farTurn), nullptr);
    QWidget *toggle = buttonNamed(row(farTurn), QStringLiteral("Select transcript block"));
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    EXPECT_TRUE(inView(toggle));
    QTest::keyClick(toggle, Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), textOf(farTurn - 1));
    EXPECT_TRUE(inView(textOf(farTurn - 1)));

    // From below the editor, Shift+Tab enters at the last turn in view.
    QScrollBar *scrollBar = list->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    settle();
    fieldAfter->setFocus();
    QTest::keyClick(fieldAfter, Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    ASSERT_NE(row(299), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), textOf(299));
    QTest::keyClick(textOf(299), Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), fieldAfter);

    // From above it, Tab enters at the first turn in view.
    list->scrollToRow(150);
    letScrollsEnd();
    fieldBefore->setFocus();
    QTest::keyClick(fieldBefore, Qt::Key_Tab);
    settle();
    ASSERT_NE(row(150), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), buttonNamed(row(150), QStringLiteral("Select transcript block")));
}

TEST_F(LongTranscriptEditorTest, TheTurnBeingEditedKeepsItsRowWhenScrolledAway)
{
    open();
    editAt(1, 4);
    TranscriptBlockRow *edited = row(1);
    QScrollBar *scrollBar = editor->blockList()->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    settle();
    EXPECT_EQ(row(1), edited);
    EXPECT_TRUE(textOf(1)->hasFocus());
    QTest::keyClicks(textOf(1), QStringLiteral("X"));
    settle();
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().at(1).text,
              QStringLiteral("TurnX 1 says a few words about the plan."));
}

TEST_F(LongTranscriptEditorTest, BookmarksSitOnTheNearestTimedTurnAndChoosingOneScrollsToIt)
{
    const ReviewBookmark intro = bookmarkAt(1000, QStringLiteral("Intro"));
    // Halfway between the turns at 10:00 and 10:05: the earlier one takes it.
    const ReviewBookmark between = bookmarkAt(602.5);
    showWithBookmarks({between, intro});
    open();
    EXPECT_EQ(editor->blockList()->rows().at(200).bookmarks, QList<ReviewBookmark>{intro});
    EXPECT_EQ(editor->blockList()->rows().at(120).bookmarks, QList<ReviewBookmark>{between});

    workspace.controllers->review().navigateToReviewBookmark(intro);
    settle();
    EXPECT_EQ(topOnceAt(200, 0), 0);
    QSignalSpy chosen(editor.get(), &StructuredTranscriptEditor::bookmarkActivated);
    QTest::mouseClick(buttonNamed(row(200), QStringLiteral("Bookmark at 16:40: Intro")), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<ReviewBookmark>(), intro);

    // The same bookmark again scrolls again.
    editor->blockList()->verticalScrollBar()->setValue(0);
    settle();
    workspace.controllers->review().navigateToReviewBookmark(intro);
    settle();
    EXPECT_EQ(topOnceAt(200, 0), 0);
}

TEST_F(LongTranscriptEditorTest, ARequestMadeBeforeTheEditorAppearsScrollsNothing)
{
    const ReviewBookmark late = bookmarkAt(1200);
    showWithBookmarks({late});
    workspace.controllers->review().navigateToReviewBookmark(late);
    open();
    letScrollsEnd();
    EXPECT_EQ(editor->blockList()->verticalScrollBar()->value(), 0);
}

TEST_F(LongTranscriptEditorTest, WithoutATimedTurnNoBookmarkIsShownOrScrolledTo)
{
    const ReviewBookmark bookmark = bookmarkAt(30);
    TranscriptDocument transcript = workspace.transcriptWithBody(QStringLiteral("Only text.\n\n## Part two\nMore text."));
    transcript.reviewBookmarks = {bookmark};
    workspace.showAsRecording(transcript);
    open();
    for (const TranscriptBlockRowContent &content : editor->blockList()->rows())
        EXPECT_TRUE(content.bookmarks.isEmpty());
    workspace.controllers->review().navigateToReviewBookmark(bookmark);
    letScrollsEnd();
    EXPECT_EQ(editor->blockList()->verticalScrollBar()->value(), 0);
}

// A meeting of many hours: more turns than the editor works out on the window's thread.
class ManyHoursTranscriptEditorTest : public StructuredTranscriptEditorTest {
protected:
    static constexpr int turnCount = 2500;

    ManyHoursTranscriptEditorTest()
        : StructuredTranscriptEditorTest(turnsBody(turnCount))
    {
    }

    static bool rowsSettle(const TranscriptBlockList &list, qsizetype count)
    {
        return waitUntil([&] { return list.rows().size() == count; });
    }
};

TEST_F(ManyHoursTranscriptEditorTest, RowsAreWorkedOutOnAWorkerAndShownInOneStep)
{
    HeldWorkers workers;
    open();
    // The window's thread went on without them.
    EXPECT_TRUE(editor->blockList()->rows().isEmpty());
    // A change while they are worked out is worked out again; the rows from before it never show.
    workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(5);
    settle();
    EXPECT_TRUE(editor->blockList()->rows().isEmpty());

    workers.release();
    ASSERT_TRUE(rowsSettle(*editor->blockList(), turnCount));
    backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    settle();
    EXPECT_TRUE(editor->blockList()->rows().at(5).isSelected);
    const QList<TranscriptBlock> blocks = workspace.controllers->transcriptSession().transcriptBlocks();
    const QList<TranscriptBlockRowContent> &rows = editor->blockList()->rows();
    for (const qsizetype index : {qsizetype(0), qsizetype(1), qsizetype(1250), qsizetype(turnCount - 1)}) {
        EXPECT_EQ(rows.at(index).block, blocks.at(index));
        EXPECT_EQ(rows.at(index).speakerPaletteSlot,
                  workspace.controllers->transcriptSession().speakerPaletteSlot(*blocks.at(index).speaker));
    }
    // The turns not built count with their guessed heights: the last one can be scrolled to.
    QScrollBar *scrollBar = editor->blockList()->verticalScrollBar();
    EXPECT_GT(scrollBar->maximum(), turnCount * 40);
    scrollBar->setValue(scrollBar->maximum());
    settle();
    ASSERT_NE(row(turnCount - 1), nullptr);
    EXPECT_EQ(paintedOf(turnCount - 1)->text(), QStringLiteral("Turn 2499 says a few words about the plan."));

    // A change to the transcript shown reaches its rows at once, workers busy or not: a key typed into a row
    // left as it was would be handed on with the row's old text.
    HeldWorkers busy;
    workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(turnCount - 1);
    workspace.controllers->transcriptSession().updateTranscriptBlock(7, QStringLiteral("Changed by another edit."));
    ASSERT_TRUE(waitForQueuedEvents());
    EXPECT_TRUE(editor->blockList()->rows().at(turnCount - 1).isSelected);
    EXPECT_EQ(editor->blockList()->rows().at(7).block.text, QStringLiteral("Changed by another edit."));
}

TEST_F(ManyHoursTranscriptEditorTest, RowsOfAnEarlierTranscriptNeverReplaceTheLaterOnesShown)
{
    HeldWorkers workers;
    // The long meeting's rows are still being worked out when a short one is shown, whose rows come at once.
    open();
    ASSERT_TRUE(editor->blockList()->rows().isEmpty());
    workspace.showAsRecording(workspace.transcriptWithBody(turnsBody(3)));
    ASSERT_TRUE(waitForQueuedEvents());
    ASSERT_EQ(editor->blockList()->rows().size(), 3);

    workers.release();
    ASSERT_TRUE(waitForQueuedEvents());
    backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    settle();
    EXPECT_EQ(editor->blockList()->rows().size(), 3);
    EXPECT_EQ(paintedOf(2)->text(), QStringLiteral("Turn 2 says a few words about the plan."));
}

// A selection, a bookmark or a speaker's name shows at once in the rows it changes, and every other row stays as
// it was, built rows the same widgets with the same content. A rename writes a new body: the rows read their texts
// from it, so that the one they came from can go.
TEST_F(ManyHoursTranscriptEditorTest, AChangeThatKeepsTheTurnsShowsInItsRowsAndLeavesTheOthers)
{
    open();
    TranscriptBlockList &list = *editor->blockList();
    ASSERT_TRUE(rowsSettle(list, turnCount));
    settle();
    ASSERT_NE(row(2), nullptr);
    HeldWorkers workers;
    const auto expectOthersKept = [&](const QList<TranscriptBlockRowContent> &before,
                                      const QList<TranscriptBlockRow *> &built, const QSet<qsizetype> &changed) {
        for (const qsizetype index : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(1250), qsizetype(turnCount - 1)}) {
            if (changed.contains(index))
                continue;
            EXPECT_EQ(list.rows().at(index), before.at(index)) << index;
            if (index < built.size()) {
                EXPECT_EQ(row(index), built.at(index)) << index;
                EXPECT_EQ(row(index)->content(), before.at(index)) << index;
            }
        }
    };
    const auto builtInOrder = [&] {
        return QList<TranscriptBlockRow *>{row(0), row(1), row(2)};
    };

    QList<TranscriptBlockRowContent> before = list.rows();
    QList<TranscriptBlockRow *> built = builtInOrder();
    workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(1);
    ASSERT_TRUE(waitForQueuedEvents());
    EXPECT_TRUE(row(1)->content().isSelected);
    expectOthersKept(before, built, {1});

    before = list.rows();
    built = builtInOrder();
    workspace.controllers->review().addReviewBookmark();
    ASSERT_TRUE(waitForQueuedEvents());
    ASSERT_EQ(row(0)->content().bookmarks.size(), 1);
    expectOthersKept(before, built, {0});

    // Speaker 2 speaks in turns 1, 4, ..., 1249, ..., 2497.
    before = list.rows();
    built = builtInOrder();
    workspace.controllers->transcriptSession().updateSpeakerName(QStringLiteral("Speaker 2"), QStringLiteral("Ada"));
    workspace.controllers->transcriptSession().finishTypedTextSaving();
    ASSERT_TRUE(waitForQueuedEvents());
    EXPECT_EQ(row(1)->content().block.speaker, QStringLiteral("Ada"));
    EXPECT_EQ(list.rows().at(2497).block.speaker, QStringLiteral("Ada"));
    EXPECT_EQ(list.rows().at(1250).block.speaker, QStringLiteral("Speaker 3"));
    expectOthersKept(before, built, {1});
    for (const qsizetype index : {qsizetype(0), qsizetype(1), qsizetype(1250)})
        EXPECT_FALSE(list.rows().at(index).block.text.sharesMemoryWith(before.at(index).block.text)) << index;
}

// Keys typed right after a change to the transcript shown are handed on with the row's text as changed, even
// while the workers that would work out rows are busy: handed on with the text from before, they would put the
// split-off words back or undo the undo.
TEST_F(ManyHoursTranscriptEditorTest, KeysTypedRightAfterAChangeLandInTheTurnAsChanged)
{
    open();
    ASSERT_TRUE(rowsSettle(*editor->blockList(), turnCount));
    HeldWorkers workers;
    const auto turnText = [&](qsizetype index) {
        return workspace.controllers->transcriptSession().transcriptBlocks().at(index).text;
    };

    editAt(1, 7);
    QTest::mouseClick(splitButton(1), Qt::LeftButton);
    settle();
    QTest::keyClicks(textOf(1), QStringLiteral("-x"));
    settle();
    EXPECT_EQ(turnText(1), QStringLiteral("Turn 1-x"));
    EXPECT_EQ(turnText(2), QStringLiteral("says a few words about the plan."));
    EXPECT_EQ(editor->blockList()->rows().size(), turnCount + 1);

    // The keys, then the split, undone: the turn is whole again under the keyboard.
    workspace.undoStack.undo();
    workspace.undoStack.undo();
    settle();
    editAt(1, 6);
    QTest::keyClicks(textOf(1), QStringLiteral("-y"));
    settle();
    EXPECT_EQ(turnText(1), QStringLiteral("Turn 1-y says a few words about the plan."));
    EXPECT_EQ(turnText(2), QStringLiteral("Turn 2 says a few words about the plan."));
    EXPECT_EQ(editor->blockList()->rows().size(), turnCount);
}

// A meeting long enough that the rows a change of speakers makes are worked out on a worker.
class VeryLongTranscriptEditorTest : public StructuredTranscriptEditorTest {
protected:
    static constexpr int turnCount = 12000;

    VeryLongTranscriptEditorTest()
        : StructuredTranscriptEditorTest(turnsBody(turnCount))
    {
    }

    TranscriptBlockList &list() const { return *editor->blockList(); }

    void openAndRename()
    {
        open();
        ASSERT_TRUE(waitUntil([&] { return list().rows().size() == turnCount; }));
        settle();
        workers = std::make_unique<HeldWorkers>();
        // Speaker 2 speaks in turns 1, 4, 7, ...
        workspace.controllers->transcriptSession().updateSpeakerName(QStringLiteral("Speaker 2"), QStringLiteral("Ada"));
        workspace.controllers->transcriptSession().finishTypedTextSaving();
        ASSERT_TRUE(waitForQueuedEvents());
        // The window goes on meanwhile, its rows showing the speaker as it was.
        ASSERT_EQ(list().rows().at(1).block.speaker, QStringLiteral("Speaker 2"));
    }

    // Every row shows its turn as the transcript holds it now.
    void expectRowsShowTheTranscript() const
    {
        const TranscriptSessionController &session = workspace.controllers->transcriptSession();
        const QList<TranscriptBlock> blocks = session.transcriptBlocks();
        const QList<TranscriptBlockRowContent> &rows = list().rows();
        ASSERT_EQ(rows.size(), blocks.size());
        for (qsizetype index = 0; index < rows.size(); ++index) {
            const std::optional<QString> &speaker = blocks.at(index).speaker;
            const std::optional<int> &slot = rows.at(index).speakerPaletteSlot;
            const bool colourShown = speaker ? slot == session.speakerPaletteSlot(*speaker) : !slot;
            if (rows.at(index).block != blocks.at(index) || !colourShown) {
                ADD_FAILURE() << "row " << index << " shows " << rows.at(index).block.speaker.value_or(QString()).toStdString()
                              << ": " << rows.at(index).block.text.toString().toStdString();
                return;
            }
        }
    }

    std::unique_ptr<HeldWorkers> workers;
};

// Keys typed into the renamed speaker's turn and into another while the rename's rows are worked out show at once
// and stay once the rows come, whether they were handed on before the rows came or were still held then.
TEST_F(VeryLongTranscriptEditorTest, KeysTypedWhileARenamesRowsAreWorkedOutKeepTheirText)
{
    openAndRename();
    editAt(0, 6);
    QTest::keyClicks(textOf(0), QStringLiteral("-b"));
    editAt(1, 6);
    QTest::keyClicks(textOf(1), QStringLiteral("-a"));
    settle();
    EXPECT_EQ(list().rows().at(0).block.text, QStringLiteral("Turn 0-b says a few words about the plan."));
    EXPECT_EQ(list().rows().at(1).block.text, QStringLiteral("Turn 1-a says a few words about the plan."));
    EXPECT_EQ(list().rows().at(1).block.speaker, QStringLiteral("Speaker 2"));

    // This key is still held when the worked-out rows come.
    const QString typed = QStringLiteral("Turn 1-ac says a few words about the plan.");
    QStringList shownSince;
    QObject::connect(textOf(1)->document(), &QTextDocument::contentsChanged, textOf(1),
                     [&] { shownSince.append(textOf(1)->toPlainText()); });
    QTest::keyClicks(textOf(1), QStringLiteral("c"));
    workers->release();
    backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    ASSERT_TRUE(waitUntil([&] { return list().rows().at(1).block.speaker == QStringLiteral("Ada"); }));
    settle();
    expectRowsShowTheTranscript();
    EXPECT_EQ(list().rows().at(turnCount - 2).block.speaker, QStringLiteral("Ada"));
    EXPECT_EQ(row(1)->content().block.speaker, QStringLiteral("Ada"));
    EXPECT_EQ(textOf(0)->toPlainText(), QStringLiteral("Turn 0-b says a few words about the plan."));
    // Never shown with its text from before the key.
    EXPECT_EQ(shownSince, QStringList{typed});
    EXPECT_EQ(textOf(1)->toPlainText(), typed);
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().at(1).text, typed);
}

// A split while a rename's rows are worked out drops them: the rows show the split turns at once, and still after
// the worker is done.
TEST_F(VeryLongTranscriptEditorTest, ASplitWhileARenamesRowsAreWorkedOutDropsThem)
{
    openAndRename();
    editAt(1, 7);
    QTest::mouseClick(splitButton(1), Qt::LeftButton);
    settle();
    ASSERT_EQ(list().rows().size(), turnCount + 1);
    expectRowsShowTheTranscript();
    EXPECT_EQ(list().rows().at(2).block.text, QStringLiteral("says a few words about the plan."));

    workers->release();
    backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    settle();
    expectRowsShowTheTranscript();
    EXPECT_EQ(list().rows().at(1).block.speaker, QStringLiteral("Ada"));
}

} // namespace
