#include "WhisperSetup.h"

#include "MediaFixtures.h"
#include "platform/ApplicationSupport.h"
#include "services/WhisperSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

WhisperSetup::WhisperSetup()
    : m_settingsStore(std::make_unique<WhisperSettingsStore>(settings))
    , settingsStore(*m_settingsStore)
{
    EXPECT_TRUE(home.isValid());
}

// Defined here because the unique_ptr needs the complete WhisperSettingsStore to delete it, and
// the header only declares that class.
WhisperSetup::~WhisperSetup() = default;

QString WhisperSetup::homePath(const QString &relativePath) const
{
    return home.filePath(relativePath);
}

QString WhisperSetup::modelsFolder() const
{
    return QDir(applicationSupportFolder()).filePath(QStringLiteral("Models"));
}

QByteArray WhisperSetup::modelBytes()
{
    return QByteArray("lmgg") + QByteArray(60, '\x01');
}

QString WhisperSetup::installTool(const QString &path, bool executable) const
{
    const QString target = QDir(resourceFolder).filePath(path);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite, so a tool installed earlier at this path has to go first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(whisperStandInPath(), target)) << target.toStdString();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    EXPECT_TRUE(QFile::setPermissions(target, permissions));
    return target;
}

QString WhisperSetup::writeModel(const QString &path, const QByteArray &contents) const
{
    writeTextFile(path, contents);
    return path;
}

QString WhisperSetup::toolMissingMessage() const
{
    const QDir resources(resourceFolder);
    return QStringLiteral("Quorvane could not prepare its local transcription engine.\n"
                          "No whisper-cli was found. It was looked for at: %1, %2, %3. "
                          "The section “The whisper tool” of Quorvane's README says how to set it up.")
        .arg(resources.filePath(QStringLiteral("Whisper/bin/whisper-cli")),
             resources.filePath(QStringLiteral("Whisper/whisper-cli")), resources.filePath(QStringLiteral("Whisper/main")));
}
