#pragma once

#include <QString>

// The folder of the application's own read-only resources (the whisper tool it ships, the sample
// recording): "../share/quorvane" beside the folder of the running executable when it exists, as an
// installation lays it out, else "resources" in the executable's own folder. Creates nothing.
QString applicationResourceFolder();
