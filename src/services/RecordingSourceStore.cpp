#include "services/RecordingSourceStore.h"

#include "models/NaturalSort.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <algorithm>
#include <optional>

const QString RecordingSourceStore::sourcesKey = QStringLiteral("recordingSourcesV2");
const QString RecordingSourceStore::legacyFolderPathsKey = QStringLiteral("recordingSourceFolderPaths");

namespace {

QString standardizedFolderPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The stored list as written, or none when the value is missing or cannot be decoded as a whole.
std::optional<QList<RecordingSource>> decodedSources(const QVariant &stored)
{
    if (!stored.isValid())
        return std::nullopt;
    // Written as bytes; text is read too, as what a hand-edited settings file holds.
    const int type = stored.typeId();
    if (type != QMetaType::QString && type != QMetaType::QByteArray)
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<RecordingSource> sources;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            return std::nullopt;
        Result<RecordingSource> source = RecordingSource::fromJson(element.toObject());
        if (!source)
            return std::nullopt;
        sources.append(std::move(*source));
    }
    return sources;
}

// The older form is a list of texts. A settings file written as INI gives a one-element list back as a
// single text, so a text is read as a list of one.
QList<RecordingSource> migratedSources(const QVariant &stored)
{
    QStringList paths;
    if (stored.typeId() == QMetaType::QStringList)
        paths = stored.toStringList();
    else if (stored.typeId() == QMetaType::QString)
        paths = {stored.toString()};
    QList<RecordingSource> sources;
    for (const QString &path : paths)
        sources.append(RecordingSource::forFolder(standardizedFolderPath(path)));
    return sources;
}

} // namespace

QString RecordingSourceStore::unreadableSourcesKey(int number)
{
    const QString first = QStringLiteral("recordingSourcesV2.unreadable");
    return number == 1 ? first : first + QStringLiteral("-%1").arg(number);
}

RecordingSourceStore::RecordingSourceStore(QSettings &settings)
    : m_settings(settings)
{
}

QList<RecordingSource> RecordingSourceStore::sources() const
{
    std::optional<QList<RecordingSource>> decoded = decodedSources(m_settings.value(sourcesKey));
    QList<RecordingSource> sources =
        decoded ? std::move(*decoded) : migratedSources(m_settings.value(legacyFolderPathsKey));
    naturalSort(sources, &RecordingSource::path);
    return sources;
}

QStringList RecordingSourceStore::folderURLs() const
{
    QStringList paths;
    for (const RecordingSource &source : sources())
        paths.append(source.path);
    return paths;
}

void RecordingSourceStore::add(const QString &folderPath)
{
    QList<RecordingSource> list = sources();
    const QString path = standardizedFolderPath(folderPath);
    if (std::ranges::any_of(list, [&](const RecordingSource &source) { return source.id == path; }))
        return;
    list.append(RecordingSource::forFolder(path));
    save(list);
}

void RecordingSourceStore::update(const RecordingSource &source)
{
    QList<RecordingSource> list = sources();
    const auto stored = std::ranges::find(list, source.id, &RecordingSource::id);
    if (stored == list.end())
        return;
    *stored = source;
    save(list);
}

void RecordingSourceStore::setNotificationsEnabled(bool enabled, const QString &sourceID)
{
    QList<RecordingSource> list = sources();
    const auto stored = std::ranges::find(list, sourceID, &RecordingSource::id);
    if (stored == list.end())
        return;
    stored->notificationsEnabled = enabled;
    save(list);
}

void RecordingSourceStore::removeAll()
{
    m_settings.remove(sourcesKey);
    m_settings.remove(legacyFolderPathsKey);
}

void RecordingSourceStore::save(const QList<RecordingSource> &sources)
{
    // The list being saved was read in place of a value that could not be decoded, so writing over that
    // value would lose every folder it held. Each such value is kept aside for recovery under a key of its
    // own, and none is ever replaced by a later one.
    const QVariant current = m_settings.value(sourcesKey);
    if (current.isValid() && !decodedSources(current)) {
        int number = 1;
        while (m_settings.contains(unreadableSourcesKey(number)))
            ++number;
        m_settings.setValue(unreadableSourcesKey(number), current);
    }

    QJsonArray array;
    for (const RecordingSource &source : sources)
        array.append(source.toJson());
    m_settings.setValue(sourcesKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
    m_settings.remove(legacyFolderPathsKey);
}
