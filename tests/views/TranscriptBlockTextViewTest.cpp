/*
 * Drives a text view with keys, cursor moves and new texts, and checks its text, selection, edits,
 * split requests and height. Text comes in two ways: the user types it, which textEdited
 * announces, or the owner passes it in through setText or showHeldText. Much of what is checked
 * keeps the two apart, so that a text set by the owner does not come back as an edit and the caret
 * stays as near as it can to where it was. The view needs an active window and the focus, since it
 * reports a selection only then.
 */
#include "QStringPrinting.h"
#include "views/transcript/TranscriptBlockTextView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so a test starts with a fresh view. Cases looped over
// inside one test share that view and have to set its text and cursor themselves.
class TranscriptBlockTextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(400, 100);
        view.show();
        view.activateWindow();
        // A failed ASSERT in SetUp keeps the test body from running, so no test reports on a view
        // that did not get an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
    }

    void placeCursor(int location, int length = 0)
    {
        // The cursor is a copy, so nothing moves until setTextCursor. The first setPosition puts
        // down the anchor and the second drags the caret: placeCursor(10, 5) anchors at 10 and
        // leaves the caret at 15.
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(location);
        cursor.setPosition(location + length, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }

    // Lines enough to need about the height, at the view's font.
    QString linesNeeding(int height) const
    {
        // The division rounds down, so the lines together are no taller than asked: at a spacing
        // of 17, a height of 480 gives 28 lines, 476 high.
        const int lines = height / QFontMetrics(view.font()).lineSpacing();
        return QStringList(lines, QStringLiteral("x")).join(QLatin1Char('\n'));
    }

    TranscriptBlockTextView view;
};

TEST_F(TranscriptBlockTextViewTest, CtrlAltReturnAloneSplitsAndEveryOtherReturnIsAnOrdinaryKey)
{
    // An empty text in a case means that only the number of splits is checked, not what the key
    // did to the text.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool withAction;
        int splits;
        QString text;
    } cases[] = {
        {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, true, 1, QStringLiteral("ab")},
        {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, false, 0, QStringLiteral("ab")},
        {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, true, 0, QString()},
        {Qt::Key_Return, Qt::ControlModifier, true, 0, QString()},
        {Qt::Key_Return, Qt::NoModifier, true, 0, QStringLiteral("a\nb")},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, true, 0, QString()},
    };
    for (const auto &key : cases) {
        view.setText(QStringLiteral("ab"));
        // The caret stands between a and b, so an ordinary Return gives "a\nb". After a split the
        // text is still "ab", because the action here only counts.
        placeCursor(1);
        int splits = 0;
        // An empty function stands for having no action; Ctrl+Alt+Return must then still not
        // insert a line break.
        view.setSplitAction(key.withAction ? std::function<void()>([&] { ++splits; }) : std::function<void()>());
        QTest::keyClick(&view, key.key, key.modifiers);
        EXPECT_EQ(splits, key.splits) << key.modifiers.toInt();
        if (!key.text.isEmpty()) {
            EXPECT_EQ(view.text(), key.text) << key.modifiers.toInt();
        }
    }
}

TEST_F(TranscriptBlockTextViewTest, ReportsEveryUserChangeButNoneMadeByTheBinding)
{
    QSignalSpy edits(&view, &TranscriptBlockTextView::textEdited);
    view.setText(QStringLiteral("Hello"));
    EXPECT_EQ(edits.size(), 0);
    placeCursor(5);
    QTest::keyClicks(&view, QStringLiteral("!?"));
    // One signal for each key, and what it carries is the whole text after that key, not the
    // character added.
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits.at(1).at(0).toString(), QStringLiteral("Hello!?"));
    // No undo history of its own: the window's undo stack takes typing back.
    view.undo();
    EXPECT_EQ(edits.size(), 2);
    EXPECT_EQ(view.text(), QStringLiteral("Hello!?"));
    // A no-break space is a character of the text like any other.
    view.setText(QStringLiteral("10\u00a0km"));
    // QTextDocument's toPlainText() turns this character into an ordinary space, so text() cannot
    // simply return that.
    EXPECT_EQ(view.text(), QStringLiteral("10\u00a0km"));
}

