#pragma once

#include <QString>

// The per-user folder that holds everything Quorvane stores ("Quorvane" in the XDG data home). Tests turn on
// QStandardPaths' test mode, which moves it below their own home folder. Creates nothing.
QString applicationSupportFolder();
