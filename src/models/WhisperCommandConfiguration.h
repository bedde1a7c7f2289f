#pragma once

#include "models/Error.h"
#include "models/WhisperModel.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What one run of the whisper tool needs. An empty text means "not set"; the default value (four empty
// texts, no model) stands for a configuration that was never saved.
struct WhisperCommandConfiguration {
    QString executablePath;
    QString modelPath;
    // Empty: the tool's environment is left alone for libraries.
    QString libraryDirectoryPath;
    QString backendDirectoryPath;
    // The model the model file belongs to; none when it was not recorded.
    std::optional<WhisperModel> model;

    // "model" is written only when there is one.
    QJsonObject toJson() const;
    // The four paths are required texts; "model" may be missing or null, but an unknown model fails it all.
    static Result<WhisperCommandConfiguration> fromJson(const QJsonObject &object);

    bool operator==(const WhisperCommandConfiguration &) const = default;
};
