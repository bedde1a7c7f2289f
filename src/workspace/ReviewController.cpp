/*
 * Runs the review of the shown transcript: its bookmarks, the media that plays beside it and the
 * state of its supporting files. An edit copies the shown transcript, changes the copy, shows it
 * through m_shown and then passes it to persistReviewEdit, which has the session write it and
 * reports a failure. For playback, prepareReviewPlayback settles which source to use and
 * selectReviewSource resolves it to a URL and loads the player at a given time. Supporting files
 * are judged on background workers, and a generation counter decides whether an answer still
 * counts when it arrives.
 */
#include "workspace/ReviewController.h"

#include "models/PlaybackTime.h"
#include "platform/NativePath.h"
#include "services/SourceArtifactAvailability.h"
#include "workspace/ArchiveHealthRefreshing.h"
#include "workspace/BackgroundWork.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusReporting.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>

#include <sys/stat.h>

#include <algorithm>

namespace {

// A type counts by its own name or by that of a type it inherits from, so a format registered
// under another prefix still passes when one of its ancestors is audio/ or video/.
bool isAudioOrVideoType(const QMimeType &type)
{
    const auto isMedia = [](const QString &name) {
        return name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/"));
    };
    return isMedia(type.name()) || std::ranges::any_of(type.allAncestors(), isMedia);
}

// A regular file by its own flags (a link is none) whose content type is audio or video.
bool isLocalMediaFile(const QString &path)
{
    struct stat status {};
    // lstat examines the path itself, not what a link points to. A missing path makes the call
    // fail and is refused just like a directory, before its content type is looked up.
    if (::lstat(nativePath(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return isAudioOrVideoType(QMimeDatabase().mimeTypeForFile(path));
}

// The name patterns of every audio and video type the desktop knows, for the media chooser.
QStringList mediaFileNamePatterns()
{
    QStringList patterns;
    for (const QMimeType &type : QMimeDatabase().allMimeTypes()) {
        if (isAudioOrVideoType(type))
            patterns.append(type.globPatterns());
    }
    // Several types can share a pattern. removeDuplicates keeps the first of each, so the sorted
    // order survives it.
    patterns.sort();
    patterns.removeDuplicates();
    return patterns;
}

} // namespace

// The player, shown transcript, session, alerts and archive health are kept as references and must
// outlive this controller; the resolver, platform port and clock are moved in.
ReviewController::ReviewController(Collaborators collaborators, ShownTranscriptController &shown,
                                   TranscriptSessionController &session, StatusReporting &statusAlerts,
                                   ArchiveHealthRefreshing &archiveHealth, QObject *parent)
    : QObject(parent)
    , m_resolver(std::move(collaborators.resolver))
    , m_playback(collaborators.playback)
    , m_platformPort(std::move(collaborators.platformPort))
    , m_now(std::move(collaborators.now))
    , m_shown(shown)
    , m_session(session)
    , m_statusAlerts(statusAlerts)
    , m_archiveHealth(archiveHealth)
{
}

QList<ReviewBookmark> ReviewController::reviewBookmarks() const
{
    // Asked for at every key: the transcript's body, never made whole for typing, is not needed.
    const std::optional<TranscriptDocument> transcript = m_shown.transcriptWithoutBody();
    return transcript ? ReviewBookmark::ordered(transcript->reviewBookmarks) : QList<ReviewBookmark>();
}

void ReviewController::navigateToReviewBookmark(const ReviewBookmark &bookmark)
{
    // Copied first: preparing playback may replace the transcript the bookmark was read from.
    const QUuid bookmarkID = bookmark.id;
    const double timeSeconds = bookmark.timeSeconds;
    // A player without a source is prepared first, which loads it at its current time; the seek
    // has to follow so that the bookmark's time is the one that stays.
    if (!m_playback.sourceURL())
        prepareReviewPlayback();
    m_playback.seek(timeSeconds);
    // The fresh UUID makes each request a new value, so choosing the same bookmark twice gives two
    // different requests.
    m_reviewBookmarkNavigationRequest.set(ReviewBookmarkNavigationRequest{bookmarkID, QUuid::createUuid()});
}

void ReviewController::prepareReviewPlayback()
{
    // Read before the unload, so that the time handed to selectReviewSource at the end does not
    // depend on what unloading leaves in the player.
    const double position = m_playback.positionSeconds();
    m_playback.unload();
    if (!m_shown.transcript()) {
        m_selectedReviewSourceID.set(std::nullopt);
        return;
    }

    // Sources are derived only when the transcript has none, and only from a recording that offers
    // a transcription candidate. Otherwise the list stays empty and the selection is cleared
    // below.
    if (m_shown.transcript()->reviewMediaSources.isEmpty()) {
        const std::optional<MeetingRecording> recording = m_shownRecording();
        if (recording && recording->firstTranscriptionCandidate() != nullptr) {
            // Deriving sources is no edit of the user's, so the update time stays.
            TranscriptDocument derived = *m_shown.transcript();
            derived.reviewMediaSources = ReviewMediaSource::sources(
                *recording, ReviewMediaSource::Provenance::inferredFromCurrentRecording);
            // Has to come before `derived` is moved from, and before the sources are read back
            // from the shown transcript further down.
            m_shown.setTranscript(derived);
            // Written after the transcript shows, as opening writes what it brought up to date.
            m_session.storeOpenedTranscript(std::move(derived), recording,
                                            QStringLiteral("Review changes could not be saved"));
        }
    }

    const QList<ReviewMediaSource> &sources = m_shown.transcript()->reviewMediaSources;
    if (sources.isEmpty()) {
        m_selectedReviewSourceID.set(std::nullopt);
        return;
    }
    const std::optional<QString> &selected = m_selectedReviewSourceID.get();
    const auto kept = std::ranges::find_if(
        sources, [&](const ReviewMediaSource &source) { return selected && source.id == *selected; });
    // A selection that is still in the list is kept, otherwise the first source is taken: with
    // sources A and B, a selected B stays B, while a selected C or no selection gives A.
    const QString sourceID = kept != sources.end() ? kept->id : sources.first().id;
    selectReviewSource(sourceID, position);
}

// Falls back to the first source by the same rule as prepareReviewPlayback, but writes nothing: a
// stale or unset selection stays as it is.
std::optional<ReviewMediaSource> ReviewController::activeReviewSource() const
{
    const std::optional<TranscriptDocument> &transcript = m_shown.transcript();
    if (!transcript || transcript->reviewMediaSources.isEmpty())
        return std::nullopt;
    const QList<ReviewMediaSource> &sources = transcript->reviewMediaSources;
    const std::optional<QString> &selected = m_selectedReviewSourceID.get();
    const auto chosen = std::ranges::find_if(
        sources, [&](const ReviewMediaSource &source) { return selected && source.id == *selected; });
    return chosen != sources.end() ? *chosen : sources.first();
}

std::optional<ReviewMediaResolution> ReviewController::activeReviewMediaResolution() const
{
    const std::optional<ReviewMediaSource> source = activeReviewSource();
    if (!source)
        return std::nullopt;
    // Resolved anew at each call, against the recording the shown transcript belongs to at that
    // moment.
    return m_resolver.resolve(*source, m_shownRecording());
}

void ReviewController::selectReviewSource(const QString &sourceID, std::optional<double> positionSeconds)
{
    if (!m_shown.transcript())
        return;
    const QList<ReviewMediaSource> &sources = m_shown.transcript()->reviewMediaSources;
    const auto found = std::ranges::find(sources, sourceID, &ReviewMediaSource::id);
    // An unknown id leaves both the selection and the player untouched.
    if (found == sources.end())
        return;
    // Copied, because `found` points into the shown transcript and would dangle if a reaction to
    // the selection change below replaced that transcript.
    const ReviewMediaSource source = *found;
    // A given 0.0 is a position and starts at the beginning; only an absent one takes the player's
    // current time, which is read before the player is loaded or unloaded.
    const double position = positionSeconds.value_or(m_playback.positionSeconds());
    m_selectedReviewSourceID.set(source.id);
    const ReviewMediaResolution resolution = m_resolver.resolve(source, m_shownRecording());
    if (resolution.url) {
        m_playback.load(*resolution.url, position);
        return;
    }
    // Nothing to play, but the clock keeps its time.
    m_playback.unload();
    m_playback.seek(position);
}

void ReviewController::locateReviewMedia()
{
    const std::optional<ReviewMediaSource> source = activeReviewSource();
    if (!m_shown.transcript() || !source)
        return;
    // Where the media most likely is: beside the recording, else where it was last seen; the home folder when
    // both are gone, never the program's working folder.
    QString startFolder = QDir::homePath();
    // Tried in order, and the first that is still a directory wins: with the recording folder gone
    // and the media last seen as /b/x.wav, the chooser opens in /b.
    for (const QString &folder : {m_shown.transcript()->recordingFolderPath, QFileInfo(source->originalPath).path()}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            startFolder = folder;
            break;
        }
    }
    const std::optional<QString> file = m_platformPort->chooseFile({
        .chooser = {.title = QStringLiteral("Locate Review Media"),
                    .message = QStringLiteral("Choose the local media file used for this review source."),
                    .acceptLabel = QStringLiteral("Use Media"),
                    .startFolder = startFolder},
        .nameFilters = mediaFileNamePatterns(),
    });
    // Without a chosen file nothing changes.
    if (file)
        relinkActiveReviewMedia(*file);
}

bool ReviewController::relinkActiveReviewMedia(const QString &filePath)
{
    const std::optional<ReviewMediaSource> active = activeReviewSource();
    if (!active || !m_shown.transcript())
        return false;
    // Checked before the transcript is copied or shown, so a refused file leaves the old link in
    // place.
    if (!isLocalMediaFile(filePath)) {
        m_statusAlerts.setErrorMessage(
            QStringLiteral("Choose a readable local audio or movie file. The saved transcript was not changed."));
        return false;
    }
    TranscriptDocument relinked = *m_shown.transcript();
    // Looked up again by id, because `active` is a separate copy and the change has to land in
    // `relinked`.
    const auto source = std::ranges::find(relinked.reviewMediaSources, active->id, &ReviewMediaSource::id);
    if (source == relinked.reviewMediaSources.end())
        return false;
    // Stored as an absolute path, so the link does not depend on the program's working folder.
    source->originalPath = QFileInfo(filePath).absoluteFilePath();
    source->fileName = QFileInfo(filePath).fileName();
    relinked.updatedAt = m_now();
    // Shown at once, so that what is typed while it is written keeps the new link; the shown transcript goes back
    // to its old link unless the new one is saved.
    const TranscriptDocument before = *m_shown.transcript();
    m_shown.setTranscript(relinked);
    persistReviewEdit(
        relinked,
        [this, id = active->id] {
            // The player takes the new file only once the link is saved, and goes on from its
            // current time. The source is found again by id in whatever transcript is shown by
            // then; if it is not there, nothing is loaded.
            selectReviewSource(id, std::nullopt);
            m_statusAlerts.setStatusText(QStringLiteral("Review media relinked"));
            m_archiveHealth.refreshQuietlyInBackground();
        },
        [this, before, relinked] {
            // Goes back only if the shown transcript is still exactly the relinked one. Had the
            // user typed a word meanwhile, or opened another transcript, restoring `before` would
            // wipe that out.
            if (m_shown.transcript() == relinked)
                m_shown.setTranscript(before);
        });
    return true;
}

void ReviewController::addReviewBookmark()
{
    if (!m_shown.transcript())
        return;
    // Read once, so the bookmark's creation time and the transcript's update time are identical.
    const QDateTime now = m_now();
    TranscriptDocument changed = *m_shown.transcript();
    changed.reviewBookmarks.append(ReviewBookmark{
        .id = QUuid::createUuid(),
        .timeSeconds = playableSeconds(m_playback.positionSeconds()),
        .label = QString(),
        .note = QString(),
        .createdAt = now,
    });
    changed.updatedAt = now;
    m_shown.setTranscript(changed);
    // No whenFailed is given, so after a failed write the bookmark stays in the shown transcript
    // while the failure is reported.
    persistReviewEdit(changed, [this] { m_statusAlerts.setStatusText(QStringLiteral("Review bookmark saved")); });
}

// An absent label or note leaves that field alone, while an empty string overwrites it: a label of
// "Intro" with no note changes the label only. An unknown id returns before anything is shown or
// written.
void ReviewController::updateReviewBookmark(const QUuid &bookmarkID, const std::optional<QString> &label,
                                            const std::optional<QString> &note)
{
    if (!m_shown.transcript())
        return;
    TranscriptDocument changed = *m_shown.transcript();
    const auto bookmark = std::ranges::find(changed.reviewBookmarks, bookmarkID, &ReviewBookmark::id);
    if (bookmark == changed.reviewBookmarks.end())
        return;
    // Taken as typed: a label of blanks is the user's to keep.
    if (label)
        bookmark->label = *label;
    if (note)
        bookmark->note = *note;
    changed.updatedAt = m_now();
    m_shown.setTranscript(changed);
    persistReviewEdit(changed);
}

void ReviewController::removeReviewBookmark(const QUuid &bookmarkID)
{
    if (!m_shown.transcript())
        return;
    TranscriptDocument changed = *m_shown.transcript();
    // An id that matches no bookmark removes nothing, yet the update time still moves and the
    // transcript is still written.
    changed.reviewBookmarks.removeIf([&](const ReviewBookmark &bookmark) { return bookmark.id == bookmarkID; });
    changed.updatedAt = m_now();
    m_shown.setTranscript(changed);
    persistReviewEdit(changed);
}

void ReviewController::judgeSourceArtifacts(const QList<SourceArtifact> &artifacts)
{
    // Raised before any work starts, even for an empty list, so answers still under way become
    // outdated at once. If the first call takes 1 and the second 2, a late answer carrying 1 no
    // longer matches and is dropped, whether it is a result or an error.
    const quint64 generation = ++m_availabilityGeneration;
    m_sourceArtifactAvailability.set({});
    for (const SourceArtifact &artifact : artifacts) {
        // Each file on its own: one large file's digest does not hold back what the others show.
        const auto judge = [artifact] { return ::sourceArtifactAvailability(artifact); };
        thenInContext(
            runInBackground(BackgroundPriority::userInitiated, judge), this,
            [this, generation, id = artifact.id](const Result<SourceArtifactAvailability> &availability) {
                if (generation != m_availabilityGeneration)
                    return;
                // The file stays unjudged, as one still being read shows.
                if (!availability) {
                    m_statusAlerts.addErrorMessage(availability.error().message);
                    return;
                }
                // Adds to the answers already in, so the map fills up file by file in the order
                // the workers finish.
                m_sourceArtifactAvailability.update([&](auto &judged) { judged.insert(id, *availability); });
            });
    }
}

void ReviewController::persistReviewEdit(const TranscriptDocument &transcript, std::function<void()> whenSaved,
                                         std::function<void()> whenFailed)
{
    // The write may finish after this controller is gone. The callbacks passed in capture a plain
    // `this`, so the pointer is checked before either of them runs.
    const QPointer self(this);
    // The recording is read now, not when the write finishes, so the edit goes with the recording
    // shown when it was made.
    m_session.writeShownTranscriptInOrder(
        transcript, m_shownRecording(),
        [self, whenSaved = std::move(whenSaved), whenFailed = std::move(whenFailed)](const Result<QString> &written) {
            if (!self)
                return;
            if (written) {
                // Both callbacks default to empty, and calling an empty std::function throws.
                if (whenSaved)
                    whenSaved();
                return;
            }
            self->m_statusAlerts.reportFailure(written.error().message,
                                               QStringLiteral("Review changes could not be saved"));
            if (whenFailed)
                whenFailed();
        });
}
