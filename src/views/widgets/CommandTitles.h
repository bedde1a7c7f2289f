#pragma once

#include <QString>

// The one title of the command that imports a recording folder, wherever the window offers it: the File menu,
// the sidebars and the first screen. One action goes by one name.
inline QString importRecordingFolderTitle()
{
    return QStringLiteral("Import Recording Folder…");
}
