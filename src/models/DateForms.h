#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Stored files write dates as ISO-8601 text to the whole second in UTC ("2026-03-01T09:30:00Z").
QString toIso8601(const QDateTime &date);
std::optional<QDateTime> fromIso8601(const QString &text);
// The date with its fraction of a second dropped, as the stored form keeps it.
QDateTime toWholeSecond(const QDateTime &date);

// Settings values keep dates as seconds since 2001-01-01 00:00:00 UTC.
double toSecondsSince2001(const QDateTime &date);
std::optional<QDateTime> fromSecondsSince2001(double seconds);

// The earliest date the system uses for "no date known".
QDateTime distantPast();
