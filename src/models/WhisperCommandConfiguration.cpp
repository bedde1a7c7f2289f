/*
 * Converts the configuration to a JSON object and back under the same keys, so what `toJson`
 * writes `fromJson` can read.
 */
#include "models/WhisperCommandConfiguration.h"

#include "models/JsonReader.h"

QJsonObject WhisperCommandConfiguration::toJson() const
{
    // Unset paths are still written, as empty texts, because `fromJson` requires their keys.
    QJsonObject object{
        {QStringLiteral("executablePath"), executablePath},
        {QStringLiteral("modelPath"), modelPath},
        {QStringLiteral("libraryDirectoryPath"), libraryDirectoryPath},
        {QStringLiteral("backendDirectoryPath"), backendDirectoryPath},
    };
    if (model)
        object.insert(QStringLiteral("model"), toStoredName(*model));
    return object;
}

Result<WhisperCommandConfiguration> WhisperCommandConfiguration::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    WhisperCommandConfiguration configuration{
        .executablePath = reader.requiredString(QStringLiteral("executablePath")),
        .modelPath = reader.requiredString(QStringLiteral("modelPath")),
        .libraryDirectoryPath = reader.requiredString(QStringLiteral("libraryDirectoryPath")),
        .backendDirectoryPath = reader.requiredString(QStringLiteral("backendDirectoryPath")),
        .model = reader.optionalEnum<WhisperModel>(QStringLiteral("model")),
    };
    // One check after all the reads covers every field; until it passes, the configuration may
    // lack values the reader could not find.
    if (reader.failed())
        return std::unexpected(reader.error());
    return configuration;
}
