#include "StandInWorkspace.h"

#include "MediaFixtures.h"
#include "services/RecordingFolderParser.h"

#include <QDir>

#include <gtest/gtest.h>

StandInWorkspace::StandInWorkspace()
{
    EXPECT_TRUE(folder.isValid());
    EXPECT_TRUE(QDir().mkpath(systemTemporary));
    EXPECT_TRUE(QDir().mkpath(runtimeFolder));
    // Access for the owner alone is what the XDG rules ask of a runtime folder.
    EXPECT_TRUE(QFile::setPermissions(runtimeFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    writeTextFile(modelPath, "lmgg model");
}

QStringList StandInWorkspace::privateFolderEntries() const
{
    // Hidden and System bring in dot files, sockets and broken links, so leftovers of those kinds
    // show up too.
    return QDir(privateFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

WhisperCommandConfiguration StandInWorkspace::standInConfiguration() const
{
    return {whisperStandInPath(), modelPath, QString(), QString(), WhisperModel::fastEnglish};
}

QString StandInWorkspace::makeToolReadyWave(const QString &path) const
{
    const QString wave = folder.filePath(QStringLiteral("espeak.wav"));
    speakToWave(QStringLiteral("Hello from the meeting."), QStringLiteral("en-us"), wave);
    // filePath() returns an absolute path unchanged.
    const QString target = QDir(folder.path()).filePath(path);
    encodeMedia(wave, target,
                {QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
    return target;
}

QStringList StandInWorkspace::toolAudioArguments() const
{
    QStringList audio;
    const QStringList lines = readStandInLog(logPath);
    // Stops one line early because the path is on the line after the flag: "argument -f" followed
    // by "argument /a.wav" yields "/a.wav".
    for (qsizetype index = 0; index + 1 < lines.size(); ++index) {
        if (lines[index] == QStringLiteral("argument -f"))
            audio.append(lines[index + 1].mid(QStringLiteral("argument ").size()));
    }
    return audio;
}

MeetingRecording StandInWorkspace::parsedRecording(const QString &folderPath)
{
    const Result<QList<MeetingRecording>> recordings = RecordingFolderParser().recordings(folderPath);
    EXPECT_TRUE(recordings && recordings->size() == 1);
    // After a failed expectation the test still goes on, with the first recording or an empty one.
    return recordings && !recordings->isEmpty() ? recordings->first() : MeetingRecording{};
}

Result<TranscriptDocument> StandInWorkspace::transcribeWith(const TranscriptionService &service,
                                                            const MeetingRecording &recording, std::stop_token token)
{
    // Leaves only the latest run's texts.
    progressTexts.clear();
    return service.transcribe(
        recording, [this](const TranscriptionProgress &progress) { progressTexts.append(progress.message); }, token);
}
