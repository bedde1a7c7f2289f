/*
 * Formats byte counts and timestamps with a QLocale constructed at each call, so a change of the
 * application's default locale shows in the next text.
 */
#include "views/widgets/LocalFormats.h"

#include <QLocale>

namespace LocalFormats {

QString byteCount(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString abbreviatedDateTime(const QDateTime &date)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace LocalFormats
