#pragma once

#include "WorkspaceFixture.h"

#include <QString>
#include <QUndoStack>

#include <memory>
#include <optional>

// A view model showing one transcript, with the window's undo stack, for the tests of the edits of the shown
// transcript. Its recording lives in a folder of its own below the private home; the transcript is shown as
// that recording's by default.
class EditingWorkspace {
public:
    // Three timed turns of two speakers.
    static const QString defaultBody;

    explicit EditingWorkspace(const QString &body = defaultBody);

    // The recording's transcript, created an hour before the fixture's clock, with the palette the body gives.
    TranscriptDocument transcriptWithBody(const QString &body) const;
    // Shows the transcript as the open recording's, as opening the recording does.
    void showAsRecording(const TranscriptDocument &transcript);
    // Shows the transcript with no recording open, as opening it from the archive does.
    void showFromArchive(const TranscriptDocument &transcript);

    const TranscriptDocument &shown() const;
    // The recording's transcript file exactly as written; none when there is none.
    std::optional<TranscriptDocument> savedRecordingTranscript() const;
    QString recordingTranscriptPath() const;
    // Moves the clock on, so that every edit after it gets an update time of its own.
    void tick() { fixture.now = fixture.now.addSecs(60); }

    WorkspaceFixture fixture;
    MeetingRecording recording;
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel;
    QUndoStack undoStack;
};
