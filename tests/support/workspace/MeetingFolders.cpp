#include "MeetingFolders.h"

#include "MediaFixtures.h"
#include "TranscriptBuilders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

MeetingFolders::MeetingFolders()
    : m_speech(m_root.filePath(QStringLiteral(".speech.m4a")))
{
    makeSpeechFile(m_speech, QStringLiteral("Good morning, everyone. Let us begin."));
}

QString MeetingFolders::path(const QString &relativePath) const
{
    return m_root.filePath(relativePath);
}

QString MeetingFolders::meeting(const QString &relativePath, const QDateTime &modified,
                                const QMap<QString, QByteArray> &files) const
{
    const QString folder = path(relativePath);
    EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    EXPECT_TRUE(QFile::copy(m_speech, QDir(folder).filePath(QFileInfo(folder).fileName() + QStringLiteral(".m4a"))));
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        writeTextFile(QDir(folder).filePath(file.key()), file.value());
    EXPECT_TRUE(setModificationTime(folder, modified));
    return folder;
}
