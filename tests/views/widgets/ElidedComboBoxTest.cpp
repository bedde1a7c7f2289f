#include "views/widgets/ElidedComboBox.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// A choice longer than the box: shortened in its middle to the room beside the arrow, whole in its tooltip; in a
// box wide enough, whole and without a tooltip of its own.
TEST(ElidedComboBox, ShortensAChoiceWiderThanItselfAndShowsItWholeInItsTooltip)
{
    const QString choice = QStringLiteral("Mixed audio: Weekly Sync recorded in the large meeting room.m4a");
    ElidedComboBox box(Qt::ElideMiddle);
    box.addItem(choice);
    box.resize(box.fontMetrics().horizontalAdvance(choice) / 2, box.sizeHint().height());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    const QString shown = box.shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Mixed"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".m4a"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(box.fontMetrics().horizontalAdvance(shown), box.width() - 20);
    QHelpEvent asked(QEvent::ToolTip, QPoint(4, 4), box.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&box, &asked);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), choice);
    QToolTip::hideText();

    box.resize(box.fontMetrics().horizontalAdvance(choice) + 80, box.height());
    EXPECT_EQ(box.shownText(), choice);
    QHelpEvent askedAgain(QEvent::ToolTip, QPoint(4, 4), box.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&box, &askedAgain);
    EXPECT_FALSE(askedAgain.isAccepted());
}

} // namespace
