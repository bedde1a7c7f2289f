/*
 * Brings a window forward, clearing only the minimized flag so a maximized one stays maximized.
 */
#include "views/widgets/WindowActivation.h"

#include <QWidget>

void bringToFront(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
