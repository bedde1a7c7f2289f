// The window worked by the keyboard alone: the ring around the control that has the keyboard on the selected
// sidebar segment, on a turn's selection toggle just pressed with Space, and in the repair bar's field that Tab
// reaches after the turns.

#include "ScreenRegistry.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/transcript/SpeakerRepairBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>

namespace {

void press(ScreenshotStage &stage, Qt::Key key)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &stage.window();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QCoreApplication::sendEvent(target, &up);
    stage.settle();
}

// Tab from the window with nothing focused until the control that has the keyboard is the one looked for.
void tabTo(ScreenshotStage &stage, const std::function<bool(QWidget &)> &found, const char *what)
{
    stage.window().activateWindow();
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    for (int step = 0; step < 200; ++step) {
        press(stage, Qt::Key_Tab);
        if (QWidget *focus = QApplication::focusWidget(); focus && found(*focus))
            return;
    }
    qFatal("Tab never reaches %s", what);
}

// The Weekly Sync transcript open, and its first turn selected by Tab and Space.
void selectATurnByKeyboard(ScreenshotStage &stage)
{
    stage.openRecording(QStringLiteral("Weekly Sync"));
    tabTo(stage, [](QWidget &widget) {
        auto *button = qobject_cast<QAbstractButton *>(&widget);
        return button && button->accessibleName() == QStringLiteral("Select transcript block");
    }, "a turn's selection toggle");
    press(stage, Qt::Key_Space);
}

const ScreenRegistration sidebarSegment{{
    .name = QStringLiteral("keyboard-sidebar-segment"),
    .stage = [](ScreenshotStage &stage) {
        tabTo(stage, [](QWidget &widget) {
            auto *button = qobject_cast<QAbstractButton *>(&widget);
            return button && button->text() == QStringLiteral("Recordings") && button->isChecked();
        }, "the selected sidebar segment");
    },
}};

const ScreenRegistration turnSelected{{
    .name = QStringLiteral("keyboard-turn-selected"),
    .stage = selectATurnByKeyboard,
}};

const ScreenRegistration repairBarField{{
    .name = QStringLiteral("keyboard-repair-bar-field"),
    .stage = [](ScreenshotStage &stage) {
        selectATurnByKeyboard(stage);
        tabTo(stage, [&stage](QWidget &widget) {
            const SpeakerRepairBar *bar = stage.window().detailArea()->transcriptWorkspace()->repairBar();
            return bar && bar->isAncestorOf(&widget) && qobject_cast<QLineEdit *>(&widget);
        }, "the repair bar's field");
    },
}};

} // namespace
