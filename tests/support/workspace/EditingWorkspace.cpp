/*
 * Sets up one recording with a transcript shown in a chosen set of controllers, and reads back
 * what the edits left on screen and on disk. The constructor builds the fixture, the recording and
 * the controllers, then shows the body as the recording's transcript. Tests then edit through the
 * controllers, call finishWrites, and compare shown() with the saved file.
 */
#include "EditingWorkspace.h"

#include "EventLoopWaiting.h"
#include "RecordingBuilders.h"
#include "SessionControllers.h"
#include "ShownTranscriptTestAccess.h"
#include "services/TranscriptSearchIndex.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllers.h"

#include <gtest/gtest.h>

#include <type_traits>

template <typename Controllers>
const QString EditingWorkspaceOf<Controllers>::defaultBody = QStringLiteral(
    "[00:00] Speaker 1\nGood morning, everyone.\n\n[00:05] Speaker 2\nLet us begin with the budget.\n\n"
    "[00:12] Speaker 1\nThe numbers are in.");

// The recording's paths come from the fixture, which is declared before it and so is ready by
// then.
template <typename Controllers>
EditingWorkspaceOf<Controllers>::EditingWorkspaceOf(const QString &body)
    : recording(recordingIn(fixture.whisper.homePath(QStringLiteral("Meetings/Weekly Sync")),
                            {assetAt(fixture.whisper.homePath(QStringLiteral("Meetings/Weekly Sync/meeting.m4a")),
                                     RecordingAssetKind::audio)}))
{
    // Chosen at compile time, so the branches not taken need not compile for the type. The fixture
    // makes the application's full set itself; other types are built on the fixture if they accept
    // it, or else on its collaborators.
    if constexpr (std::is_same_v<Controllers, WorkspaceControllers>)
        controllers = fixture.makeControllers();
    else if constexpr (std::is_constructible_v<Controllers, WorkspaceFixture &>)
        controllers = std::make_unique<Controllers>(fixture);
    else
        controllers = std::make_unique<Controllers>(fixture.collaborators());
    showAsRecording(transcriptWithBody(body));
}

// Defined where the controller types are complete. The undo stack goes first, then the
// controllers, and the fixture last, so the fixture outlives what was built on it.
template <typename Controllers>
EditingWorkspaceOf<Controllers>::~EditingWorkspaceOf() = default;

template <typename Controllers>
TranscriptDocument EditingWorkspaceOf<Controllers>::transcriptWithBody(const QString &body) const
{
    return TranscriptDocument::fresh(recording, body, fixture.now.addSecs(-3600));
}

template <typename Controllers>
void EditingWorkspaceOf<Controllers>::showAsRecording(const TranscriptDocument &transcript)
{
    ShownTranscriptTestAccess::show(*controllers, recording, transcript);
    // As opening leaves it: the recording's saved transcript looked up. That lookup moves a file of an older name
    // to the current one, so a test that writes such a file next must not race it.
    EXPECT_TRUE(waitUntil([this] { return !controllers->recordings().isLookingUpSavedTranscriptFiles(); }));
}

template <typename Controllers>
void EditingWorkspaceOf<Controllers>::showFromArchive(const TranscriptDocument &transcript)
{
    // No recording is passed, so the transcript stands alone, though it still carries the details
    // it was made with.
    ShownTranscriptTestAccess::show(*controllers, std::nullopt, transcript);
}

template <typename Controllers>
void EditingWorkspaceOf<Controllers>::finishWrites()
{
    controllers->transcriptSession().finishTypedTextSaving();
}

template <typename Controllers>
const TranscriptDocument &EditingWorkspaceOf<Controllers>::shown() const
{
    // Needs a transcript to be shown, as the constructor ensures; with none, this would
    // dereference nothing.
    return *controllers->shownTranscript().transcript();
}

template <typename Controllers>
QString EditingWorkspaceOf<Controllers>::recordingTranscriptPath() const
{
    // The recording's ID sits between the prefix and the suffix: ID abc gives a file name starting
    // with Recording-abc.
    return fixture.archive + QStringLiteral("/Transcripts/Recording-") + recording.recordingID()
        + QStringLiteral(".quorvane.json");
}

template <typename Controllers>
std::optional<TranscriptDocument> EditingWorkspaceOf<Controllers>::savedRecordingTranscript() const
{
    // Any failed read gives none, so a damaged file looks the same here as a missing one.
    const Result<TranscriptDocument> saved = readTranscriptDocument(recordingTranscriptPath());
    return saved ? std::optional(*saved) : std::nullopt;
}

// The member bodies live in this source file, so each controller type needs its instantiation
// here, matched by an extern line in the header. A new type without one would fail to link.
template class EditingWorkspaceOf<WorkspaceControllers>;
template class EditingWorkspaceOf<RecordingWorkspaceViewModel>;
template class EditingWorkspaceOf<PeopleControllers>;
template class EditingWorkspaceOf<ReviewControllers>;
