#pragma once

#include "RecordingListTest.h"
#include "WhisperStandIn.h"
#include "models/RecordingIndex.h"
#include "models/TranscriptDocument.h"
#include "models/WhisperModel.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

// How long a test waits for a transcription run to end.
inline constexpr int runTimeoutMs = 60000;

// The ground of the transcription tests: the recording list's ground with the whisper stand-in as the
// application's own tool, the English model installed, and the stand-in's log. Runs go through the real
// transcription service: real conversion with ffmpeg and our diarization engine on real speech.
class TranscriptionWorkspaceTest : public RecordingListTest {
protected:
    // Without the model, nothing is installed but the tool.
    explicit TranscriptionWorkspaceTest(bool withModel = true);
    // Only the controllers the view takes.
    explicit TranscriptionWorkspaceTest(ViewControllers view, bool withModel = true);

    // Writes a file of the model where downloads go.
    QString installModel(WhisperModel model) const;
    void removeTool() const;

    // A meeting folder that holds only notes, so its recording has nothing to transcribe.
    QString meetingWithoutMedia(const QString &relativePath, const QDateTime &modified) const;
    // A meeting folder whose only audio is a ".wav" file that holds no WAVE: its transcription fails.
    QString meetingWithBrokenAudio(const QString &relativePath, const QDateTime &modified) const;

    // The listed recording of that folder name.
    MeetingRecording listed(const QString &folderName) const;
    std::optional<TranscriptDocument> savedTranscript(const MeetingRecording &recording) const;
    QByteArray savedTranscriptBytes(const MeetingRecording &recording) const;
    RecordingStatus status(const MeetingRecording &recording) const;

    // Runs the event loop until the stand-in has logged the line.
    bool waitForToolLine(const QString &line) const;

    // Every status text shown from now on, in order.
    void recordStatusTexts();
    QStringList statusTexts;

    QString toolLog = fixture.whisper.homePath(QStringLiteral("stand-in.log"));
    ScopedEnvironment toolLogVariable{"WHISPER_STAND_IN_LOG", QFile::encodeName(toolLog)};
};
