#include "models/DateForms.h"


#include <cmath>

namespace {

const QDateTime &referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

} // namespace

QDateTime toWholeSecond(const QDateTime &date)
{
    const QDateTime utc = date.toUTC();
    return utc.addMSecs(-(utc.time().msec()));
}

QString toIso8601(const QDateTime &date)
{
    return toWholeSecond(date).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::optional<QDateTime> fromIso8601(const QString &text)
{
    // Qt's reader accepts a date without a time, and fractions of a second; a stored date has a time to the
    // whole second, and text in any other form is not a stored date.
    const qsizetype timeStart = text.indexOf(QLatin1Char('T'));
    if (timeStart < 0 || text.indexOf(QLatin1Char('.'), timeStart) >= 0 || text.indexOf(QLatin1Char(','), timeStart) >= 0)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    // Without a zone designator the text would be read as local time; a stored date always names its zone.
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return parsed.toUTC();
}

double toSecondsSince2001(const QDateTime &date)
{
    return static_cast<double>(referenceDate().msecsTo(date)) / 1000.0;
}

std::optional<QDateTime> fromSecondsSince2001(double seconds)
{
    constexpr double limit = 1.0e14; // far beyond year 9999 either way
    if (!std::isfinite(seconds) || std::fabs(seconds) > limit)
        return std::nullopt;
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

QDateTime distantPast()
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}
