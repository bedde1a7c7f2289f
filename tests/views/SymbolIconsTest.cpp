/*
 * Judges icons and text colours by their results: the icon tests mostly paint an icon into a 32 by
 * 32 image and look at its most opaque pixel or its raw bytes, and the text tests read the colour
 * out of a widget's palette. The icon theme, its search paths and the application palette belong
 * to the whole process, so a test that changes one keeps the old value first and puts it back at
 * the end. A test added here has to do the same, or it alters those that run after it.
 */
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The colour of the most opaque pixel: what the icon was drawn in.
QColor inkOf(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    const QImage image = icon.pixmap(QSize(32, 32), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    // The search starts from full transparency, so an icon that draws nothing comes back with
    // alpha 0. The comparison is strict: among equally opaque pixels the first one found, from the
    // top row down, is kept.
    QColor ink(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > ink.alpha())
                ink = pixel;
        }
    }
    return ink;
}

TEST(SymbolIcons, EverySymbolDrawsWithOrWithoutATheme)
{
    const QString savedTheme = QIcon::themeName();
    for (const char *symbol : {"doc.text.magnifyingglass", "exclamationmark.triangle.fill", "waveform", "folder.badge.plus",
                               "person.crop.circle.badge.plus", "square.and.arrow.up", "no.such.symbol"}) {
        for (const QString &theme : {QStringLiteral("Adwaita"), QStringLiteral("no-such-theme")}) {
            QIcon::setThemeName(theme);
            const QIcon icon = SymbolIcons::icon(QString::fromLatin1(symbol));
            // Alpha runs to 255, and some pixel has to pass 200, so an empty or barely visible
            // drawing fails. That holds for the unknown symbol name too.
            EXPECT_GT(inkOf(icon).alpha(), 200) << symbol << " " << theme.toStdString();
        }
    }
    QIcon::setThemeName(savedTheme);
}

// Side by side in the sidebar and the archive's picker, each of these must be told from the others, with the
// desktop's icon theme and with the drawings of our own.
TEST(SymbolIcons, TheSupportingFilesTheTranscriptsTheSearchAndHealthHaveIconsOfTheirOwn)
{
    const QStringList symbols{QStringLiteral("paperclip"), QStringLiteral("doc.text.magnifyingglass"),
                              QStringLiteral("magnifyingglass"), QStringLiteral("heart.text.square")};
    QSet<QString> names;
    for (const QString &symbol : symbols)
        names.insert(SymbolIcons::themeIconName(symbol));
    // A set drops duplicates, so two symbols that shared a theme icon would leave fewer than four
    // names.
    EXPECT_EQ(names.size(), symbols.size());

    const QString savedTheme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QSet<QByteArray> drawings;
    for (const QString &symbol : symbols) {
        const QImage image = SymbolIcons::icon(symbol).pixmap(QSize(32, 32)).toImage();
        // The QByteArray copies the pixels, so the set does not depend on the image, which ends
        // with this pass. Two symbols drawn alike give equal bytes and count once.
        drawings.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    QIcon::setThemeName(savedTheme);
    EXPECT_EQ(drawings.size(), symbols.size());
}

// The theme draws the empty box of a turn's check box at a third of its colour: drawn in one colour, a symbol
// is as strong as its colour, or its edge reads at half the contrast chosen for it.
TEST(SymbolIcons, AFaintThemeDrawingIsDrawnAtItsColoursFullStrength)
{
    const QString savedTheme = QIcon::themeName();
    const QStringList savedPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(savedPaths + QStringList{QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    // Asserted before anything is measured: if the theme lacked this drawing, the strengths below
    // would say nothing about a faint one.
    ASSERT_FALSE(QIcon::fromTheme(QStringLiteral("checkbox-symbolic")).isNull()) << "the theme's own faint drawing";
    EXPECT_GE(inkOf(SymbolIcons::icon(QStringLiteral("square"))).alpha(), 250);
    // Half opacity in, half opacity out: 126 to 130 passes, which leaves room for rounding.
    EXPECT_NEAR(inkOf(SymbolIcons::icon(QStringLiteral("square"), QColor(0, 0, 0, 128))).alpha(), 128, 2)
        << "a colour of its own opacity keeps it";
    QIcon::setThemeName(savedTheme);
    QIcon::setThemeSearchPaths(savedPaths);
}

TEST(SymbolIcons, IconsTakeTheirColourFromThePaletteWhenTheyArePainted)
{
    const QPalette saved = QApplication::palette();
    // Made once, before either palette is set, so the checks on it fail if the colour is fixed
    // when the icon is created.
    const QIcon icon = SymbolIcons::icon(QStringLiteral("folder"));

    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    QApplication::setPalette(dark);
    EXPECT_EQ(inkOf(icon).rgb(), QColor(240, 240, 240).rgb());

    QPalette light = saved;
    light.setColor(QPalette::WindowText, QColor(20, 20, 20));
    QApplication::setPalette(light);
    EXPECT_EQ(inkOf(icon).rgb(), QColor(20, 20, 20).rgb());
    // The palette's text is still 20, 20, 20 here, so red shows that a colour passed in wins over
    // the palette.
    EXPECT_EQ(inkOf(SymbolIcons::icon(QStringLiteral("folder"), Qt::red)).rgb(), QColor(Qt::red).rgb());

    QApplication::setPalette(saved);
}

TEST(Style, SecondaryAndWarningTextFollowAChangeOfPalette)
{
    const QPalette saved = QApplication::palette();
    // The application tells the widgets inside windows of a new palette.
    QWidget window;
    // Both labels belong to the window, which deletes them when it goes out of scope.
    QLabel &secondary = *new QLabel(&window);
    QLabel &warning = *new QLabel(&window);
    Style::apply(&secondary, Style::TextStyle::caption, true);
    Style::makeWarning(&warning);
    const QColor lightSecondary = secondary.palette().color(QPalette::WindowText);
    const QColor lightWarning = warning.palette().color(QPalette::WindowText);
    EXPECT_NE(lightSecondary, saved.color(QPalette::WindowText));
    EXPECT_LT(secondary.font().pointSizeF(), QApplication::font().pointSizeF());

    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    QApplication::setPalette(dark);
    EXPECT_NE(secondary.palette().color(QPalette::WindowText), lightSecondary);
    EXPECT_NE(warning.palette().color(QPalette::WindowText), lightWarning);
    // A changed colour is not enough: against a window of 30, 30, 30 the secondary text has to lie
    // in the lighter half.
    EXPECT_GT(secondary.palette().color(QPalette::WindowText).lightnessF(), 0.5);

    QApplication::setPalette(saved);
}

TEST(Style, ColouringAWidgetKeepsItsChildrenAndFollowsTheLatestColour)
{
    QWidget panel;
    // A QPointer turns null when its object is deleted, so the test can see whether the second
    // colouring removed the child.
    QPointer<QLabel> child = new QLabel(QStringLiteral("words"), &panel);
    Style::makeSecondary(&panel);
    Style::makeWarning(&panel);
    ASSERT_FALSE(child.isNull()) << "only the earlier colour follower gives way";
    EXPECT_EQ(child->palette().color(QPalette::WindowText), Style::warning(QApplication::palette()));
}

} // namespace
