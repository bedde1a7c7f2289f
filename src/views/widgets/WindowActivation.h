#pragma once

class QWidget;

// Shows the window, restored when it was minimized, and asks the desktop to put it in front with the focus.
void bringToFront(QWidget *window);
