#include "EditingWorkspace.h"

#include "RecordingBuilders.h"
#include "ShownTranscriptTestAccess.h"
#include "services/TranscriptSearchIndex.h"
#include "workspace/ShownTranscriptController.h"

const QString EditingWorkspace::defaultBody = QStringLiteral(
    "[00:00] Speaker 1\nGood morning, everyone.\n\n[00:05] Speaker 2\nLet us begin with the budget.\n\n"
    "[00:12] Speaker 1\nThe numbers are in.");

EditingWorkspace::EditingWorkspace(const QString &body)
    : recording(recordingIn(fixture.whisper.homePath(QStringLiteral("Meetings/Weekly Sync")),
                            {assetAt(fixture.whisper.homePath(QStringLiteral("Meetings/Weekly Sync/meeting.m4a")),
                                     RecordingAssetKind::audio)}))
    , viewModel(fixture.makeViewModel())
{
    showAsRecording(transcriptWithBody(body));
}

TranscriptDocument EditingWorkspace::transcriptWithBody(const QString &body) const
{
    return TranscriptDocument::fresh(recording, body, fixture.now.addSecs(-3600));
}

void EditingWorkspace::showAsRecording(const TranscriptDocument &transcript)
{
    ShownTranscriptTestAccess::show(*viewModel, recording, transcript);
}

void EditingWorkspace::showFromArchive(const TranscriptDocument &transcript)
{
    ShownTranscriptTestAccess::show(*viewModel, std::nullopt, transcript);
}

const TranscriptDocument &EditingWorkspace::shown() const
{
    return *viewModel->shownTranscript().transcript();
}

QString EditingWorkspace::recordingTranscriptPath() const
{
    return fixture.archive + QStringLiteral("/Transcripts/Recording-") + recording.recordingID()
        + QStringLiteral(".quorvane.json");
}

std::optional<TranscriptDocument> EditingWorkspace::savedRecordingTranscript() const
{
    const Result<TranscriptDocument> saved = readTranscriptDocument(recordingTranscriptPath());
    return saved ? std::optional(*saved) : std::nullopt;
}
