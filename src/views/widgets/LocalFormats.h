#pragma once

#include <QDateTime>
#include <QString>

// Sizes and dates as the user's locale writes them on screen.
namespace LocalFormats {

// Decimal multiples, as a file manager counts them: 1 KB is 1,000 bytes.
QString byteCount(qint64 bytes);
// The short month name, the day and year, and the time to the minute, in local time: "Mar 2, 2026, 10:00 AM".
QString abbreviatedDateTime(const QDateTime &date);

} // namespace LocalFormats
