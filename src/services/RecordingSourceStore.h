#pragma once

#include "models/RecordingSource.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

// The remembered recording folders, kept in the caller's settings as one compact JSON value under
// "recordingSourcesV2". Folders remembered by older versions under "recordingSourceFolderPaths" are read
// when the current value is missing or unreadable, and that older key goes at the next save.
//
// Nothing is cached: every operation reads the settings afresh. There is no lock; its one writer calls it
// from one thread, one operation at a time. No operation reports a failure.
class RecordingSourceStore {
public:
    explicit RecordingSourceStore(QSettings &settings);

    // Sorted by path in the order a file browser shows; stable, so equal paths keep their stored order.
    QList<RecordingSource> sources() const;
    // The paths of `sources()`, in the same order.
    QStringList folderURLs() const;

    // Remembers the folder unless a source of the same standardized path exists.
    void add(const QString &folderPath);
    // Replaces the stored source of the same `id`; does nothing when there is none.
    void update(const RecordingSource &source);
    void setNotificationsEnabled(bool enabled, const QString &sourceID);
    // Forgets every remembered folder, the older list included. A list kept aside as unreadable stays.
    void removeAll();

    static const QString sourcesKey;
    static const QString legacyFolderPathsKey;
    // Where an unreadable "recordingSourcesV2" value is kept before a save writes over it: the first one under
    // "recordingSourcesV2.unreadable", each later one under that key followed by "-" and its number from 2.
    static QString unreadableSourcesKey(int number);

private:
    void save(const QList<RecordingSource> &sources);

    QSettings &m_settings;
};
