#pragma once

#include <QString>

// Text as a Markdown viewer shows it, character for character, read as GitHub reads Markdown (CommonMark with
// tables, strikethrough and bare web addresses made links). A backslash goes before every character that would
// open markup, and before whatever makes a line a heading, quote, list item, rule or a table's delimiter row.
// A web address ("www.example.org/some_page", "https://example.com/a_b") is written as it is, since the viewer
// links it wherever it stands and would take a backslash in it for part of it; what follows it is written so
// that the link ends where the address does, or, where no writing can end it there, the address shows as text
// and links nowhere.
QString markdownEscaped(const QString &text);
