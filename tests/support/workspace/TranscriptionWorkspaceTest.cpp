#include "TranscriptionWorkspaceTest.h"

#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"

#include <QDir>

// The null view becomes an empty function, which the other constructor takes for no choice of
// controllers.
TranscriptionWorkspaceTest::TranscriptionWorkspaceTest(bool withModel)
    : TranscriptionWorkspaceTest(nullptr, withModel)
{
}

TranscriptionWorkspaceTest::TranscriptionWorkspaceTest(ViewControllers view, bool withModel)
    : RecordingListTest(std::move(view))
{
    // The members are initialised by now, so the log variable is already set when the workspace
    // below is built.
    fixture.whisper.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    if (withModel)
        installModel(WhisperModel::fastEnglish);
    // Built again, so that it starts with what is installed now.
    workspace = makeWorkspace();
}

QString TranscriptionWorkspaceTest::installModel(WhisperModel model) const
{
    return fixture.whisper.writeModel(QDir(fixture.whisper.modelsFolder()).filePath(fileName(model)));
}

QString TranscriptionWorkspaceTest::meetingWithoutMedia(const QString &relativePath, const QDateTime &modified) const
{
    const QString folder = folders.path(relativePath);
    writeTextFile(QDir(folder).filePath(QStringLiteral("notes.txt")), "Agenda: budget, hiring.\n");
    // The time is set last, because creating a file in a folder moves the folder's own
    // modification time.
    EXPECT_TRUE(setModificationTime(folder, modified));
    return folder;
}

QString TranscriptionWorkspaceTest::meetingWithBrokenAudio(const QString &relativePath, const QDateTime &modified) const
{
    const QString folder = folders.path(relativePath);
    writeTextFile(QDir(folder).filePath(QStringLiteral("recording.wav")), "not a wave file at all");
    EXPECT_TRUE(setModificationTime(folder, modified));
    return folder;
}

void TranscriptionWorkspaceTest::removeTool() const
{
    const QString tool = QDir(fixture.whisper.resourceFolder).filePath(QStringLiteral("Whisper/bin/whisper-cli"));
    EXPECT_TRUE(QFile::remove(tool)) << tool.toStdString();
}

MeetingRecording TranscriptionWorkspaceTest::listed(const QString &folderName) const
{
    for (const MeetingRecording &recording : workspace->recordings().recordingChoices()) {
        if (recording.folderName == folderName)
            return recording;
    }
    // A missing folder fails the test without ending it; the caller gets a default recording.
    ADD_FAILURE() << "not listed: " << folderName.toStdString();
    return {};
}

std::optional<TranscriptDocument> TranscriptionWorkspaceTest::savedTranscript(const MeetingRecording &recording) const
{
    const Result<std::optional<TranscriptDocument>> loaded = workspace->store().transcripts().load(recording);
    EXPECT_TRUE(loaded) << recording.folderName.toStdString();
    // A load that fails gives nothing, just like a recording with no saved transcript, but only
    // the failure is reported.
    return loaded ? *loaded : std::nullopt;
}

QByteArray TranscriptionWorkspaceTest::savedTranscriptBytes(const MeetingRecording &recording) const
{
    const Result<std::optional<QString>> file = workspace->store().transcripts().savedTranscriptURL(recording);
    // The outer result is the lookup's failure, the inner one a recording without a file; both
    // read as no bytes, and so does an unreadable file.
    if (!file || !*file)
        return {};
    return readFileContents(**file).value_or(QByteArray());
}

RecordingStatus TranscriptionWorkspaceTest::status(const MeetingRecording &recording) const
{
    // A recording with no entry counts as new.
    return workspace->recordings().recordingStatuses().value(recording.recordingID(), RecordingStatus::new_);
}

bool TranscriptionWorkspaceTest::waitForToolLine(const QString &line) const
{
    return waitUntil([&] { return readStandInLog(toolLog).contains(line); });
}

void TranscriptionWorkspaceTest::recordStatusTexts()
{
    StatusAlertsController &alerts = workspace->statusAlerts();
    // The controller is also the connection's context, so the connection ends with it: after a
    // rebuild this must be called again.
    QObject::connect(&alerts, &StatusAlertsController::statusTextChanged, &alerts,
                     [this, &alerts] { statusTexts.append(alerts.statusText()); });
}
