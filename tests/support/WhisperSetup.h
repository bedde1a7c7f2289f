#pragma once

#include "WhisperStandIn.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class WhisperSettingsStore;

// A home folder of the test's own (HOME points at it while the object lives, so the per-user data folder,
// the older model folder and ".cache/whisper" all lie below it), a settings file, and an empty folder that
// stands for the application's resources.
class WhisperSetup {
public:
    WhisperSetup();
    ~WhisperSetup();

    // A path below the private home.
    QString homePath(const QString &relativePath) const;
    // Our "Models" folder in the per-user data folder.
    QString modelsFolder() const;

    // A file that the whisper tool would take as a model: the ggml magic, then some bytes.
    static QByteArray modelBytes();

    // Copies the whisper stand-in to the path (below the resource folder when relative), executable or not.
    QString installTool(const QString &path, bool executable = true) const;
    // What the user is told when no tool is among the resources and none is looked for elsewhere: that nothing
    // can be prepared, and where the tool was looked for.
    QString toolMissingMessage() const;

    // Writes a model file (the default model bytes) to the path, creating its folders.
    QString writeModel(const QString &path, const QByteArray &contents = modelBytes()) const;

    QTemporaryDir home;
    ScopedEnvironment homeVariable{"HOME", QFile::encodeName(home.path())};
    ScopedEnvironment dataHome{"XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share")))};
    QString resourceFolder = home.filePath(QStringLiteral("application/share/quorvane"));
    QSettings settings{home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};

private:
    // Held by pointer so that the many tests that build on this set-up and never read the store do not include it.
    std::unique_ptr<WhisperSettingsStore> m_settingsStore;

public:
    WhisperSettingsStore &settingsStore;
};
