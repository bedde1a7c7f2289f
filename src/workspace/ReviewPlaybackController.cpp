/*
 * Keeps at most one media player and mirrors its state into the observed values that views read. A
 * load replaces the player, puts it at the start position and starts the timer; each tick then
 * copies the player's position and playing state back. The duration arrives separately, by signal,
 * and is matched to its load by a generation number.
 */
#include "workspace/ReviewPlaybackController.h"

#include "models/PlaybackTime.h"
#include "workspace/ReviewMediaPlaying.h"

#include <cmath>
#include <limits>

ReviewPlaybackController::ReviewPlaybackController(ReviewMediaPlayerFactory makePlayer, QObject *parent)
    : QObject(parent)
    , m_makePlayer(std::move(makePlayer))
{
    m_positionTimer.setInterval(positionIntervalMilliseconds);
    connect(&m_positionTimer, &QTimer::timeout, this, &ReviewPlaybackController::followPlayer);
}

ReviewPlaybackController::~ReviewPlaybackController() = default;

void ReviewPlaybackController::load(const QString &filePath, double initialPosition)
{
    m_positionTimer.stop();
    if (m_player)
        m_player->pause();
    m_sourceURL.set(filePath);
    m_positionSeconds.set(playableSeconds(initialPosition));
    m_durationSeconds.set(0);
    m_isPlaying.set(false);

    // A load of the same file again is a new load too: only the first duration reported for this one counts,
    // and nothing an earlier player reports reaches it.
    const quint64 load = ++m_loadGeneration;
    m_player = m_makePlayer(filePath);
    connect(m_player.get(), &ReviewMediaPlaying::durationLoaded, this, [this, load](double seconds) {
        if (load != m_loadGeneration || m_durationLoadedGeneration == load)
            return;
        m_durationLoadedGeneration = load;
        m_durationSeconds.set(playableSeconds(seconds));
    });
    // The duration was just reset to 0, so the start position is not cut off by the previous
    // file's length.
    seek(initialPosition);
    m_positionTimer.start();
}

void ReviewPlaybackController::seek(double seconds)
{
    // A duration of 0 means not known yet and sets no upper limit; with 60 known, a seek to 75
    // lands on 60.
    const double upperBound = m_durationSeconds.get() > 0 ? m_durationSeconds.get() : std::numeric_limits<double>::max();
    const double position = std::min(playableSeconds(seconds), upperBound);
    m_positionSeconds.set(position);
    if (m_player)
        m_player->seek(position);
}

void ReviewPlaybackController::togglePlayback()
{
    if (!m_player)
        return;
    if (m_isPlaying.get()) {
        m_player->pause();
        m_isPlaying.set(false);
        return;
    }
    // With a duration of 10, a position of 9.96 is past 9.95 and restarts from 0.
    if (m_durationSeconds.get() > 0 && m_positionSeconds.get() >= m_durationSeconds.get() - restartMarginSeconds)
        seek(0);
    m_player->play();
    m_isPlaying.set(true);
}

void ReviewPlaybackController::unload()
{
    if (m_player)
        m_player->pause();
    m_player.reset();
    // A duration still reported for the dropped load no longer matches and is ignored.
    ++m_loadGeneration;
    m_sourceURL.set(std::nullopt);
    m_positionSeconds.set(0);
    m_durationSeconds.set(0);
    m_isPlaying.set(false);
    m_positionTimer.stop();
}

void ReviewPlaybackController::followPlayer()
{
    if (!m_player)
        return;
    // While the player cannot tell (it loads or seeks) the position stays where it was put.
    if (const double current = m_player->currentSeconds(); std::isfinite(current))
        m_positionSeconds.set(playableSeconds(current));
    // Playback that ends by itself is noticed here, as the player has no signal for it.
    m_isPlaying.set(m_player->isPlaying());
}
