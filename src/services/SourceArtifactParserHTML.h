#pragma once

#include <QString>

// An HTML page reduced to the text a reader sees: one line per paragraph, heading, list item, table row or
// line break, table cells kept apart by a blank, the text of title, style and script elements and of comments
// left out, character references decoded. Linear in the page's length, whatever its markup.
QString plainTextFromHTML(const QString &html);
