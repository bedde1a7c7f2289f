#pragma once

#include <QString>

#include <optional>

// The file the application's settings (QSettings of organization and application "Quorvane") live in:
// "Quorvane/Quorvane.conf" in the XDG configuration home ($XDG_CONFIG_HOME, else ~/.config).
QString applicationSettingsPath();

// Readies the settings file before anything reads it. A file that cannot be read as settings, or that is larger
// than any settings Quorvane writes, is moved aside byte for byte under a name of its own, so that the
// application starts at once with fresh settings and the old ones stay for recovery; the text that tells the
// user so is returned. The file, made empty when missing, is closed to other users: it names folders and
// meetings.
std::optional<QString> prepareApplicationSettingsFile(const QString &path = applicationSettingsPath());
