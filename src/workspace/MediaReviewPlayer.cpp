#include "workspace/MediaReviewPlayer.h"

#include "models/PlaybackTime.h"

#include <QUrl>

#include <limits>
#include <utility>

MediaReviewPlayer::MediaReviewPlayer(const QString &filePath, QObject *parent)
    : ReviewMediaPlayer(parent)
{
    m_player.setAudioOutput(&m_audioOutput);
    connect(&m_player, &QMediaPlayer::seekableChanged, this, &MediaReviewPlayer::positionWhenSeekable);
    connect(&m_player, &QMediaPlayer::durationChanged, this, &MediaReviewPlayer::reportDuration);
    // A seek is over once the framework reports a position, or once the media's state moved on without one
    // (it ended, or turned out unplayable).
    connect(&m_player, &QMediaPlayer::positionChanged, this, [this] { m_isSeeking = false; });
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this] { m_isSeeking = false; });
    // The framework opens the file by a name it decodes as text, which a name that is not UTF-8 does not survive.
    if (Result<PathForTextReaders> readable = PathForTextReaders::of(filePath))
        m_readablePath.emplace(std::move(*readable));
    m_player.setSource(QUrl::fromLocalFile(m_readablePath ? m_readablePath->path() : filePath));
}

ReviewMediaPlayerFactory MediaReviewPlayer::factory()
{
    return [](const QString &filePath) { return std::make_unique<MediaReviewPlayer>(filePath); };
}

void MediaReviewPlayer::play()
{
    m_player.play();
}

void MediaReviewPlayer::pause()
{
    m_player.pause();
}

void MediaReviewPlayer::seek(double seconds)
{
    m_pendingPosition = playableMilliseconds(seconds);
    positionWhenSeekable();
}

double MediaReviewPlayer::currentSeconds() const
{
    if (!hasLoadedMedia() || m_pendingPosition || m_isSeeking)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(m_player.position()) / 1000.0;
}

bool MediaReviewPlayer::isPlaying() const
{
    // The framework stays in its playing state for a file it cannot play.
    return m_player.playbackState() == QMediaPlayer::PlayingState
        && m_player.mediaStatus() != QMediaPlayer::InvalidMedia;
}

void MediaReviewPlayer::positionWhenSeekable()
{
    if (!m_pendingPosition || !m_player.isSeekable())
        return;
    const qint64 position = *std::exchange(m_pendingPosition, std::nullopt);
    // The framework reports nothing for a seek to where it already is.
    if (position == m_player.position())
        return;
    m_isSeeking = true;
    m_player.setPosition(position);
}

void MediaReviewPlayer::reportDuration(qint64 milliseconds)
{
    // The framework may refine the duration as it reads on; the first known value is this file's.
    if (m_hasReportedDuration || milliseconds <= 0)
        return;
    m_hasReportedDuration = true;
    emit durationLoaded(static_cast<double>(milliseconds) / 1000.0);
}

bool MediaReviewPlayer::hasLoadedMedia() const
{
    switch (m_player.mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::InvalidMedia:
        return false;
    }
    return false;
}
