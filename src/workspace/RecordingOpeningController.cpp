#include "workspace/RecordingOpeningController.h"

#include "models/MeetingRecording.h"
#include "models/ParsedTranscriptBody.h"
#include "platform/FileIdentity.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptFileStore.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/BackgroundWork.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/OpeningThreadPool.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewSourceSelecting.h"
#include "workspace/SavedTranscriptOpening.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/ShownTranscriptLeaving.h"
#include "workspace/StatusReporting.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspacePlatformPort.h"
#include "workspace/WorkspaceSurfaceSwitching.h"

#include <QPointer>

#include <algorithm>

RecordingOpeningController::RecordingOpeningController(Collaborators collaborators, Controllers controllers,
                                                       QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_controllers(controllers)
{
}

// What a worker reads for an opened recording: its transcript as the store gives it, and fresh snapshots of its
// supporting files when it has one.
struct RecordingOpeningController::ReadRecording {
    Result<std::optional<TranscriptFileStore::ReadTranscript>> transcript = std::nullopt;
    QList<SourceArtifact> freshArtifacts;
    // The body read into blocks, which the editor shows and edits.
    ParsedTranscriptBody parsedBody;
};

void RecordingOpeningController::selectRecording(const MeetingRecording &chosen, std::function<void()> whenShown)
{
    // Opening the open recording again leaves nothing: its unsaved edits are what it shows.
    const std::optional<MeetingRecording> &open = m_controllers.recordings.recording();
    if (open && open->recordingID() == chosen.recordingID()) {
        openRecording(chosen, std::move(whenShown));
        return;
    }
    m_controllers.leaving.whenShownTranscriptMayBeLeft(
        [self = QPointer(this), recording = chosen, whenShown = std::move(whenShown)] {
            if (self)
                self->openRecording(recording, whenShown);
        });
}

void RecordingOpeningController::openRecording(const MeetingRecording &chosen, std::function<void()> whenShown)
{
    // A copy: the caller's reference may point into state that opening replaces.
    const MeetingRecording recording = chosen;
    RecordingsController &recordings = m_controllers.recordings;
    ShownTranscriptController &shown = m_controllers.shown;
    // What was typed into the transcript shown until now is written in the background, and the window goes on;
    // the read waits for it, as the recording opened may be that same transcript's.
    QFuture<void> written = m_controllers.session.typedTextWritten();
    m_controllers.leaving.leaveShownTranscript();
    m_controllers.intake.cancel();
    m_controllers.review.setSelectedReviewSourceID(std::nullopt);
    recordings.setRecording(recording);
    m_controllers.review.setSelectedSourceArtifactID(std::nullopt);
    m_controllers.surfaces.setArchiveScreen(ArchiveScreen::none);
    // The previous transcript would otherwise stay editable under this recording, and be saved as its own.
    shown.setTranscript(std::nullopt);

    const quint64 opening = m_controllers.opener.beginOpening();
    m_opening = opening;
    const TranscriptFileStore store = *m_collaborators.store;
    if (recordings.isIncludedSample(recording)) {
        thenInContext(
            runOnThreadsAfter(written, openingThreadPool(), [store] { return store.loadSample(); }), this,
            [this, opening, recording, whenShown](const Result<std::optional<TranscriptDocument>> &sample) {
                if (!m_controllers.opener.isLatestOpening(opening))
                    return;
                showSample(recording, sample);
                finishOpening(whenShown);
            });
        return;
    }

    // A transcript too large to open is refused at once, without waiting for any write.
    const qint64 largestSize = m_controllers.opener.largestOpenedTranscriptSize();
    thenInContext(
        runOnThreads(openingThreadPool(),
                     [store, recording, largestSize] { return store.oversizedTranscriptRefusal(recording, largestSize); }),
        this, [this, opening, recording, written, whenShown](const Result<std::optional<Error>> &refusal) {
            if (!m_controllers.opener.isLatestOpening(opening))
                return;
            // A size that could not be found out refuses the transcript as a size too large does.
            if (!refusal || *refusal) {
                showUnreadableTranscript(recording, false, refusal ? **refusal : refusal.error());
                finishOpening(whenShown);
                return;
            }
            readAndShow(recording, opening, written, whenShown);
        });
}

void RecordingOpeningController::readAndShow(const MeetingRecording &recording, quint64 opening,
                                             const QFuture<void> &written,
                                             const std::function<void()> &whenShown)
{
    const TranscriptFileStore store = *m_collaborators.store;
    const SourceArtifactParser parser = *m_collaborators.sourceArtifactParser;
    const qint64 largestSize = m_controllers.opener.largestOpenedTranscriptSize();
    const QDateTime now = m_collaborators.now();
    const auto readRecording = [store, parser, recording, now, largestSize] {
        ReadRecording read{.transcript = store.read(recording, largestSize), .freshArtifacts = {}, .parsedBody = {}};
        if (read.transcript && *read.transcript) {
            read.freshArtifacts = parser.snapshotArtifacts(recording, now);
            read.parsedBody = ParsedTranscriptBody((*read.transcript)->transcript.body);
        }
        return read;
    };
    thenInContext(
        runOnThreadsAfter(written, openingThreadPool(), readRecording), this,
        [this, opening, recording, now, whenShown](Result<ReadRecording> read) {
            if (!m_controllers.opener.isLatestOpening(opening))
                return;
            if (read)
                showRead(recording, std::move(*read), now);
            else
                showUnreadableTranscript(recording, false, read.error());
            finishOpening(whenShown);
        });
}

void RecordingOpeningController::prepareAndSelect(std::function<Result<MeetingRecording>()> prepare,
                                                  std::function<void(const MeetingRecording &)> whenReady,
                                                  std::function<void(const Error &)> whenFailed,
                                                  std::function<void()> whenShown)
{
    const quint64 opening = m_controllers.opener.beginOpening();
    m_opening = opening;
    thenInContext(
        runOnThreads(openingThreadPool(), std::move(prepare)), this,
        [this, opening, whenReady = std::move(whenReady), whenFailed = std::move(whenFailed),
         whenShown = std::move(whenShown)](const Result<MeetingRecording> &prepared) {
            const bool overtaken = !m_controllers.opener.isLatestOpening(opening);
            if (!prepared) {
                if (!overtaken) {
                    m_opening.reset();
                    whenFailed(prepared.error());
                }
                return;
            }
            // What was made ready is in place whether or not the window moved on, so it is listed either way.
            whenReady(*prepared);
            if (!overtaken)
                selectRecording(*prepared, whenShown);
        });
}

bool RecordingOpeningController::isOpening() const
{
    return m_opening && m_controllers.opener.isLatestOpening(*m_opening);
}

void RecordingOpeningController::finishOpening(const std::function<void()> &whenShown)
{
    m_opening.reset();
    if (whenShown)
        whenShown();
    emit openingFinished();
}

void RecordingOpeningController::showSample(const MeetingRecording &recording,
                                            const Result<std::optional<TranscriptDocument>> &sample)
{
    if (!sample) {
        showUnreadableTranscript(recording, true, sample.error());
        return;
    }
    const std::optional<TranscriptDocument> unsaved =
        *sample ? m_controllers.session.unsavedVersion(**sample, std::nullopt) : std::nullopt;
    m_controllers.shown.setTranscript(unsaved ? unsaved : *sample);
    // The sample's status lives in memory only: it never gets an entry in the recording index here.
    const bool found = sample->has_value();
    m_controllers.recordings.showUnstoredStatus(
        recording.recordingID(), found ? RecordingStatus::transcriptSaved : RecordingStatus::needsAttention,
        std::nullopt);
    m_controllers.statusAlerts.setStatusText(found ? QStringLiteral("Included sample loaded")
                                                   : QStringLiteral("Included sample transcript is missing"));
    m_controllers.review.prepareReviewPlayback();
}

void RecordingOpeningController::showRead(const MeetingRecording &recording, ReadRecording read, const QDateTime &now)
{
    RecordingsController &recordings = m_controllers.recordings;
    StatusReporting &statusAlerts = m_controllers.statusAlerts;
    if (!read.transcript) {
        showUnreadableTranscript(recording, false, read.transcript.error());
        return;
    }
    if (!*read.transcript) {
        // A recording a run is working on is being transcribed, not ready to be.
        // The read found no saved transcript, so nothing is looked up again.
        if (!recordings.isBeingTranscribed(recording.recordingID()))
            recordings.saveStatus(RecordingsController::defaultStatus(recording, false, false), recording,
                                  std::nullopt);
        const qsizetype files = recording.assets.size();
        statusAlerts.setStatusText(
            QStringLiteral("%1 recording file%2 indexed").arg(files).arg(files == 1 ? QString() : QStringLiteral("s")));
        m_controllers.intake.discoverCandidates(recording);
        return;
    }

    TranscriptFileStore::ReadTranscript &loaded = **read.transcript;
    // Edits of it that could not be written are shown in place of the file that lacks them, and written from there.
    if (std::optional<TranscriptDocument> unsaved = m_controllers.session.unsavedVersion(loaded.transcript, recording)) {
        m_controllers.shown.setTranscript(std::move(*unsaved));
        m_controllers.intake.clearCandidates();
        statusAlerts.setStatusText(QStringLiteral("Saved transcript loaded · edits not saved yet"));
        m_controllers.review.prepareReviewPlayback();
        return;
    }
    const bool refreshed = refreshSourceArtifacts(loaded.transcript, read.freshArtifacts, now);
    m_controllers.session.adoptParsedBody(std::move(read.parsedBody));
    m_controllers.shown.setTranscript(loaded.transcript);
    // Fresh snapshots are saved silently, as the next opening compares them again; a document that had to be
    // raised or moved says so when that fails.
    if (loaded.needsStoring || refreshed)
        m_controllers.session.storeOpenedTranscript(
            loaded.transcript, recording,
            loaded.needsStoring ? std::optional(QStringLiteral("Save failed")) : std::nullopt);
    m_controllers.intake.clearCandidates();
    if (!recordings.isStoredAs(recording, RecordingStatus::transcriptSaved))
        recordings.saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
    const std::optional<TranscriptImportProvenance> &provenance = loaded.transcript.importProvenance;
    if (!provenance)
        statusAlerts.setStatusText(QStringLiteral("Saved transcript loaded"));
    else if (provenance->hasMediaTimestamps)
        statusAlerts.setStatusText(QStringLiteral("Imported transcript loaded with timestamps"));
    else
        statusAlerts.setStatusText(QStringLiteral("Imported transcript loaded · timestamp seeking unavailable"));
    m_controllers.review.prepareReviewPlayback();
}

void RecordingOpeningController::showUnreadableTranscript(const MeetingRecording &recording, bool isSample,
                                                          const Error &error)
{
    m_controllers.shown.setTranscript(std::nullopt);
    m_controllers.statusAlerts.setErrorMessage(error.message);
    if (isSample) {
        m_controllers.recordings.showUnstoredStatus(recording.recordingID(), RecordingStatus::needsAttention,
                                                    error.message);
    } else {
        m_controllers.recordings.saveStatus(RecordingStatus::needsAttention, recording, error.message);
    }
    m_controllers.statusAlerts.setStatusText(SavedTranscriptOpening::notLoadedStatus);
    emit transcriptUnreadable();
}

bool RecordingOpeningController::refreshSourceArtifacts(TranscriptDocument &transcript,
                                                        const QList<SourceArtifact> &fresh, const QDateTime &now) const
{
    QList<SourceArtifact> refreshed = refreshedSourceArtifacts(transcript.sourceArtifacts, fresh);
    // Every stored snapshot stays unless it is replaced, so the same snapshots in any order mean nothing
    // changed and nothing was added.
    if (std::ranges::is_permutation(refreshed, transcript.sourceArtifacts))
        return false;
    transcript.sourceArtifacts = std::move(refreshed);
    transcript.updatedAt = now;
    return true;
}

void RecordingOpeningController::revealInFinder(const MeetingRecording &recording)
{
    const QList<RecordingAsset> candidates = recording.transcriptionCandidates();
    if (!candidates.isEmpty() && pathExists(candidates.first().path)) {
        m_collaborators.platformPort->revealInFileManager(candidates.first().path);
        return;
    }
    m_collaborators.platformPort->open(recording.folderPath);
}
