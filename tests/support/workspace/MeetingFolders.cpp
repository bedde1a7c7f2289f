/*
 * Builds meeting folders below a temporary root, which is removed with the object. The speech file
 * is made once at the root and copied into each meeting, so "Meetings/Standup" receives
 * "Standup.m4a".
 */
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
}

QString MeetingFolders::path(const QString &relativePath) const
{
    return m_root.filePath(relativePath);
}

QString MeetingFolders::speech() const
{
    // Most of a second of espeak-ng and ffmpeg, which a test that makes no meeting skips.
    if (!QFileInfo::exists(m_speech))
        makeSpeechFile(m_speech, QStringLiteral("Good morning, everyone. Let us begin."));
    return m_speech;
}

QString MeetingFolders::meeting(const QString &relativePath, const QDateTime &modified,
                                const QMap<QString, QByteArray> &files) const
{
    const QString folder = path(relativePath);
    EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    // QFile::copy does not overwrite, so asking twice for the same meeting path fails the test
    // here.
    EXPECT_TRUE(QFile::copy(speech(), QDir(folder).filePath(QFileInfo(folder).fileName() + QStringLiteral(".m4a"))));
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        writeTextFile(QDir(folder).filePath(file.key()), file.value());
    // Creating files inside a folder updates its modification time, so setting the time any
    // earlier would lose it.
    EXPECT_TRUE(setModificationTime(folder, modified));
    return folder;
}
