/*
 * Turns a person record into JSON and back, and makes the lower-cased text that the catalog's
 * searches look in; members that reading did not ask for travel along in `unknownMembers` and go
 * out again with the next write.
 */
#include "models/Person.h"

#include "models/JsonReader.h"
#include "models/UuidText.h"

QString Person::searchableText() const
{
    QString text = name;
    if (organization)
        text += QLatin1Char(' ') + *organization;
    return text.toLower();
}

QJsonObject Person::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("createdAt"), toIso8601(createdAt)},
        {QStringLiteral("updatedAt"), toIso8601(updatedAt)},
    };
    if (organization)
        object.insert(QStringLiteral("organization"), *organization);
    if (mergedIntoID)
        object.insert(QStringLiteral("mergedIntoID"), uuidText(*mergedIntoID));
    unknownMembers.addTo(object);
    return object;
}

Result<Person> Person::fromJson(const QJsonObject &object)
{
    JsonReader reader(object, JsonReader::Tracking::unreadMembers);
    Person person{
        .id = reader.requiredUuid(QStringLiteral("id")),
        .name = reader.requiredString(QStringLiteral("name")),
        .organization = reader.optionalString(QStringLiteral("organization")),
        .createdAt = reader.requiredDate(QStringLiteral("createdAt")),
        .updatedAt = reader.requiredDate(QStringLiteral("updatedAt")),
        .mergedIntoID = reader.optionalUuid(QStringLiteral("mergedIntoID")),
    };
    // Has to follow the reads above, since what counts as unread is whatever they did not ask for.
    // A member added to the struct needs its read before this line.
    person.unknownMembers.object = reader.unreadMembers();
    // One check after the reads stands for them together; on failure the partly filled person is
    // dropped.
    if (reader.failed())
        return std::unexpected(reader.error());
    return person;
}
