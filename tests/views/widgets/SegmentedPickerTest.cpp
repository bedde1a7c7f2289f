/*
 * Clicks the buttons of a two-segment picker and counts its signals. A click only emits the index
 * asked for; the checked button changes once setSelectedIndex is called, which emits nothing and
 * so cannot loop back to the owner.
 */
#include "views/widgets/SegmentedPicker.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(SegmentedPicker, AClickAsksForAnotherSegmentAndTheOwnerDecidesWhichIsIn)
{
    SegmentedPicker picker(QStringLiteral("Workspace"), {{QStringLiteral("Recordings"), QStringLiteral("waveform")},
                                                         {QStringLiteral("Transcripts"), QStringLiteral("doc.text")}});
    picker.show();
    QSignalSpy chosen(&picker, &SegmentedPicker::segmentChosen);
    EXPECT_EQ(picker.accessibleName(), QStringLiteral("Workspace"));
    EXPECT_TRUE(picker.segment(0)->isChecked());

    QTest::mouseClick(picker.segment(1), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    // Refused: the owner does not switch, and the segment in stays in.
    EXPECT_TRUE(picker.segment(0)->isChecked());
    EXPECT_FALSE(picker.segment(1)->isChecked());

    picker.setSelectedIndex(1);
    EXPECT_EQ(chosen.size(), 1) << "setting the segment reports nothing";
    EXPECT_TRUE(picker.segment(1)->isChecked());
    EXPECT_FALSE(picker.segment(0)->isChecked());

    // A click on the segment in changes nothing.
    QTest::mouseClick(picker.segment(1), Qt::LeftButton);
    // Still the one signal of the first click.
    EXPECT_EQ(chosen.size(), 1);
    // A checkable button by itself would turn off on a second click; the picker has to keep it in.
    EXPECT_TRUE(picker.segment(1)->isChecked());
}

} // namespace