TEST_F(TranscriptBlockTextViewTest, ANewBoundTextKeepsTheSelectionAsFarAsItReaches)
{
    QSignalSpy ranges(&view, &TranscriptBlockTextView::selectedRangeChanged);
    view.setText(QStringLiteral("0123456789abcdef"));
    placeCursor(10, 5);
    EXPECT_EQ(view.selectedRange(), (TextRange{10, 5}));

    view.setText(QStringLiteral("0123456789ab"));
    // The selection ran from 10 to 15. A text of 12 characters cuts it to 10 to 12, and the text
    // of 4 below leaves only a caret at its end.
    EXPECT_EQ(view.selectedRange(), (TextRange{10, 2}));
    view.setText(QStringLiteral("0123"));
    EXPECT_EQ(view.selectedRange(), (TextRange{4, 0}));

    // The same text again leaves the cursor alone.
    placeCursor(1);
    // The steps above have reported ranges of their own, so the count is taken here and must not
    // grow.
    const qsizetype reported = ranges.size();
    view.setText(QStringLiteral("0123"));
    EXPECT_EQ(view.textCursor().position(), 1);
    EXPECT_EQ(ranges.size(), reported);
}

// The text as typed against what the turn holds of it: white space at the ends goes, the caret staying by the
// characters it stood by, but for the white space typed at the end while the caret is after it.
TEST_F(TranscriptBlockTextViewTest, ShowsWhatTheTurnHoldsOfTheTypedText)
{
    // The selection starts at caret and is selected characters long, 0 for a caret alone;
    // shownCaret is the position after showHeldText.
    const struct {
        const char *what;
        QString typed;
        int caret;
        int selected;
        bool editing;
        QString held;
        QString shown;
        int shownCaret;
    } cases[] = {
        {"a Return at the start", QStringLiteral("\nHello"), 1, 0, true, QStringLiteral("Hello"), QStringLiteral("Hello"), 0},
        {"pasted tabs at the start, caret inside", QStringLiteral("\t\tHello"), 4, 0, true, QStringLiteral("Hello"),
         QStringLiteral("Hello"), 2},
        {"a blank typed at the end", QStringLiteral("Hello "), 6, 0, true, QStringLiteral("Hello"), QStringLiteral("Hello "), 6},
        {"a line break typed at the end", QStringLiteral("Hello\n"), 6, 0, true, QStringLiteral("Hello"),
         QStringLiteral("Hello\n"), 6},
        {"the caret moved off the blank at the end", QStringLiteral("Hello "), 2, 0, true, QStringLiteral("Hello"),
         QStringLiteral("Hello"), 2},
        {"the blank at the end selected", QStringLiteral("Hello "), 5, 1, true, QStringLiteral("Hello"), QStringLiteral("Hello"), 5},
        {"editing over", QStringLiteral("Hello\n"), 6, 0, false, QStringLiteral("Hello"), QStringLiteral("Hello"), 5},
        {"blanks typed into an empty turn", QStringLiteral("  "), 2, 0, true, QString(), QString(), 0},
        {"white space at both ends", QStringLiteral("\tHello \n"), 8, 0, true, QStringLiteral("Hello"),
         QStringLiteral("Hello \n"), 7},
        {"another text", QStringLiteral("Hello there"), 8, 0, true, QStringLiteral("Hello"), QStringLiteral("Hello"), 5},
    };
    // For "\tHello \n" with the caret at 8, the tab goes and the caret moves to 7, while the blank
    // and the line break stay because the caret is after them. "Hello there" differs from the held
    // text by more than white space, so it is replaced, and caret 8 is cut to 5.
    for (const auto &turn : cases) {
        // A case whose editing was over took the focus away, so it is given back before the next
        // one.
        view.setFocus();
        view.setText(turn.typed);
        placeCursor(turn.caret, turn.selected);
        if (!turn.editing)
            view.clearFocus();
        view.showHeldText(turn.held);
        EXPECT_EQ(view.text(), turn.shown) << turn.what;
        EXPECT_EQ(view.textCursor().position(), turn.shownCaret) << turn.what;
    }
}

