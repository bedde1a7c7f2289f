// Photographs every screen of the table (ScreenRegistry.h) in the light and the dark palette, each from an
// application of its own over a fixture archive made on the spot in a private home folder. Run it on an X
// display (scripts/screenshots starts one): quorvane_screenshots OUTPUT_FOLDER [SCREEN_NAME...]

#include "DarkPalette.h"
#include "FixtureArchive.h"
#include "RecordingsReading.h"
#include "ScreenRegistry.h"
#include "ScreenshotStage.h"
#include "app/QuorvaneApp.h"
#include "views/frame/MainWindow.h"
#include "workspace/RecordingWorkspaceViewModel.h"

#include <QApplication>
#include <QDir>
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

namespace {

struct PaletteChoice {
    QString name;
    QPalette palette;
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

// The window as the user sees it: the sheets, menus and popups it has open drawn over it where they stand.
QPixmap picture(QWidget &subject)
{
    QPixmap shot = subject.grab();
    QPainter painter(&shot);
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other == &subject || !other->isVisible() || !other->parentWidget()
            || other->parentWidget()->window() != &subject)
            continue;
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

// One picture of the screen, staged from the start at the window size it is photographed at, so that sheets
// and popups stand where they open at that size.
bool shoot(const Screen &screen, QSize size, const PaletteChoice &palette, const QString &workFolder,
           const QString &output)
{
    QTemporaryDir home(workFolder + QStringLiteral("/home-XXXXXX"));
    useHome(home.path());
    FixtureArchive::build(home.path(), screen.contents, workFolder + QStringLiteral("/speech"));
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
        stage.waitUntil([&] { return !recordingChoices(app.viewModel()).isEmpty(); },
                        QStringLiteral("the meetings to be listed"));
    stage.settle();
    screen.stage(stage);
    stage.settle();
    QWidget &subject = screen.subject ? screen.subject(stage) : static_cast<QWidget &>(window);
    if (!screen.display) {
        subject.setMinimumSize(size.boundedTo(subject.minimumSize()));
        subject.resize(size);
        stage.settle();
    } else if (subject.frameGeometry().size() != size.boundedTo(subject.frameGeometry().size())) {
        std::fprintf(stderr, "screenshots: %s runs off its %dx%d display\n", qPrintable(screen.name), size.width(),
                     size.height());
    }

    const QString file = QStringLiteral("%1/%2-%3x%4-%5.png")
                             .arg(output, screen.name)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(palette.name);
    if (!screen.display && subject.size() != size)
        std::fprintf(stderr, "screenshots: %s is %dx%d, not the size asked for\n", qPrintable(file), subject.width(),
                     subject.height());
    if (!picture(subject).save(file)) {
        std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QuorvaneApp::describeApplication();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs("usage: quorvane_screenshots OUTPUT_FOLDER [SCREEN_NAME...]\n", stderr);
        return EXIT_FAILURE;
    }
    const QString output = QDir(arguments.first()).absolutePath();
    const QStringList chosen = arguments.mid(1);
    QDir().mkpath(output);
    QTemporaryDir workFolder(QDir::tempPath() + QStringLiteral("/quorvane-screenshots-XXXXXX"));

    const QList<PaletteChoice> palettes{{QStringLiteral("light"), QApplication::style()->standardPalette()},
                                        {QStringLiteral("dark"), darkPalette()}};
    // A display some screen asks for is there for those screens alone.
    const QSize display = QGuiApplication::primaryScreen()->size();
    const bool isSmallDisplay = std::ranges::any_of(registeredScreens(), [&](const Screen &screen) {
        return screen.display == display;
    });
    bool allWritten = true;
    for (const PaletteChoice &palette : palettes) {
        QApplication::setPalette(palette.palette);
        for (const Screen &screen : registeredScreens()) {
            if (!chosen.isEmpty() && !chosen.contains(screen.name))
                continue;
            if (screen.display) {
                if (*screen.display == display)
                    allWritten = shoot(screen, display, palette, workFolder.path(), output) && allWritten;
                continue;
            }
            if (isSmallDisplay)
                continue;
            for (const QSize &size : screen.sizes)
                allWritten = shoot(screen, size, palette, workFolder.path(), output) && allWritten;
        }
    }
    return allWritten ? EXIT_SUCCESS : EXIT_FAILURE;
}
