#pragma once

#include <QString>

// The folder of files the application carries with it (the included sample recording, the whisper tool):
// "share/quorvane" beside the installed program's "bin" folder, else the folder "resources" next to the
// program, where a build tree keeps its copy. Needs the application object; creates nothing.
QString applicationResourcesFolder();
