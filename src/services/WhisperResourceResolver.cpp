#include "WhisperResourceResolver.h"

#include "ApplicationSupport.h"

#include <QDir>

QString WhisperResourceResolver::applicationSupportURL()
{
    return applicationSupportFolder();
}

QStringList WhisperResourceResolver::modelCandidateURLs(WhisperModel model)
{
    const QDir home(QDir::homePath());
    return {
        QDir(applicationSupportURL()).filePath(QStringLiteral("Models/") + fileName(model)),
        QDir(legacyModelDirectoryURL()).filePath(legacyFileName(model)),
        home.filePath(QStringLiteral(".cache/whisper/") + legacyFileName(model)),
    };
}

QString WhisperResourceResolver::legacyModelDirectoryURL()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("Library/Application Support/Quorvane/Models"));
}
