/*
 * Checks how a wrapping label fits text into a narrow box, with widths measured in the label's own
 * font so that no pixel count is fixed. One test caps the lines and expects an ellipsis, the other
 * lifts the cap and expects the whole text over more height. Shortened text is wrapped again by a
 * separate layout, so its line count does not rest on the label's own.
 */
#include "views/widgets/ElidedLabel.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each line must get its width before the next is created, because that decides where the next one
// starts; an invalid line means the text has run out.
int linesAt(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    return layout.lineCount();
}

TEST(ElidedLabel, ShortensToItsLinesAndShowsTheWholeTextInItsTooltipOnlyThen)
{
    const QString path = QStringLiteral("/meetings/Weekly Sync/Audio Record/Alice Smith_16777216_with_a_long_tail.m4a");
    struct Case {
        int lines;
        Qt::TextElideMode mode;
    };
    for (const Case &fit : {Case{1, Qt::ElideMiddle}, Case{2, Qt::ElideMiddle}, Case{3, Qt::ElideRight}}) {
        ElidedLabel label(fit.lines, fit.mode);
        label.setText(path);
        // A fifth of the one-line width needs at least five lines, so even the three-line case has
        // to shorten.
        const int width = int(QFontMetricsF(label.font()).horizontalAdvance(path) / 5);
        label.resize(width, label.heightForWidth(width));
        label.show();
        const QString shown = label.shownText();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << fit.lines;
        EXPECT_LE(linesAt(shown, label.font(), width), fit.lines) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("/meet"))) << shown.toStdString();
        // Cutting in the middle keeps the file's ending; cutting at the right loses it.
        EXPECT_EQ(shown.endsWith(QStringLiteral(".m4a")), fit.mode == Qt::ElideMiddle) << shown.toStdString();
        EXPECT_EQ(label.toolTip(), path);

        // Given the room, the whole text shows and the tooltip has nothing to add.
        label.resize(label.sizeHint().width() * 2, label.height());
        EXPECT_EQ(label.shownText(), path);
        EXPECT_TRUE(label.toolTip().isEmpty());
        EXPECT_EQ(label.accessibleName(), path);
    }
}

TEST(ElidedLabel, EveryLineWrapsWithoutShortening)
{
    ElidedLabel label(ElidedLabel::everyLine);
    const QString words = QStringLiteral("The imported file has no recognized media timestamps. Playback seeking from "
                                         "transcript rows is unavailable.");
    label.setText(words);
    // A quarter of the one-line width forces at least four lines, hence the four font heights
    // expected below.
    const int width = int(QFontMetricsF(label.font()).horizontalAdvance(words) / 4);
    label.resize(width, label.heightForWidth(width));
    label.show();
    EXPECT_EQ(label.shownText(), words);
    EXPECT_GE(label.height(), int(std::ceil(4 * QFontMetricsF(label.font()).height())));
}

} // namespace
