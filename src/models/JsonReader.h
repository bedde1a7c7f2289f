#pragma once

#include "models/DateForms.h"
#include "models/Error.h"
#include "models/StoredName.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The one strict reader of stored JSON records. Required keys must be present and not null; optional keys
// read null as missing; every value must have the expected JSON type (an integer must be integral and in
// range); enumerations match their stored names exactly; unknown keys are ignored, or, for a record that writes
// them back, collected.
//
// The first failure is remembered and every later read returns a default value, so a decoder reads all its
// fields in a row and checks `failed()` once at the end.
class JsonReader {
public:
    // Which members the reader remembers having read; a record that must not lose what a newer version stored
    // in it asks for `unreadMembers()` at the end.
    enum class Tracking { none, unreadMembers };

    explicit JsonReader(QJsonObject object, Tracking tracking = Tracking::none);

    // The members that no read asked for (null ones included). Empty without `Tracking::unreadMembers`.
    QJsonObject unreadMembers() const { return m_unread; }

    QString requiredString(const QString &key);
    std::optional<QString> optionalString(const QString &key);
    bool requiredBool(const QString &key);
    std::optional<bool> optionalBool(const QString &key);
    double requiredDouble(const QString &key);
    std::optional<double> optionalDouble(const QString &key);
    qint64 requiredInteger(const QString &key);
    std::optional<qint64> optionalInteger(const QString &key);
    // Dates in the ISO-8601 text form of the stored files.
    QDateTime requiredDate(const QString &key);
    std::optional<QDateTime> optionalDate(const QString &key);
    // UUIDs in their standard 36-character text form.
    QUuid requiredUuid(const QString &key);
    std::optional<QUuid> optionalUuid(const QString &key);
    QJsonObject requiredObject(const QString &key);
    std::optional<QJsonObject> optionalObject(const QString &key);
    QJsonArray requiredArray(const QString &key);
    std::optional<QJsonArray> optionalArray(const QString &key);

    template <typename E>
    E requiredEnum(const QString &key)
    {
        return enumFrom<E>(key, requiredString(key)).value_or(E{});
    }

    template <typename E>
    std::optional<E> optionalEnum(const QString &key)
    {
        const std::optional<QString> text = optionalString(key);
        return text ? enumFrom<E>(key, *text) : std::nullopt;
    }

    // A list whose every element is an object that `decode` turns into a record; one bad element fails all.
    template <typename T>
    QList<T> requiredList(const QString &key, const std::function<Result<T>(const QJsonObject &)> &decode)
    {
        return listFrom<T>(key, requiredArray(key), decode);
    }

    template <typename T>
    std::optional<QList<T>> optionalList(const QString &key,
                                         const std::function<Result<T>(const QJsonObject &)> &decode)
    {
        const std::optional<QJsonArray> array = optionalArray(key);
        if (!array)
            return std::nullopt;
        return listFrom<T>(key, *array, decode);
    }

    // A nested record; its failure becomes this reader's failure.
    template <typename T>
    T requiredRecord(const QString &key, const std::function<Result<T>(const QJsonObject &)> &decode)
    {
        return recordFrom<T>(requiredObject(key), decode).value_or(T{});
    }

    template <typename T>
    std::optional<T> optionalRecord(const QString &key, const std::function<Result<T>(const QJsonObject &)> &decode)
    {
        const std::optional<QJsonObject> object = optionalObject(key);
        return object ? recordFrom<T>(*object, decode) : std::nullopt;
    }

    bool failed() const { return m_error.has_value(); }
    Error error() const;

    // Records a failure found by the decoder itself (a value out of its allowed range, say).
    void fail(const QString &message);

private:
    std::optional<QJsonValue> present(const QString &key, bool required);
    void failType(const QString &key, const char *expected);

    template <typename E>
    std::optional<E> enumFrom(const QString &key, const QString &text)
    {
        if (failed())
            return std::nullopt;
        std::optional<E> value = fromStoredName<E>(text);
        if (!value)
            fail(QStringLiteral("The value \"%1\" of \"%2\" is not a known case.").arg(text, key));
        return value;
    }

    template <typename T>
    std::optional<T> recordFrom(const QJsonObject &object, const std::function<Result<T>(const QJsonObject &)> &decode)
    {
        if (failed())
            return std::nullopt;
        Result<T> record = decode(object);
        if (!record) {
            m_error = record.error();
            return std::nullopt;
        }
        return std::move(*record);
    }

    template <typename T>
    QList<T> listFrom(const QString &key, const QJsonArray &array,
                      const std::function<Result<T>(const QJsonObject &)> &decode)
    {
        QList<T> list;
        if (failed())
            return list;
        list.reserve(array.size());
        for (const QJsonValue &element : array) {
            if (!element.isObject()) {
                failType(key, "a list of objects");
                return {};
            }
            std::optional<T> record = recordFrom<T>(element.toObject(), decode);
            if (!record)
                return {};
            list.append(std::move(*record));
        }
        return list;
    }

    QJsonObject m_object;
    std::optional<Error> m_error;
    bool m_tracking = false;
    QJsonObject m_unread;
};

// Stored JSON that a record carries only to write it back: what a newer version stored in the record that this
// version does not read. It is not part of the record's value, so two records that differ only here are equal.
struct RetainedJson {
    QJsonObject object;

    // Every retained member that `written` lacks is added to it.
    void addTo(QJsonObject &written) const;

    bool operator==(const RetainedJson &) const { return true; }
};

// The JSON forms of a list of records, in list order.
template <typename T>
QJsonArray jsonArrayOf(const QList<T> &records)
{
    QJsonArray array;
    for (const T &record : records)
        array.append(record.toJson());
    return array;
}

// The integral value of a JSON number, or none when it is not a number, not integral or out of range.
std::optional<qint64> jsonInteger(const QJsonValue &value);

// The top-level object of a JSON text, or a decoding error.
Result<QJsonObject> parseJsonObject(const QByteArray &bytes);
