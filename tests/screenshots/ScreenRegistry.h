#pragma once

// The table of the window's screens that scripts/screenshots photographs.
//
// How to add a screen: put a file of your own in tests/screenshots/ (it is built into quorvane_screenshots
// by itself) that registers each screen with a ScreenRegistration at namespace scope:
//
//     namespace {
//     const ScreenRegistration archiveSearch{{
//         .name = QStringLiteral("archive-search"),
//         .stage = [](ScreenshotStage &stage) {
//             stage.viewModel().navigation().showArchiveSearch();
//             stage.viewModel().archiveSearch().updateArchiveSearchQuery(QStringLiteral("budget"));
//         },
//     }};
//     }
//
// Each picture starts from an application of its own, built over a fresh fixture archive (FixtureArchive.h says
// what it holds) with its main window shown at the picture's size and the remembered folders listed; the stage
// then drives the window there through the view model (or, where only the user can get there, through its
// widgets), so sheets and popups open where they would at that size, and the runner waits for the background
// work to settle before the picture. A stage may change the archive freely: no other picture sees it. Every
// screen is photographed in the light and the dark palette at each of its sizes, as
// build/screenshots/<name>-<width>x<height>-<light|dark>.png.
//
// A screen whose application must find something at start-up (a queue file, a whisper tool, a model server)
// prepares it in `prepare`, which runs after the fixture archive is made and before the application starts.

#include "ScreenshotStage.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

struct Screen {
    // Lower-case words joined by "-"; the file name starts with it.
    QString name;
    std::function<void(ScreenshotStage &)> stage;
    // The window sizes it is photographed at. Sizes below the window's own minimum are allowed: pictures
    // of a small screen show how the layout holds up.
    QList<QSize> sizes{QSize(1280, 800), QSize(800, 600)};
    // Taken only on a display of this size (scripts/screenshots starts one), with the window at the size it
    // chooses there for itself; the picture is named after the display. Screens without one are taken on a
    // display large enough for all their sizes.
    std::optional<QSize> display{};
    // What the archive holds when the application starts.
    FixtureArchive::Contents contents = FixtureArchive::Contents::meetings;
    std::function<void(ScreenLaunch &)> prepare{};
    // The window photographed, sized and shown by the stage; none means the main window. Sheets, menus and
    // popups that a window has open are drawn over it where they stand.
    std::function<QWidget &(ScreenshotStage &)> subject{};
};

// Adds a screen to the table; the table keeps the order in which the files registered them.
class ScreenRegistration {
public:
    explicit ScreenRegistration(Screen screen);
};

const QList<Screen> &registeredScreens();
