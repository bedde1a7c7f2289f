#pragma once

#include <QTemporaryDir>

// What every test program sets up before Qt starts: a home folder of its own, headless Qt, and
// QStandardPaths' test mode, so nothing a test does can reach the user's settings, data or caches.
// Returns the home folder, which lives as long as the program; invalid when it could not be made.
QTemporaryDir &prepareTestEnvironment();

// The organization and application names the application uses; call once the application object exists.
void nameTestApplication();
