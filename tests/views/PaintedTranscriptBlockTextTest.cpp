/*
 * Sets the painted transcript text beside the real editor with the same strings and widths, and
 * requires equal heights and the same answer on whether a scroll bar is needed. Heights are
 * compared before the editor is shown and again afterwards, because it may measure differently
 * once it has a layout. A second test asks Qt's accessibility interface how the painted text
 * presents itself to a screen reader.
 */
#include "QStringPrinting.h"
#include "views/transcript/PaintedTranscriptBlockText.h"
#include "views/transcript/TranscriptBlockTextView.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace {

// The drawn text stands in for the editor until the editor takes over in its place: nothing may move then.
TEST(PaintedTranscriptBlockTextTest, IsAsTallAsTheEditorAtEveryWidthAndLeavesOnlyScrollingToIt)
{
    // Covers no text, one line, explicit breaks with a blank line, a word with no place to break,
    // and 5,700 characters that grow very tall.
    const QString texts[] = {
        QString(),
        QStringLiteral("Let us begin with the budget."),
        QStringLiteral("First line\nSecond line\n\nAfter a blank line"),
        QStringLiteral("Awordlongerthanthelineitstandsonbreaksanywherewithinitselfwhenitmust"),
        QStringLiteral("A long monologue that goes on and on. ").repeated(150),
    };
    // One pixel is narrower than any letter, the extreme case for wrapping.
    for (const int width : {1, 120, 468, 788}) {
        for (const QString &text : texts) {
            TranscriptBlockTextView editor;
            PaintedTranscriptBlockText painted;
            editor.setText(text);
            painted.setText(text);
            EXPECT_EQ(painted.heightForWidth(width), editor.heightForWidth(width)) << width << ": " << text.toStdString();
            editor.resize(width, editor.heightForWidth(width));
            editor.show();
            EXPECT_EQ(painted.needsScrollBar(width), editor.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
                << width << ": " << text.toStdString();
            // Shown, the editor reads its height off its own layout of the text, which must agree.
            editor.setText(QString());
            // The editor was just emptied, so this is a real change of text and has to be laid out
            // anew.
            editor.setText(text);
            EXPECT_EQ(painted.heightForWidth(width), editor.heightForWidth(width))
                << "shown at " << width << ": " << text.toStdString();
        }
    }
}

TEST(PaintedTranscriptBlockTextTest, IsReadOutAsTheEditableTextItStandsFor)
{
    const struct {
        QString placeholder;
        QString name;
    } cases[] = {
        {QStringLiteral("Spoken text"), QStringLiteral("Spoken text")},
        {QStringLiteral("Transcript"), QStringLiteral("Transcript text")},
    };
    for (const auto &expected : cases) {
        PaintedTranscriptBlockText painted;
        painted.setPlaceholder(expected.placeholder);
        painted.setText(QStringLiteral("The numbers are in."));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&painted);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::EditableText);
        EXPECT_TRUE(accessible->state().editable);
        // The second case shows that the name is not always the placeholder itself: "Transcript"
        // is read out as "Transcript text".
        EXPECT_EQ(accessible->text(QAccessible::Name), expected.name);
        EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("The numbers are in."));
    }
}

} // namespace
