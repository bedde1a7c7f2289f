// Recording folders whose names are not UTF-8 (Latin-1, as older systems and some recorders write them), over
// real files: chosen, watched, listed, remembered across a restart, transcribed through the whisper stand-in and
// ffmpeg, and exported beside them.

#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "MediaFixtures.h"
#include "NativeTreeRemoval.h"
#include "QStringPrinting.h"
#include "RecordingImporting.h"
#include "TranscriptBuilders.h"
#include "TranscriptionWorkspaceTest.h"
#include "platform/FileContents.h"
#include "platform/NativePath.h"
#include "services/RecordingSourceStore.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSharingController.h"
#include "workspace/TranscriptionController.h"

#include <QFileInfo>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

class FolderNamedInLatin1Test : public TranscriptionWorkspaceTest {
protected:
    // A folder made under the very bytes of its name.
    static QString makeFolder(const QString &parent, const QByteArray &name)
    {
        const QString path = parent + QLatin1Char('/') + pathFromNative(name);
        EXPECT_EQ(::mkdir(nativePath(path).constData(), 0700), 0) << name.toStdString();
        return path;
    }

    // A meeting folder named `name` whose one recording, "<name>.<extension>", is real speech; everything in
    // it last changed at `changed`. A ".wav" goes to the tool as it is; an ".m4a" is converted by ffmpeg first.
    QString meeting(const QString &parent, const QByteArray &name, const char *extension, const QDateTime &changed) const
    {
        const QString folder = makeFolder(parent, name);
        const QString media = folder + QLatin1Char('/') + pathFromNative(name + '.' + extension);
        const QString staged = folders.path(QStringLiteral("staged.") + QLatin1String(extension));
        if (QLatin1String(extension) == QLatin1String("wav"))
            encodeMedia(folders.speech(), staged,
                        {QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-ac"), QStringLiteral("1"),
                         QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
        else
            EXPECT_TRUE(QFile::copy(folders.speech(), staged));
        EXPECT_EQ(std::rename(nativePath(staged).constData(), nativePath(media).constData()), 0);
        EXPECT_TRUE(setModificationTime(media, changed));
        EXPECT_TRUE(setModificationTime(folder, changed));
        return folder;
    }

    RecordingSourceStore sourceStore() { return RecordingSourceStore(fixture.whisper.settings); }

    QStringList listedNames() const { return folderNames(workspace->recordings().userRecordingChoices()); }
    QSet<QString> listedNameSet() const
    {
        const QStringList names = listedNames();
        return QSet<QString>(names.begin(), names.end());
    }

    void restart()
    {
        workspace.reset();
        workspace = makeWorkspace();
        QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    }

    // Moves the clock past the watch loop's four seconds and runs one pass to its end.
    void pass()
    {
        fixture.now = fixture.now.addSecs(4);
        QCoro::waitFor(workspace->watching().scanWatchedRecordingSourcesNow());
    }

    void transcribe(const MeetingRecording &recording)
    {
        openRecordingAndWait(*workspace, recording);
        workspace->transcription().transcribe();
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, runTimeoutMs));
        EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
    }

    const QString parent = QFileInfo(folders.path(QStringLiteral("x"))).absolutePath();
    const QString root = makeFolder(parent, "Rec\xe9");
    const NativeTreeRemoval rootRemoval{root};
    const QString weeklyName = pathFromNative("Caf\xe9 weekly");
    const QString standupName = pathFromNative("Stand-up \xe0 9h");
};

TEST_F(FolderNamedInLatin1Test, IsChosenWatchedRememberedAndItsRecordingsTranscribed)
{
    meeting(root, "Caf\xe9 weekly", "m4a", at(9));
    fixture.platform->folderAnswers.append(root);
    workspace->recordingImport().openRecordingFolderImporter();
    settle();
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
    ASSERT_TRUE(workspace->recordings().recording()) << "the one recording of the folder opens";
    EXPECT_EQ(workspace->recordings().recording()->folderPath, root + QLatin1Char('/') + weeklyName);
    EXPECT_EQ(workspace->recordings().recording()->assets.size(), 1);
    EXPECT_EQ(sourceStore().folderURLs(), QStringList{root});

    QCoro::waitFor(workspace->recordingImport().setWatching(true, root));
    EXPECT_TRUE(sourceStore().sources().value(0).isWatching);
    meeting(root, "Stand-up \xe0 9h", "wav", fixture.now.addSecs(-600));
    pass();
    pass();
    EXPECT_EQ(listedNameSet(), (QSet<QString>{weeklyName, standupName}));

    // The settings file keeps the folder's bytes (as the escape of the unit that stands for 0xE9), not a
    // replacement character: the next run watches and lists the same folder.
    fixture.whisper.settings.sync();
    const QByteArray settingsFile = readFileContents(fixture.whisper.settings.fileName()).value_or(QByteArray());
    EXPECT_TRUE(settingsFile.contains("Rec\\\\udce9")) << settingsFile.toStdString();
    EXPECT_FALSE(settingsFile.contains("\xef\xbf\xbd"));
    restart();
    ASSERT_EQ(sourceStore().sources().size(), 1);
    EXPECT_EQ(sourceStore().sources().first().path, root);
    EXPECT_TRUE(sourceStore().sources().first().isWatching);
    EXPECT_EQ(listedNameSet(), (QSet<QString>{weeklyName, standupName}));

    for (const QString &name : {weeklyName, standupName}) {
        SCOPED_TRACE(name.toStdString());
        const MeetingRecording recording = listed(name);
        transcribe(recording);
        EXPECT_EQ(status(recording), RecordingStatus::transcriptSaved);
        const std::optional<TranscriptDocument> saved = savedTranscript(recording);
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->body.contains(QStringLiteral("Hello from the meeting."))) << saved->body.toStdString();
        EXPECT_EQ(saved->recordingFolderPath, recording.folderPath);
        EXPECT_EQ(saved->title, name);
    }
    // The wave went to the tool as it is, under a name it could open; the MPEG-4 audio through ffmpeg.
    EXPECT_EQ(readFileContents(toolLog).value_or(QByteArray()).count("accepted audio"), 2);

    restart();
    for (const QString &name : {weeklyName, standupName})
        EXPECT_EQ(status(listed(name)), RecordingStatus::transcriptSaved) << name.toStdString();
}

TEST_F(FolderNamedInLatin1Test, ATranscriptIsExportedIntoSuchAFolderUnderItsOwnName)
{
    meeting(root, "Caf\xe9 weekly", "wav", at(9));
    importAndWait(root);
    ASSERT_TRUE(workspace->recordings().recording());
    const MeetingRecording recording = *workspace->recordings().recording();
    transcribe(recording);
    ASSERT_TRUE(workspace->shownTranscript().transcript());

    const QString target = root + QLatin1Char('/') + pathFromNative("Caf\xe9 weekly.md");
    fixture.platform->saveAnswers.append(target);
    workspace->sharing().exportTranscript(TranscriptExportFormat::markdown);
    ASSERT_TRUE(
        waitUntil([&] { return workspace->statusAlerts().statusText().startsWith(QStringLiteral("Exported")); }));
    EXPECT_EQ(fixture.platform->proposedSaveNames().value(0), weeklyName + QStringLiteral(".md"));
    const Result<QByteArray> exported = readFileContents(target);
    ASSERT_TRUE(exported) << exported.error().message.toStdString();
    EXPECT_TRUE(exported->contains("Hello from the meeting."));
    struct stat status {};
    EXPECT_EQ(::stat((nativePath(root) + "/Caf\xe9 weekly.md").constData(), &status), 0);
}

} // namespace
