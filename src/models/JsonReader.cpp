/*
 * Typed reads of one JSON object go through `present`, which looks the key up, strikes it from the
 * unread members and answers none for a missing or null value. The optional reads then check the
 * type, and the required reads call `present` once more in front of them to turn absence into a
 * failure. All of them share `m_error`: once it is set, reads give none or a default, so a default
 * means nothing until `failed()` has been checked. The free functions at the end convert a single
 * number and parse a whole text.
 */
#include "models/JsonReader.h"

#include "models/UuidText.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>

// `m_unread` is filled from `m_object`, not from the parameter, which has been moved from by then.
// This relies on `m_object` being declared before `m_tracking` and `m_unread` in the class.
JsonReader::JsonReader(QJsonObject object, Tracking tracking)
    : m_object(std::move(object))
    , m_tracking(tracking == Tracking::unreadMembers)
    , m_unread(m_tracking ? m_object : QJsonObject())
{
}

void RetainedJson::addTo(QJsonObject &written) const
{
    // What the record wrote itself wins: retained {"a":1,"b":2} added to {"a":5} gives
    // {"a":5,"b":2}.
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!written.contains(member.key()))
            written.insert(member.key(), member.value());
    }
}

Error JsonReader::error() const
{
    // Without a failure this is still a decoding error, with an empty message, so ask `failed()`
    // first.
    return m_error.value_or(Error::decoding(QString()));
}

void JsonReader::fail(const QString &message)
{
    // Later failures are dropped, so the message names the first key that went wrong in reading
    // order.
    if (!m_error)
        m_error = Error::decoding(message);
}

void JsonReader::failType(const QString &key, const char *expected)
{
    // Both places are filled in one `arg` call, so a key that itself contains "%2" is not
    // substituted again.
    fail(QStringLiteral("The value of \"%1\" is not %2.").arg(key, QLatin1String(expected)));
}

std::optional<QJsonValue> JsonReader::present(const QString &key, bool required)
{
    // Struck off before the checks below, so a key counts as read even when its value is null or
    // an earlier read has failed.
    if (m_tracking)
        m_unread.remove(key);
    if (failed())
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    // `value()` gives Undefined for an absent key; null is treated the same way.
    if (value.isUndefined() || value.isNull()) {
        if (required)
            fail(QStringLiteral("The required key \"%1\" is missing.").arg(key));
        return std::nullopt;
    }
    return value;
}

std::optional<QString> JsonReader::optionalString(const QString &key)
{
    const std::optional<QJsonValue> value = present(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        failType(key, "text");
        return std::nullopt;
    }
    return value->toString();
}

QString JsonReader::requiredString(const QString &key)
{
    // Two steps give two messages: this call reports a missing key, and the optional read below
    // reports a wrong type. The second lookup changes nothing in the unread members.
    if (!present(key, true))
        return {};
    return optionalString(key).value_or(QString());
}

std::optional<bool> JsonReader::optionalBool(const QString &key)
{
    const std::optional<QJsonValue> value = present(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isBool()) {
        failType(key, "true or false");
        return std::nullopt;
    }
    return value->toBool();
}

bool JsonReader::requiredBool(const QString &key)
{
    if (!present(key, true))
        return false;
    return optionalBool(key).value_or(false);
}

std::optional<double> JsonReader::optionalDouble(const QString &key)
{
    const std::optional<QJsonValue> value = present(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isDouble()) {
        failType(key, "a number");
        return std::nullopt;
    }
    return value->toDouble();
}

double JsonReader::requiredDouble(const QString &key)
{
    if (!present(key, true))
        return 0;
    return optionalDouble(key).value_or(0);
}

std::optional<qint64> JsonReader::optionalInteger(const QString &key)
{
    const std::optional<QJsonValue> value = present(key, false);
    if (!value)
        return std::nullopt;
    const std::optional<qint64> integer = jsonInteger(*value);
    // A value of 3.5 or "3" fails here, while an absent one has already returned none without a
    // failure.
    if (!integer)
        failType(key, "an integer");
    return integer;
}

qint64 JsonReader::requiredInteger(const QString &key)
{
    if (!present(key, true))
        return 0;
    return optionalInteger(key).value_or(0);
}

std::optional<QDateTime> JsonReader::optionalDate(const QString &key)
{
    // A value that is not a string is reported by `optionalString` as not being text; only a
    // string that does not parse gets the date message below.
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return std::nullopt;
    std::optional<QDateTime> date = fromIso8601(*text);
    if (!date)
        failType(key, "an ISO-8601 date");
    return date;
}

QDateTime JsonReader::requiredDate(const QString &key)
{
    if (!present(key, true))
        return {};
    return optionalDate(key).value_or(QDateTime());
}

std::optional<QUuid> JsonReader::optionalUuid(const QString &key)
{
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return std::nullopt;
    std::optional<QUuid> uuid = uuidFromText(*text);
    if (!uuid)
        failType(key, "a UUID");
    return uuid;
}

QUuid JsonReader::requiredUuid(const QString &key)
{
    if (!present(key, true))
        return {};
    return optionalUuid(key).value_or(QUuid());
}

std::optional<QJsonObject> JsonReader::optionalObject(const QString &key)
{
    const std::optional<QJsonValue> value = present(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        failType(key, "an object");
        return std::nullopt;
    }
    return value->toObject();
}

QJsonObject JsonReader::requiredObject(const QString &key)
{
    if (!present(key, true))
        return {};
    return optionalObject(key).value_or(QJsonObject());
}

std::optional<QJsonArray> JsonReader::optionalArray(const QString &key)
{
    const std::optional<QJsonValue> value = present(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isArray()) {
        failType(key, "a list");
        return std::nullopt;
    }
    return value->toArray();
}

QJsonArray JsonReader::requiredArray(const QString &key)
{
    if (!present(key, true))
        return {};
    return optionalArray(key).value_or(QJsonArray());
}

std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps a number written without a fraction as an exact 64-bit integer when it fits.
    const QVariant variant = value.toVariant();
    // Going through a double would lose digits above 2^53: 9007199254740993 would come out as
    // 9007199254740992.
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    constexpr double bound = 9223372036854775808.0; // 2^63
    // The bounds are uneven because -2^63 is a valid qint64 and 2^63 is not. The largest qint64,
    // 2^63 - 1, has no exact double and rounds up to 2^63, so the upper test must be `>=`. Without
    // these tests the cast below would be undefined for values out of range.
    if (!std::isfinite(number) || number != std::trunc(number) || number < -bound || number >= bound)
        return std::nullopt;
    return static_cast<qint64>(number);
}

Result<QJsonObject> parseJsonObject(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(Error::decoding(parseError.errorString()));
    // A text such as [1] parses without error and is refused only here.
    if (!document.isObject())
        return std::unexpected(Error::decoding(QStringLiteral("The data is not a JSON object.")));
    return document.object();
}
