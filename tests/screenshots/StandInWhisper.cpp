#include "StandInWhisper.h"

#include "MediaFixtures.h"
#include "WhisperSetup.h"
#include "WhisperStandIn.h"
#include "services/WhisperResourceResolver.h"

#include <QDir>
#include <QFile>

namespace StandInWhisper {

void installTool(ScreenLaunch &launch)
{
    launch.environment.resourceFolder = launch.home + QStringLiteral("/application/share/quorvane");
    const QString tool = launch.environment.resourceFolder + QStringLiteral("/Whisper/bin/whisper-cli");
    // QFile::copy() makes no folders and refuses to replace an existing file, so the path is made
    // first and a home can be given the tool only once.
    QDir().mkpath(QFileInfo(tool).absolutePath());
    if (!QFile::copy(whisperStandInPath(), tool)
        || !QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        qFatal("the whisper stand-in could not be installed at %s", qPrintable(tool));
}

void installEnglishModel()
{
    writeTextFile(QDir(WhisperResourceResolver::modelDirectoryURL()).filePath(fileName(WhisperModel::fastEnglish)),
                  WhisperSetup::modelBytes());
}

void makeRunsLast(ScreenLaunch &launch)
{
    launch.keptAlive.push_back(std::make_shared<ScopedEnvironment>("WHISPER_STAND_IN_SLEEP_MS", "600000"));
    ++launch.lastingJobs;
}

} // namespace StandInWhisper
