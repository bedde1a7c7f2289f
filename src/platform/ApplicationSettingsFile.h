#pragma once

#include "models/Error.h"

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
// what it held when its last line broke off (every line QSettings writes ends with a line break), when it holds no
// key at all, when it no longer holds a key the application last wrote into it, or when `holdsTruncatedValue`
// finds a value in it that broke off (a file cut inside a value, which another writer may have written whole again
// since). Every file the application makes opens with a key saying that it lists the keys written into it, and
// `writeSettings` keeps that list: whatever cut a file short kept its start, so a cut anywhere loses a listed key
// or the list. A file without the opening key (an older version's, or one written by hand) gets it. The file,
// made when missing, is closed to other users: it names folders and meetings.
std::optional<QString> prepareApplicationSettingsFile(
    const std::function<bool(const QSettings &)> &holdsTruncatedValue, const QString &path = applicationSettingsPath());

// Writes what this process holds for the settings file of `settings`, with the list of the file's keys, and says
// whether it reached the file; the error names the file. QSettings keeps the changes of all settings objects of a file in one state they share,
// and a change it could not write stays there, read by every one of them, until a later write of the file
// stores it: while one of them lives. `settings` must not have been written through before, as its status keeps
// the first failure it met.
VoidResult writeSettings(QSettings &settings);
// The same through a settings object of its own for the file at `path`.
VoidResult writeSettingsFile(const QString &path);
