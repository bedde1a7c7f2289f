/*
 * Runs the review of a transcript against its media: choosing and loading a source, relinking a
 * file, and editing bookmarks. The edits share one path: copy the shown transcript, change the
 * copy, show it and persist it through persistReviewEdit, which reports a failure itself.
 * Relinking alone saves first and shows the result afterwards. The selected source ID is only a
 * preference; if the transcript does not hold it, the first source is used. The player's position
 * is read before anything is unloaded, so changing the source keeps the time.
 */
#include "workspace/RecordingWorkspaceViewModel.h"

#include "models/PlaybackTime.h"
#include "platform/NativePath.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <sys/stat.h>

#include <algorithm>

namespace {

// The ancestors count as well, so a type named outside audio/ and video/ passes if it derives from
// one that is inside.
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
    // The mode is read only if lstat succeeded; a missing file is refused here.
    if (::lstat(nativePath(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Detection may read the content, so it comes after the check that rules out folders, pipes
    // and devices.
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
    patterns.sort();
    // Several types can share a pattern. The first of each is kept, so the sorted order holds.
    patterns.removeDuplicates();
    return patterns;
}

} // namespace

QList<ReviewBookmark> RecordingWorkspaceViewModel::reviewBookmarks() const
{
    return m_transcriptSession->transcript()
        ? ReviewBookmark::ordered(m_transcriptSession->transcript()->reviewBookmarks)
        : QList<ReviewBookmark>();
}

void RecordingWorkspaceViewModel::navigateToReviewBookmark(const ReviewBookmark &bookmark)
{
    // Copied first: preparing playback may replace the transcript the bookmark was read from.
    const QUuid bookmarkID = bookmark.id;
    const double timeSeconds = bookmark.timeSeconds;
    // A player that already has a source is left as it is, whichever source that may be.
    if (!m_playbackController->sourceURL())
        prepareReviewPlayback();
    // Must follow the preparation, which loads the media at the player's former position.
    m_playbackController->seek(timeSeconds);
    // The new ID makes each request a different value, so choosing the same bookmark twice still
    // counts as a change.
    m_reviewBookmarkNavigationRequest.set(ReviewBookmarkNavigationRequest{bookmarkID, QUuid::createUuid()});
}

void RecordingWorkspaceViewModel::prepareReviewPlayback()
{
    // Read before unloading and handed on at the end, so that preparing again does not lose the
    // place.
    const double position = m_playbackController->positionSeconds();
    m_playbackController->unload();
    if (!m_transcriptSession->transcript()) {
        m_selectedReviewSourceID.set(std::nullopt);
        return;
    }

    // A transcript without sources gets them from the current recording, once: they are stored
    // with it, and the next call finds them there. If saving fails, they still serve the shown
    // transcript.
    if (m_transcriptSession->transcript()->reviewMediaSources.isEmpty()) {
        const std::optional<MeetingRecording> recording = recordingForSidebar();
        if (recording && recording->firstTranscriptionCandidate() != nullptr) {
            // Deriving sources is no edit of the user's, so the update time stays.
            TranscriptDocument derived = *m_transcriptSession->transcript();
            derived.reviewMediaSources = ReviewMediaSource::sources(
                *recording, ReviewMediaSource::Provenance::inferredFromCurrentRecording);
            m_transcriptSession->setTranscript(derived);
            persistReviewEdit(derived);
        }
    }

    // Taken only now, because the step above may have replaced the transcript.
    const QList<ReviewMediaSource> &sources = m_transcriptSession->transcript()->reviewMediaSources;
    if (sources.isEmpty()) {
        m_selectedReviewSourceID.set(std::nullopt);
        return;
    }
    const std::optional<QString> &selected = m_selectedReviewSourceID.get();
    // Keeps the user's choice while it still exists. With sources A and B, a selected B stays,
    // while a selected C or no selection gives A.
    const auto kept = std::ranges::find_if(
        sources, [&](const ReviewMediaSource &source) { return selected && source.id == *selected; });
    const QString sourceID = kept != sources.end() ? kept->id : sources.first().id;
    selectReviewSource(sourceID, position);
}

// Follows the same rule as prepareReviewPlayback, but does not change the selection.
std::optional<ReviewMediaSource> RecordingWorkspaceViewModel::activeReviewSource() const
{
    if (!m_transcriptSession->transcript() || m_transcriptSession->transcript()->reviewMediaSources.isEmpty())
        return std::nullopt;
    const QList<ReviewMediaSource> &sources = m_transcriptSession->transcript()->reviewMediaSources;
    const std::optional<QString> &selected = m_selectedReviewSourceID.get();
    const auto chosen = std::ranges::find_if(
        sources, [&](const ReviewMediaSource &source) { return selected && source.id == *selected; });
    return chosen != sources.end() ? *chosen : sources.first();
}

std::optional<ReviewMediaResolution> RecordingWorkspaceViewModel::activeReviewMediaResolution() const
{
    const std::optional<ReviewMediaSource> source = activeReviewSource();
    if (!source)
        return std::nullopt;
    return m_reviewMediaResolver.resolve(*source, recordingForSidebar());
}

// An unknown source ID leaves both the selection and the player untouched. Without a given
// position, the player's current one is kept.
void RecordingWorkspaceViewModel::selectReviewSource(const QString &sourceID, std::optional<double> positionSeconds)
{
    if (!m_transcriptSession->transcript())
        return;
    const QList<ReviewMediaSource> &sources = m_transcriptSession->transcript()->reviewMediaSources;
    const auto found = std::ranges::find(sources, sourceID, &ReviewMediaSource::id);
    if (found == sources.end())
        return;
    const ReviewMediaSource source = *found;
    // Settled before the player loads or unloads anything.
    const double position = positionSeconds.value_or(m_playbackController->positionSeconds());
    // Selected even if its media turns out to be missing, so that locateReviewMedia then acts on
    // this source.
    m_selectedReviewSourceID.set(source.id);
    const ReviewMediaResolution resolution = m_reviewMediaResolver.resolve(source, recordingForSidebar());
    if (resolution.url) {
        m_playbackController->load(*resolution.url, position);
        return;
    }
    // Nothing to play, but the clock keeps its time.
    m_playbackController->unload();
    m_playbackController->seek(position);
}

void RecordingWorkspaceViewModel::locateReviewMedia()
{
    if (!m_transcriptSession->transcript() || !activeReviewSource())
        return;
    const std::optional<QString> file = m_platformPort->chooseFile({
        .chooser = {.title = QStringLiteral("Locate Review Media"),
                    .message = QStringLiteral("Choose the local media file used for this review source."),
                    .acceptLabel = QStringLiteral("Use Media"),
                    .startFolder = std::nullopt},
        .nameFilters = mediaFileNamePatterns(),
    });
    if (file)
        relinkActiveReviewMedia(*file);
}

// Returns true only once the new link is saved. The file is checked before anything is changed, so
// a refused file leaves the transcript and player alone.
bool RecordingWorkspaceViewModel::relinkActiveReviewMedia(const QString &filePath)
{
    const std::optional<ReviewMediaSource> active = activeReviewSource();
    if (!active || !m_transcriptSession->transcript())
        return false;
    if (!isLocalMediaFile(filePath)) {
        m_statusAlerts->setErrorMessage(
                         QStringLiteral("Choose a readable local audio or movie file. The saved transcript was not changed."));
        return false;
    }
    TranscriptDocument relinked = *m_transcriptSession->transcript();
    // Looked up again in the copy, since the active source is a separate value and changing it
    // would not reach the document.
    const auto source = std::ranges::find(relinked.reviewMediaSources, active->id, &ReviewMediaSource::id);
    if (source == relinked.reviewMediaSources.end())
        return false;
    source->originalPath = QFileInfo(filePath).absoluteFilePath();
    source->fileName = QFileInfo(filePath).fileName();
    relinked.updatedAt = m_now();
    // The shown transcript keeps its old link unless the new one is saved.
    if (!persistReviewEdit(relinked))
        return false;
    m_transcriptSession->setTranscript(std::move(relinked));
    // Resolves the source again with its new path and loads it at the current position.
    selectReviewSource(active->id, std::nullopt);
    m_statusAlerts->setStatusText(QStringLiteral("Review media relinked"));
    m_archiveHealth->refreshInBackground();
    return true;
}

void RecordingWorkspaceViewModel::addReviewBookmark()
{
    if (!m_transcriptSession->transcript())
        return;
    const QDateTime now = m_now();
    TranscriptDocument changed = *m_transcriptSession->transcript();
    changed.reviewBookmarks.append(ReviewBookmark{
        .id = QUuid::createUuid(),
        .timeSeconds = playableSeconds(m_playbackController->positionSeconds()),
        .label = QString(),
        .note = QString(),
        .createdAt = now,
    });
    changed.updatedAt = now;
    // Shown before it is saved: if the write fails, the bookmark stays visible and the failure is
    // reported.
    m_transcriptSession->setTranscript(changed);
    if (persistReviewEdit(changed))
        m_statusAlerts->setStatusText(QStringLiteral("Review bookmark saved"));
}

// An absent label or note keeps the stored one, while an empty string clears it. An unknown
// bookmark ID ends the call without a write.
void RecordingWorkspaceViewModel::updateReviewBookmark(const QUuid &bookmarkID, const std::optional<QString> &label,
                                                       const std::optional<QString> &note)
{
    if (!m_transcriptSession->transcript())
        return;
    TranscriptDocument changed = *m_transcriptSession->transcript();
    const auto bookmark = std::ranges::find(changed.reviewBookmarks, bookmarkID, &ReviewBookmark::id);
    if (bookmark == changed.reviewBookmarks.end())
        return;
    // Taken as typed: a label of blanks is the user's to keep.
    if (label)
        bookmark->label = *label;
    if (note)
        bookmark->note = *note;
    changed.updatedAt = m_now();
    m_transcriptSession->setTranscript(changed);
    persistReviewEdit(changed);
}

void RecordingWorkspaceViewModel::removeReviewBookmark(const QUuid &bookmarkID)
{
    if (!m_transcriptSession->transcript())
        return;
    TranscriptDocument changed = *m_transcriptSession->transcript();
    changed.reviewBookmarks.removeIf([&](const ReviewBookmark &bookmark) { return bookmark.id == bookmarkID; });
    changed.updatedAt = m_now();
    m_transcriptSession->setTranscript(changed);
    persistReviewEdit(changed);
}

// Writes to one of three places and hands an error back without showing it; persistReviewEdit does
// the reporting.
VoidResult RecordingWorkspaceViewModel::persistReviewTranscriptThrowing(const TranscriptDocument &transcript)
{
    // This write holds what was typed, and must come after any typed text's write already running.
    m_transcriptSession->finishTypedTextSaving();
    Result<QString> written;
    // Asked first, so a sample goes to its own store even when a recording is open.
    if (transcript.origin == TranscriptDocument::Origin::sample) {
        written = m_store.saveSample(transcript);
    } else if (const std::optional<MeetingRecording> recording = recordingForSidebar()) {
        // The folder path and title are set on a copy, so the shown transcript does not take them
        // over.
        TranscriptDocument associated = transcript;
        associated.recordingFolderPath = recording->folderPath;
        associated.title = recording->folderName;
        written = m_store.persistAssociatedTranscript(std::move(associated), *recording);
    } else {
        // With no recording to attach it to, the transcript is saved on its own.
        written = m_store.save(transcript);
    }
    if (!written)
        return std::unexpected(written.error());
    return {};
}

// A caller may ignore the result, because a failure has already been reported here.
bool RecordingWorkspaceViewModel::persistReviewEdit(const TranscriptDocument &transcript)
{
    const VoidResult saved = persistReviewTranscriptThrowing(transcript);
    if (!saved) {
        m_statusAlerts->reportFailure(saved.error().message, QStringLiteral("Review changes could not be saved"));
    }
    return saved.has_value();
}
