// Photographs every screen of the table (ScreenRegistry.h) in the light and the dark palette, each from an
// application of its own over a fixture archive made on the spot in a private home folder. Run it on an X
// display (scripts/screenshots starts one): quorvane_screenshots OUTPUT_FOLDER [SCREEN_NAME...]
//
// With --check WxH[,WxH...] it takes every screen at those window sizes instead, in the light palette, a KDE
// user's Breeze Dark and the dark palette, and in the light palette and Breeze Dark with a 14-point desktop
// font, and checks each picture's windows as LayoutCheck.h says; it prints every fault found and fails when
// there is one. A window of its own (the Settings window) is checked
// at the size it opens with.

#include "BreezeDarkPalette.h"
#include "DarkPalette.h"
#include "FixtureArchive.h"
#include "LayoutCheck.h"
#include "ScreenRegistry.h"
#include "ScreenshotStage.h"
#include "app/QuorvaneApp.h"
#include "views/frame/MainWindow.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QPixmap>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// How the desktop dresses the application: its palette, and the size of its font where the user chose one.
struct PaletteChoice {
    QString name;
    QPalette palette;
    std::optional<qreal> pointSize{};
};

// Points the home folder, the XDG folders and the settings at a fresh folder of the run's own.
void useHome(const QString &home)
{
    const QByteArray path = QFile::encodeName(home);
    qputenv("HOME", path);
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    // Settings paths are read once per process; this moves them for every settings object made from now on.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + QStringLiteral("/.config"));
}

// The windows open over the subject: its sheets, dialogs, menus and popups.
QList<QWidget *> windowsOver(const QWidget &subject)
{
    QList<QWidget *> over;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other != &subject && other->isVisible() && other->parentWidget()
            && other->parentWidget()->window() == &subject)
            over.append(other);
    }
    return over;
}

// The window as the user sees it: the sheets, menus and popups it has open drawn over it where they stand. Where a
// window manager frames the windows, they are taken from the screen, each in its frame.
QPixmap picture(QWidget &subject)
{
    if (subject.frameGeometry() != subject.geometry()) {
        QRect area = subject.frameGeometry();
        for (const QWidget *other : windowsOver(subject))
            area |= other->frameGeometry();
        return subject.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    }
    QPixmap shot = subject.grab();
    QPainter painter(&shot);
    for (QWidget *other : windowsOver(subject)) {
        const QRect placed(other->geometry().topLeft() - subject.geometry().topLeft(), other->size());
        painter.drawPixmap(placed.topLeft(), other->grab());
        // The virtual display has no window manager to frame a sheet: an outline stands in for its frame.
        if (other->windowType() != Qt::Popup) {
            painter.setPen(other->palette().color(QPalette::Shadow));
            painter.drawRect(placed.adjusted(-1, -1, 0, 0));
        }
    }
    return shot;
}

// How a run takes its pictures: photographs only, or checked too.
struct Run {
    QString workFolder;
    QString output;
    bool checks = false;
};

// The height of the title bar a window manager puts over a window; the virtual display has none.
constexpr int titleBarHeight = 30;

// Checks the window photographed and the sheets, dialogs and popups it has open, each as it stands.
QStringList faultsOf(QWidget &subject)
{
    const QSize screen = subject.screen()->availableGeometry().size();
    QStringList faults = layoutFaults(subject, screen, titleBarHeight);
    for (QWidget *other : windowsOver(subject))
        faults += layoutFaults(*other, screen, other->windowType() == Qt::Popup ? 0 : titleBarHeight);
    return faults;
}

