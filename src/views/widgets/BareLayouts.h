#pragma once

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// Layouts that add no margin of their own around what they hold, only the spacing between its parts: the
// rows and columns inside a card or section, whose margins the card or section already gives.
QHBoxLayout *bareRow(QWidget *owner, int spacing);
QVBoxLayout *bareColumn(QWidget *owner, int spacing);
