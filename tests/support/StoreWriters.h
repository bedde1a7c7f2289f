#pragma once

#include <QString>

// The writers that race on one store of an archive folder in the concurrency tests, each as one thread or one
// process runs it: every call builds its stores anew, as another part of the application or another instance
// would. Each answers how many of its changes failed or were found lost (0 when every one landed).

// Creates the people "TAG 1" to "TAG COUNT".
int createPeople(const QString &folder, int count, const QString &tag);

// Stores a status for the recordings "/race/TAG/1" to "/race/TAG/COUNT".
int storeRecordingStatuses(const QString &folder, int count, const QString &tag);

// Saves the queue COUNT times, one item more each time, beside one item in progress, and reads the file back
// after every save: one of its own items missing then was lost to another writer.
int saveGrowingQueue(const QString &folder, int count);

// Loads the queue again and again until it holds the COUNT + 1 items of the saver's last save; a load that
// finds an item in progress puts it back and rewrites the file. Gives up after a minute.
int loadQueue(const QString &folder, int count);
