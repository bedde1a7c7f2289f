#pragma once

#include <QString>

// Decodes HTML character references, named ("&eacute;", every name HTML knows) and numeric ("&#8217;",
// "&#x263A;", and "&#146;" as HTML reads it, a right quotation mark), in one pass, so "&amp;lt;" gives "&lt;". Only a reference closed by ";" counts. A reference
// to a line break or another control character gives a blank, so that decoding never splits a line or hides
// a character; one to no character at all (zero, a surrogate, beyond U+10FFFF) or an unknown name stays as
// written. Every reader of marked-up text (captions, HTML) decodes through this.
QString decodedCharacterReferences(const QString &text);
