#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// Stored files write a UUID as its standard 36-character text with upper-case digits
// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
QString uuidText(const QUuid &uuid);

// Reads the 36-character form in either letter case; braces, other lengths and non-hex digits are refused.
std::optional<QUuid> uuidFromText(const QString &text);
