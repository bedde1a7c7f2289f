#pragma once

#include "models/Error.h"
#include "models/RecordingSource.h"
#include "services/RecordingSourceChange.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The remembered recording folders, kept in the caller's settings file as one compact JSON value under
// "recordingSourcesV2". Folders remembered by older versions under "recordingSourceFolderPaths" are read
// when the current value is missing or unreadable, and that older key goes at the next save.
//
// A watched folder's record holds every recording it knows, so the value grows to megabytes with a large
// archive. Every operation reads the settings file afresh, but a value it read or wrote before is not decoded
// again: copies of a store share the last list. Any thread may use a store and its copies; each operation opens
// the settings file on its own thread, and changes are made one at a time, so two changes from two threads never
// lose one of them. A change that leaves the list as it was adds nothing of its own to write.
//
// Each change writes the settings file and says whether the file holds everything the process changed in it,
// this change and any earlier one that could not be written. A change that could not be written stays in effect
// for the process, as QSettings keeps it (see `writeSettings`), and reaches the file with the next write that
// succeeds.
class RecordingSourceStore {
public:
    // Reads and writes the file `settings` keeps, not `settings` itself, which belongs to its own thread.
    explicit RecordingSourceStore(const QSettings &settings);

    QString settingsFileName() const;

    // Sorted by path in the order a file browser shows; stable, so equal paths keep their stored order.
    QList<RecordingSource> sources() const;
    // The paths of `sources()`, in the same order.
    QStringList folderURLs() const;

    // Remembers the folder unless a source of the same standardized path exists.
    VoidResult add(const QString &folderPath);
    // Replaces the stored source of the same `id`; does nothing when there is none.
    VoidResult update(const RecordingSource &source);
    // Changes the stored source of the id as it is stored at that moment, so that what others changed in it
    // meanwhile stays.
    RecordingSourceChange modify(const QString &sourceID, const std::function<void(RecordingSource &)> &change);
    VoidResult setNotificationsEnabled(bool enabled, const QString &sourceID);
    // Forgets every remembered folder, the older list included. A list kept aside as unreadable stays.
    VoidResult removeAll();

    // Whether the settings hold a list of folders that is not whole JSON. Every list this store writes is, so
    // such a list lost its end: the file was cut, and perhaps written whole again by a writer that read the cut.
    // Only the JSON's form is read, not the folders, so asking costs little however many recordings they know.
    static bool holdsTruncatedSources(const QSettings &settings);

    static const QString sourcesKey;
    static const QString legacyFolderPathsKey;
    // Where an unreadable "recordingSourcesV2" value is kept before a save writes over it: the first one under
    // "recordingSourcesV2.unreadable", each later one under that key followed by "-" and its number from 2.
    static QString unreadableSourcesKey(int number);

private:
    struct Shared;

    QList<RecordingSource> sources(QSettings &settings) const;
    // Reads the list, puts it back when `edit` changed it and writes the settings file, all while no other change
    // runs.
    VoidResult change(const std::function<bool(QList<RecordingSource> &)> &edit);
    void save(QSettings &settings, QList<RecordingSource> sources);

    std::shared_ptr<Shared> m_shared;
};
