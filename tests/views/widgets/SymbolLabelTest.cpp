/*
 * Checks how a label made of a symbol and a text keeps the two alike in height, colour and
 * visibility, and how a long text is shortened. The text's colour is read from its palette, but
 * the symbol is a pixmap, so its colour has to be found among its pixels. One test changes the
 * application's palette, which all widgets share, and puts the saved one back at its end.
 */
#include "EventLoopWaiting.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolLabel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Looks among direct children only, so a label nested deeper is not taken for the symbol.
QLabel *symbolPart(const SymbolLabel &label)
{
    return label.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

// The colour of the most opaque pixel of the symbol: what it was drawn in.
QColor symbolInk(const SymbolLabel &label)
{
    const QImage image = symbolPart(label)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Smoothed edges are partly transparent, so the strongest pixel gives the truest
            // colour. Of equally opaque pixels the first is kept, and a blank pixmap yields alpha
            // 0.
            if (image.pixelColor(x, y).alpha() > ink.alpha())
                ink = image.pixelColor(x, y);
        }
    }
    return ink;
}

TEST(SymbolLabel, TheSymbolKeepsToTheTextsHeightWhenTheFontChanges)
{
    SymbolLabel label(QStringLiteral("clock"), QStringLiteral("Checked 10:42"), Style::TextStyle::caption,
                      SymbolLabel::Tone::plain);
    label.show();
    for (const qreal pointSize : {8.0, 14.0, 22.0}) {
        QFont font = label.font();
        font.setPointSizeF(pointSize);
        label.setFont(font);
        EXPECT_EQ(symbolPart(label)->height(), QFontMetrics(font).height()) << pointSize;
        EXPECT_EQ(label.textPart()->font(), font) << "the text follows the widget's font";
    }
}

TEST(SymbolLabel, TheToneColoursSymbolAndTextAndAPlainToneFollowsNoOtherColourAfterwards)
{
    const QPalette saved = QApplication::palette();
    SymbolLabel label(QStringLiteral("exclamationmark.triangle"), QStringLiteral("The folder is gone."),
                      Style::TextStyle::caption, SymbolLabel::Tone::warning);
    label.show();
    const QColor warning = Style::warning(QApplication::palette());
    EXPECT_EQ(label.textPart()->palette().color(QPalette::WindowText), warning);
    EXPECT_EQ(symbolInk(label).rgb(), warning.rgb());

    // Made plain before the palette changes, so a warning colour left behind on the text or in the
    // pixmap would show against the new text colour.
    label.setTone(SymbolLabel::Tone::plain);
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    QApplication::setPalette(dark);
    // The application hands its new palette to its widgets through the event loop.
    EXPECT_TRUE(waitUntil([&] { return label.palette().color(QPalette::Window) == QColor(30, 30, 30); }));
    EXPECT_EQ(label.textPart()->palette().color(QPalette::WindowText), QColor(240, 240, 240))
        << "a label made plain again takes the palette's text colour, not the warning of before";
    EXPECT_EQ(symbolInk(label).rgb(), QColor(240, 240, 240).rgb());
    QApplication::setPalette(saved);
}

TEST(SymbolLabel, WithoutASymbolOnlyTheTextShows)
{
    SymbolLabel label(Style::TextStyle::body);
    label.setText(QStringLiteral("Inbox"));
    label.show();
    // A child counts as visible only while its parent is shown, so without the show() above this
    // would hold even for a label with a symbol.
    EXPECT_FALSE(symbolPart(label)->isVisible());
    label.setSymbol(QStringLiteral("folder"));
    EXPECT_TRUE(symbolPart(label)->isVisible());
}

TEST(SymbolLabel, AnElidedLabelKeepsToOneLine)
{
    const QString path = QStringLiteral("/meetings/2026/Weekly Sync with the whole product team/Audio Record/call.m4a");
    SymbolLabel elided(QStringLiteral("folder"), path, Style::TextStyle::caption, SymbolLabel::Tone::secondary);
    elided.setElided(Qt::ElideMiddle);
    // The height is asked for after eliding is set, since it depends on whether the text may wrap.
    elided.resize(200, elided.heightForWidth(200));
    elided.show();
    const QString shown = elided.textPart()->shownText();
    // Eliding in the middle keeps both ends of the path, with the ellipsis character (0x2026)
    // between them.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/meet")) && shown.endsWith(QStringLiteral("m4a"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // Leaves room for margins but not for a second line: with a font 15 pixels high, the label
    // must stay under 30.
    EXPECT_LT(elided.height(), 2 * QFontMetrics(elided.font()).height()) << "one line";
    EXPECT_EQ(elided.textPart()->toolTip(), path);
}

} // namespace
