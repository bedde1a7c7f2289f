/*
 * Renders one panel into an off-screen image and reads single pixels to check its fill, its round
 * corners and its outline. The same panel is painted three times: as built, with an outline set,
 * and with its fill replaced. Each expectation reads the latest image, so a setter must be
 * followed by another painting.
 */
#include "views/widgets/RoundedPanel.h"
#include "views/widgets/Style.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage painted(RoundedPanel &panel)
{
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; once cleared, alpha 0 at a corner means the panel drew
    // nothing there.
    image.fill(Qt::transparent);
    panel.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

TEST(RoundedPanel, FillsARoundedShapeInItsFillAndOutlinesItInItsOutline)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(250, 250, 250));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
    RoundedPanel panel(&Style::windowBackground, Style::Radius::panel);
    panel.setPalette(palette);
    panel.setAttribute(Qt::WA_NoSystemBackground);
    panel.resize(120, 60);

    QImage image = painted(panel);
    EXPECT_EQ(image.pixelColor(60, 30).rgb(), QColor(250, 250, 250).rgb()) << "the inside is filled";
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner is left round";
    // Midway along the top edge, clear of the corners: the fill reaches it until an outline covers
    // it.
    EXPECT_EQ(image.pixelColor(60, 0).rgb(), QColor(250, 250, 250).rgb()) << "no outline of its own";

    panel.setOutline(RoundedPanel::Outline::control);
    image = painted(panel);
    EXPECT_EQ(image.pixelColor(60, 0).rgb(), Style::controlEdge(palette).rgb()) << "the edge is outlined";
    EXPECT_EQ(image.pixelColor(60, 30).rgb(), QColor(250, 250, 250).rgb());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);

    panel.setFill(&Style::controlBackground);
    image = painted(panel);
    EXPECT_EQ(image.pixelColor(60, 30).rgb(), Style::controlBackground(palette).rgb());
}

} // namespace