TEST_F(TranscriptBlockTextViewTest, TheSelectionIsReportedOnlyWhileTheViewHasTheKeyboard)
{
    view.setText(QStringLiteral("Hello"));
    placeCursor(2);
    EXPECT_EQ(view.selectedRange(), (TextRange{2, 0}));
    view.clearFocus();
    EXPECT_EQ(view.selectedRange(), std::nullopt);
    placeCursor(3);
    // The cursor moves without the keyboard too, but the range stays unreported.
    EXPECT_EQ(view.selectedRange(), std::nullopt);
}

TEST_F(TranscriptBlockTextViewTest, GrowsWithItsTextBetween38And520PointsAndScrollsBeyond)
{
    view.setText(QStringLiteral("One line"));
    EXPECT_EQ(view.heightForWidth(400), 38);

    view.setText(linesNeeding(480));
    const int grown = view.heightForWidth(400);
    EXPECT_GT(grown, 38);
    EXPECT_LE(grown, 520);
    // The view is given the height it asked for before the policy is read: no bar where the whole
    // text fits, and one below, where a text of about 700 is held to 520.
    view.resize(400, grown);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    view.setText(linesNeeding(700));
    EXPECT_EQ(view.heightForWidth(400), 520);
    view.resize(400, 520);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Even a width of one point lays the text out.
    view.setText(QStringLiteral("abc"));
    EXPECT_GE(view.heightForWidth(1), 38);
    // A negative width is answered like a tiny one, with at least the minimum height.
    EXPECT_GE(view.heightForWidth(-5), 38);
}

// A turn taller than its cap scrolls on its own: its wrapped lines end before its scroll bar, never under it,
// however it grew there (typed into, given a new text, or widened and narrowed with the window).
TEST_F(TranscriptBlockTextViewTest, ATallTurnsLinesEndBeforeItsOwnScrollBar)
{
    // It holds no line break, so the whole text is one paragraph and its lines end only where the
    // view wraps them.
    const QString paragraph = QStringLiteral("Budget figures for the quarter were read aloud one by one, line by line, "
                                             "with every number checked twice against the spreadsheet. ");
    QString text;
    for (int count = 0; count < 30; ++count)
        text += paragraph;
    view.setText(text);
    // One view goes wider, narrower and back to its first width, so lines still wrapped for an
    // earlier width, such as 520 when it is now 360, would be found too wide.
    for (const int width : {400, 520, 360, 400}) {
        SCOPED_TRACE(width);
        view.resize(width, 520);
        QCoreApplication::processEvents();
        ASSERT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Both rectangles are mapped into the view's own coordinates, because a widget's geometry
        // is relative to its parent and the bar's parent need not be the viewport's.
        const QRect viewport(view.viewport()->mapTo(&view, QPoint()), view.viewport()->size());
        const QRect bar(view.verticalScrollBar()->mapTo(&view, QPoint()), view.verticalScrollBar()->size());
        ASSERT_TRUE(view.verticalScrollBar()->isVisible());
        EXPECT_FALSE(viewport.intersects(bar));
        int widest = 0;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            for (int index = 0; index < layout->lineCount(); ++index) {
                const QTextLine line = layout->lineAt(index);
                // The right edge of the words themselves, rounded up so that even a fraction of a
                // pixel past the viewport counts.
                widest = std::max(widest, int(std::ceil(line.x() + line.naturalTextWidth())));
            }
        }
        EXPECT_LE(widest, viewport.width());
    }
}

TEST_F(TranscriptBlockTextViewTest, ThePlaceholderNamesTheText)
{
    view.setPlaceholder(QStringLiteral("Transcript"));
    // "Transcript" is read out with "text" added, while "Spoken text" below is used as it stands.
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Transcript text"));
    view.setPlaceholder(QStringLiteral("Spoken text"));
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Spoken text"));
    EXPECT_EQ(view.placeholderText(), QStringLiteral("Spoken text"));
}

} // namespace
