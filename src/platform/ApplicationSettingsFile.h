#pragma once

#include <QSettings>
#include <QString>

#include <functional>
#include <optional>

// The file the application's settings (QSettings of organization and application "Quorvane") live in:
// "Quorvane/Quorvane.conf" in the XDG configuration home ($XDG_CONFIG_HOME, else ~/.config), by a path that Qt's
// file classes reach it by (`settingsFolder`).
QString applicationSettingsPath();

// Readies the settings file before anything reads it. A file that cannot be read as settings, or that lost what
// it held, is moved aside byte for byte under a name of its own, so that the application starts at once with
// fresh settings and the old ones stay for recovery; the text that tells the user so is returned. A file lost
// what it held when its last line broke off (every line QSettings writes ends with a line break), or when
// `holdsTruncatedValue` finds a value in it that broke off (a file cut inside a value, which another writer may
// have written whole again since). The file, made empty when missing, is closed to other users: it names
// folders and meetings.
std::optional<QString> prepareApplicationSettingsFile(
    const std::function<bool(const QSettings &)> &holdsTruncatedValue, const QString &path = applicationSettingsPath());
