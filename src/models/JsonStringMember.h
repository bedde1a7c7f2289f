#pragma once

#include "models/JsonSpan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// Finds and decodes one large string member of a JSON object's text without a whole JSON tree, so that a
// document of one very long text (a transcript's body) holds that text once while it is read, not as the file's
// bytes, a tree and a string at the same time.
//
// Both are strict and stop at anything unusual (an escape outside the standard ones, a control character, a byte
// order mark): the caller then reads the text with the full JSON reader, which decides. What both accept, they
// read exactly as that reader does.
namespace JsonStringMember {

// Where the string value of the object's top-level member named `key` lies in the text, its quotes included:
// none when the text is not an object, the key is missing or appears twice, its value is no string, or the
// text does not have the plain form the scan follows (a key written with escapes).
std::optional<JsonSpan> locate(QByteArrayView text, QLatin1StringView key);
// The same for a value of any kind: where the value of the top-level member named `key` lies in the text.
std::optional<JsonSpan> locateValue(QByteArrayView text, QLatin1StringView key);

// The text of a JSON string token (its quotes included): none for a token that is not a well-formed string of
// UTF-8 with the standard escapes, or that holds a byte order mark. An escaped lone surrogate ("\udce9") is taken
// as that code unit, as Qt's JSON reader takes it.
std::optional<QString> decode(QByteArrayView token);

// The text as a JSON string token, its quotes included, escaped exactly as Qt's JSON writer escapes it.
QByteArray encode(QStringView text);

} // namespace JsonStringMember
