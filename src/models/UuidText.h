#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// Stored identifiers are written as 36 characters: upper-case hexadecimal digits in groups of 8, 4, 4, 4 and
// 12 joined by hyphens.
QString uuidText(const QUuid &uuid);

// Reads that form in either letter case; braces, URNs and the 32-digit form are refused.
std::optional<QUuid> uuidFromText(const QString &text);