// One picture of the screen, staged from the start at the window size it is photographed at, so that sheets
// and popups stand where they open at that size.
bool shoot(const Screen &screen, QSize size, const PaletteChoice &palette, const Run &run)
{
    QTemporaryDir home(run.workFolder + QStringLiteral("/home-XXXXXX"));
    useHome(home.path());
    FixtureArchive::build(home.path(), screen.contents, run.workFolder + QStringLiteral("/speech"));
    // Declared before the application, so what it keeps alive outlasts the application.
    ScreenLaunch launch{.home = home.path()};
    if (screen.prepare)
        screen.prepare(launch);

    QuorvaneApp app(launch.environment);
    ScreenshotStage stage(app, launch);
    MainWindow &window = app.mainWindow();
    if (!screen.display)
        window.resize(size);
    app.showMainWindow();
    if (screen.contents != FixtureArchive::Contents::empty)
        stage.waitUntil([&] { return !app.viewModel().recordings().recordingChoices().isEmpty(); },
                        QStringLiteral("the meetings to be listed"));
    stage.settle();
    screen.stage(stage);
    stage.settle();
    QWidget &subject = screen.subject ? screen.subject(stage) : static_cast<QWidget &>(window);
    // A check takes a window of its own as it opens; a photograph shows it at the size asked for, even
    // below its minimum, to show how the layout holds up.
    const bool keepsItsSize = screen.display || (run.checks && screen.subject);
    if (!keepsItsSize) {
        if (!run.checks)
            subject.setMinimumSize(size.boundedTo(subject.minimumSize()));
        subject.resize(size);
        stage.settle();
    } else if (!run.checks && subject.frameGeometry().size() != size.boundedTo(subject.frameGeometry().size())) {
        std::fprintf(stderr, "screenshots: %s runs off its %dx%d display\n", qPrintable(screen.name), size.width(),
                     size.height());
    }

    const QString file = QStringLiteral("%1/%2-%3x%4-%5.png")
                             .arg(run.output, screen.name)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(palette.name);
    bool sound = true;
    if (!keepsItsSize && subject.size() != size) {
        std::fprintf(stderr, "%s: %s is %dx%d, not the size asked for\n", run.checks ? "fault" : "screenshots",
                     qPrintable(file), subject.width(), subject.height());
        sound = !run.checks;
    }
    if (!picture(subject).save(file)) {
        std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    if (run.checks) {
        for (const QString &fault : faultsOf(subject)) {
            std::printf("fault: %s: %s\n", qPrintable(QFileInfo(file).fileName()), qPrintable(fault));
            sound = false;
        }
    }
    std::fflush(stdout);
    return sound;
}

// "800x570,1280x800" as sizes; none when it reads otherwise.
QList<QSize> sizesOf(const QString &text)
{
    QList<QSize> sizes;
    for (const QString &size : text.split(QLatin1Char(','))) {
        const QStringList sides = size.split(QLatin1Char('x'));
        bool wide = false;
        bool high = false;
        if (sides.size() == 2)
            sizes.append(QSize(sides.at(0).toInt(&wide), sides.at(1).toInt(&high)));
        if (!wide || !high)
            return {};
    }
    return sizes;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The style the pictures are drawn in, before the application dresses it as it does every style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QuorvaneApp::describeApplication();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList arguments = QApplication::arguments().mid(1);
    std::optional<QList<QSize>> checkedSizes;
    if (arguments.size() >= 2 && arguments.first() == QStringLiteral("--check")) {
        checkedSizes = sizesOf(arguments.at(1));
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty() || (checkedSizes && checkedSizes->isEmpty())) {
        std::fputs("usage: quorvane_screenshots [--check WxH[,WxH...]] OUTPUT_FOLDER [SCREEN_NAME...]\n", stderr);
        return EXIT_FAILURE;
    }
    const QStringList chosen = arguments.mid(1);
    QTemporaryDir workFolder(QDir::tempPath() + QStringLiteral("/quorvane-screenshots-XXXXXX"));
    const Run run{workFolder.path(), QDir(arguments.first()).absolutePath(), checkedSizes.has_value()};
    QDir().mkpath(run.output);

    QList<PaletteChoice> palettes{{QStringLiteral("light"), QApplication::style()->standardPalette()}};
    if (run.checks)
        palettes.append({QStringLiteral("breeze-dark"), breezeDarkPalette()});
    palettes.append({QStringLiteral("dark"), darkPalette()});
    // A large desktop font, as users who read small text with difficulty set it: every text must still find
    // its room.
    if (run.checks) {
        palettes.append({QStringLiteral("light-14pt"), QApplication::style()->standardPalette(), 14});
        palettes.append({QStringLiteral("breeze-dark-14pt"), breezeDarkPalette(), 14});
    }
    const QFont desktopFont = QApplication::font();
    // A display some screen asks for is there for those screens alone.
    const QSize display = QGuiApplication::primaryScreen()->size();
    const bool isSmallDisplay = std::ranges::any_of(registeredScreens(), [&](const Screen &screen) {
        return screen.display == display;
    });
    bool allWritten = true;
    for (const PaletteChoice &palette : palettes) {
        QApplication::setPalette(palette.palette);
        QFont font = desktopFont;
        if (palette.pointSize)
            font.setPointSizeF(*palette.pointSize);
        QApplication::setFont(font);
        for (const Screen &screen : registeredScreens()) {
            if (!chosen.isEmpty() && !chosen.contains(screen.name))
                continue;
            if (screen.display) {
                if (*screen.display == display)
                    allWritten = shoot(screen, display, palette, run) && allWritten;
                continue;
            }
            if (isSmallDisplay)
                continue;
            for (const QSize &size : checkedSizes.value_or(screen.sizes))
                allWritten = shoot(screen, size, palette, run) && allWritten;
        }
    }
    return allWritten ? EXIT_SUCCESS : EXIT_FAILURE;
}
