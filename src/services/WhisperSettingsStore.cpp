#include "services/WhisperSettingsStore.h"

#include "models/JsonReader.h"

#include <QJsonDocument>
#include <QSettings>

namespace {

const QString configurationKey = QStringLiteral("whisperCommandConfiguration");

} // namespace

WhisperSettingsStore::WhisperSettingsStore(QSettings &settings)
    : m_settings(settings)
{
}

WhisperCommandConfiguration WhisperSettingsStore::load() const
{
    const QVariant stored = m_settings.value(configurationKey);
    // The value is kept as bytes; anything else (a text written by hand, say) counts as nothing stored.
    if (stored.typeId() != QMetaType::QByteArray)
        return {};
    const Result<QJsonObject> object = parseJsonObject(stored.toByteArray());
    if (!object)
        return {};
    return WhisperCommandConfiguration::fromJson(*object).value_or(WhisperCommandConfiguration{});
}

void WhisperSettingsStore::save(const WhisperCommandConfiguration &configuration)
{
    m_settings.setValue(configurationKey, QJsonDocument(configuration.toJson()).toJson(QJsonDocument::Compact));
}
