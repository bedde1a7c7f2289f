#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The pieces the sidebars share: their frame, section labels, headlines, hints and full-width buttons.
namespace SidebarParts {

// The sidebar's own column: parts 18 apart, 16 from every edge.
QVBoxLayout *frameLayout(QWidget *sidebar);
// A stack of texts, 6 apart, added to the frame.
QVBoxLayout *textStack(QVBoxLayout *frame);
// "Recordings", "Transcripts": small, semibold and subdued.
QLabel *sectionLabel(const QString &text, QWidget *parent);
QLabel *headline(QWidget *parent);
QLabel *hint(QWidget *parent);
QPushButton *button(const QString &text, const QString &symbolName, QWidget *parent);
// Pushes what follows to the bottom and adds the button that imports a recording folder there.
QPushButton *addImportAnotherFolder(QVBoxLayout *frame, QWidget *sidebar);

} // namespace SidebarParts
