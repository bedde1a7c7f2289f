#pragma once

#include <QString>

class QDialog;
class QVBoxLayout;

// The frame every person sheet shares: window-modal, of a fixed width, headed by its title and a secondary
// explanation. The caller adds its form and buttons below them.
QVBoxLayout *makeSheetColumn(QDialog &sheet, const QString &title, const QString &explanation, int width);
