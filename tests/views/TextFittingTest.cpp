// Labels that shorten their text to their width: given the width they ask for, they show the whole text, and
// a label of several lines is tall enough for the last line's descenders.

#include "views/widgets/ControlEdgeStyle.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/OutsideText.h"
#include "views/widgets/PersonAssignmentMenu.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TextFitting, AShorteningLabelAtTheWidthItAsksForShowsItsWholeText)
{
    // The run's progress line changes every second; each text must fit the width asked for it.
    ElidedLabel label(1, Qt::ElideMiddle);
    label.show();
    for (int seconds = 0; seconds < 60; ++seconds) {
        for (const QString &text : {QStringLiteral("Transcribing locally · %1s elapsed"),
                                    QStringLiteral("Converting audio · %1s elapsed"),
                                    QStringLiteral("Transcribing locally · 1 of 2 · %1s elapsed")}) {
            label.setText(text.arg(seconds));
            label.resize(label.sizeHint());
            EXPECT_EQ(label.shownText(), label.text());
        }
    }
}

TEST(TextFitting, APersonsLabelShowsWholeWhereTheButtonHasRoomForIt)
{
    PersonAssignmentMenu menu([] { return QList<PersonRankingSection>(); }, nullptr);
    menu.show();
    for (const QString &name : {QStringLiteral("Bob Chen"), QStringLiteral("Alice Moreau"), QStringLiteral("Carla Diaz & Co")}) {
        Person person;
        person.name = name;
        person.organization = QStringLiteral("Northwind");
        menu.setSelectedPerson(person);
        menu.resize(600, menu.height());
        ASSERT_EQ(menu.text(), literalAmpersands(menu.label()));
        // The width the whole label asks for is enough for it.
        menu.resize(menu.sizeHint().width(), menu.height());
        EXPECT_EQ(menu.text(), literalAmpersands(menu.label()));
        menu.resize(menu.width() - 30, menu.height());
        EXPECT_TRUE(menu.text().endsWith(QChar(0x2026))) << menu.text().toStdString();
    }
}

TEST(TextFitting, ALabelOfTwoLinesIsAsTallAsTwoLinesOfItsFont)
{
    ElidedLabel label(2);
    label.show();
    label.setText(QStringLiteral("/meetings/Weekly Sync/Audio Record/Alice Smith_16777216.m4a"));
    for (const qreal pointSize : {8.0, 9.0, 9.5, 10.0, 11.0, 12.5, 13.0, 15.0}) {
        QFont font = label.font();
        font.setPointSizeF(pointSize);
        label.setFont(font);
        // Two lines: a little more than half the text's width.
        const int width = int(QFontMetricsF(font).horizontalAdvance(label.text()) * 0.6);
        const int fullHeight = int(std::ceil(2 * QFontMetricsF(font).height()));
        EXPECT_GE(label.heightForWidth(width), fullHeight) << pointSize;
    }
}

// A heading of up to three lines laid out narrower than it reads: it asks for the lines it takes at its own
// width, and where it is given fewer it shortens itself to them with an ellipsis rather than lose a line.
TEST(TextFitting, ALabelOfSeveralLinesShowsItsLastLineOrAnEllipsis)
{
    ElidedLabel label(3, Qt::ElideRight);
    label.setText(QStringLiteral("Quarterly planning review with the Northwind partners and the whole design team"));
    label.show();
    const int lineHeight = int(std::ceil(QFontMetricsF(label.font()).height()));
    // Two or three lines at half its width; one at the reading width it would ask for alone.
    const int narrow = int(QFontMetricsF(label.font()).horizontalAdvance(label.text()) / 2);
    label.resize(narrow, lineHeight);
    EXPECT_GE(label.heightForWidth(narrow), 2 * lineHeight - 1);
    EXPECT_EQ(label.sizeHint().height(), label.heightForWidth(narrow));

    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))) << label.shownText().toStdString();
    label.resize(narrow, label.heightForWidth(narrow));
    EXPECT_EQ(label.shownText(), label.text());
}

// The style's check box is 13 pixels at any font: at a large one it is a speck beside its text.
TEST(TextFitting, ACheckBoxsBoxGrowsWithTheTextBesideIt)
{
    ControlEdgeStyle::useForApplication();
    for (const qreal pointSize : {9.0, 14.0, 18.0}) {
        QCheckBox box(QStringLiteral("Watch this folder"));
        QFont font = box.font();
        font.setPointSizeF(pointSize);
        box.setFont(font);
        QStyleOptionButton option;
        option.initFrom(&box);
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        EXPECT_GE(indicator.height(), std::lround(QFontMetricsF(font).height() * 0.75)) << pointSize;
    }
}

} // namespace
