#include "services/RecordingSourceStore.h"

#include "models/NaturalSort.h"
#include "platform/ApplicationSettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutex>
#include <QMutexLocker>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <utility>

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

struct RecordingSourceStore::Shared {
    QString fileName;
    QSettings::Format format;
    // Held by a change from its reading of the list to its write, so that a change made meanwhile on another
    // thread is not written over.
    QMutex changing;
    // The value last read or written and its list, sorted; a later read of the same value decodes nothing.
    QMutex lastMutex;
    std::optional<QByteArray> lastValue;
    QList<RecordingSource> lastSources;

    std::optional<QList<RecordingSource>> decodedSorted(const QVariant &stored);
    void remember(const QByteArray &value, const QList<RecordingSource> &sorted);
};

std::optional<QList<RecordingSource>> RecordingSourceStore::Shared::decodedSorted(const QVariant &stored)
{
    const bool isBytes = stored.typeId() == QMetaType::QByteArray;
    if (isBytes) {
        const QByteArray value = stored.toByteArray();
        const QMutexLocker locker(&lastMutex);
        if (lastValue && (value.isSharedWith(*lastValue) || value == *lastValue))
            return lastSources;
    }
    std::optional<QList<RecordingSource>> decoded = decodedSources(stored);
    if (!decoded)
        return std::nullopt;
    naturalSort(*decoded, &RecordingSource::path);
    if (isBytes)
        remember(stored.toByteArray(), *decoded);
    return decoded;
}

void RecordingSourceStore::Shared::remember(const QByteArray &value, const QList<RecordingSource> &sorted)
{
    const QMutexLocker locker(&lastMutex);
    lastValue = value;
    lastSources = sorted;
}

QString RecordingSourceStore::unreadableSourcesKey(int number)
{
    const QString first = QStringLiteral("recordingSourcesV2.unreadable");
    return number == 1 ? first : first + QStringLiteral("-%1").arg(number);
}

bool RecordingSourceStore::holdsTruncatedSources(const QSettings &settings)
{
    const QVariant stored = settings.value(sourcesKey);
    if (!stored.isValid())
        return false;
    QJsonParseError parseError;
    (void)QJsonDocument::fromJson(stored.toByteArray(), &parseError);
    return parseError.error != QJsonParseError::NoError;
}

RecordingSourceStore::RecordingSourceStore(const QSettings &settings)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->fileName = settings.fileName();
    m_shared->format = settings.format();
}

QString RecordingSourceStore::settingsFileName() const
{
    return m_shared->fileName;
}

QList<RecordingSource> RecordingSourceStore::sources() const
{
    QSettings settings(m_shared->fileName, m_shared->format);
    return sources(settings);
}

QList<RecordingSource> RecordingSourceStore::sources(QSettings &settings) const
{
    if (std::optional<QList<RecordingSource>> decoded = m_shared->decodedSorted(settings.value(sourcesKey)))
        return std::move(*decoded);
    QList<RecordingSource> sources = migratedSources(settings.value(legacyFolderPathsKey));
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

VoidResult RecordingSourceStore::add(const QString &folderPath)
{
    const QString path = standardizedFolderPath(folderPath);
    return change([&](QList<RecordingSource> &list) {
        if (std::ranges::any_of(list, [&](const RecordingSource &source) { return source.id == path; }))
            return false;
        list.append(RecordingSource::forFolder(path));
        return true;
    });
}

VoidResult RecordingSourceStore::update(const RecordingSource &source)
{
    return change([&](QList<RecordingSource> &list) {
        const auto stored = std::ranges::find(list, source.id, &RecordingSource::id);
        if (stored == list.end() || *stored == source)
            return false;
        *stored = source;
        return true;
    });
}

RecordingSourceChange RecordingSourceStore::modify(const QString &sourceID,
                                                         const std::function<void(RecordingSource &)> &edit)
{
    std::optional<RecordingSource> changed;
    VoidResult saved = change([&](QList<RecordingSource> &list) {
        const auto stored = std::ranges::find(list, sourceID, &RecordingSource::id);
        if (stored == list.end())
            return false;
        changed = *stored;
        edit(*changed);
        if (*changed == *stored)
            return false;
        *stored = *changed;
        return true;
    });
    return {.source = std::move(changed), .saved = std::move(saved)};
}

VoidResult RecordingSourceStore::setNotificationsEnabled(bool enabled, const QString &sourceID)
{
    return modify(sourceID, [enabled](RecordingSource &source) { source.notificationsEnabled = enabled; }).saved;
}

VoidResult RecordingSourceStore::removeAll()
{
    const QMutexLocker locker(&m_shared->changing);
    QSettings settings(m_shared->fileName, m_shared->format);
    settings.remove(sourcesKey);
    settings.remove(legacyFolderPathsKey);
    return writeSettings(settings);
}

VoidResult RecordingSourceStore::change(const std::function<bool(QList<RecordingSource> &)> &edit)
{
    const QMutexLocker locker(&m_shared->changing);
    QSettings settings(m_shared->fileName, m_shared->format);
    QList<RecordingSource> list = sources(settings);
    if (edit(list))
        save(settings, std::move(list));
    // Written here, on the caller's thread, rather than later by whichever settings object of the file happens to
    // sync next (the file is replaced as a whole, so a crash leaves the old one or the new); and written even when
    // nothing changed here, as the answer is whether the file holds what the process changed in it, and an earlier
    // change may still wait to be written.
    return writeSettings(settings);
}

void RecordingSourceStore::save(QSettings &settings, QList<RecordingSource> sources)
{
    // The list being saved was read in place of a value that could not be decoded, so writing over that
    // value would lose every folder it held. Each such value is kept aside for recovery under a key of its
    // own, and none is ever replaced by a later one.
    const QVariant current = settings.value(sourcesKey);
    if (current.isValid() && !m_shared->decodedSorted(current)) {
        int number = 1;
        while (settings.contains(unreadableSourcesKey(number)))
            ++number;
        settings.setValue(unreadableSourcesKey(number), current);
    }

    QJsonArray array;
    for (const RecordingSource &source : sources)
        array.append(source.toJson());
    const QByteArray value = QJsonDocument(array).toJson(QJsonDocument::Compact);
    settings.setValue(sourcesKey, value);
    settings.remove(legacyFolderPathsKey);
    naturalSort(sources, &RecordingSource::path);
    m_shared->remember(value, sources);
}
