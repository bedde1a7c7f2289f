#pragma once

#include "WorkspaceFixture.h"
#include "models/MeetingRecording.h"
#include "models/TranscriptDocument.h"

#include <QString>
#include <QUndoStack>

#include <memory>
#include <optional>

class PeopleControllers;
class RecordingWorkspaceViewModel;
class ReviewControllers;
class WorkspaceControllers;

// Controllers showing one transcript, with the window's undo stack, for the tests of the edits of the shown
// transcript: the application's controllers, the window's view model holding them where a test goes through
// the window (opening a recording, the views of the whole transcript pane), or only those that the speaker views
// or the transcript editor take. The recording lives in a folder of its own below the private home; the
// transcript is shown as that recording's by default.
template <typename Controllers>
class EditingWorkspaceOf {
public:
    explicit EditingWorkspaceOf(const QString &body = defaultBody);
    ~EditingWorkspaceOf();

    // Three timed turns of two speakers.
    static const QString defaultBody;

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
    // Waits for every write the edits asked for and handles their outcomes, as the window does once they are over.
    void finishWrites();
    // Moves the clock on, so that every edit after it gets an update time of its own.
    void tick() { fixture.now = fixture.now.addSecs(60); }

    WorkspaceFixture fixture;
    MeetingRecording recording;
    std::unique_ptr<Controllers> controllers;
    QUndoStack undoStack;
};

using EditingWorkspace = EditingWorkspaceOf<WorkspaceControllers>;
using WholeEditingWorkspace = EditingWorkspaceOf<RecordingWorkspaceViewModel>;
using SpeakerEditingWorkspace = EditingWorkspaceOf<PeopleControllers>;
using TranscriptEditingWorkspace = EditingWorkspaceOf<ReviewControllers>;

extern template class EditingWorkspaceOf<WorkspaceControllers>;
extern template class EditingWorkspaceOf<RecordingWorkspaceViewModel>;
extern template class EditingWorkspaceOf<PeopleControllers>;
extern template class EditingWorkspaceOf<ReviewControllers>;
