#pragma once

#include <QFont>
#include <QString>

class QTextLayout;

// Text broken between words or else anywhere (a path has no blanks to break at) and shortened with an ellipsis
// where it would take more lines than it has, in the middle or at its end. Labels and the lists that paint
// their own rows shorten their text alike.
namespace ElidedText {

// Lays the text out in lines of that width, one below the other, as it is drawn.
void layOut(QTextLayout &layout, int width);
int lineCount(const QString &text, const QFont &font, int width);
// The text, shortened as little as needed to fit that many lines of that width. Where it does not fit, its last
// `droppableEndLength` characters (a part that matters less, such as a running time) are left out first.
QString fitted(const QString &text, const QFont &font, int width, Qt::TextElideMode mode = Qt::ElideRight,
               int lines = 1, qsizetype droppableEndLength = 0);

} // namespace ElidedText
