#pragma once

#include "workspace/Observed.h"
#include "workspace/ReviewMediaPlayerFactory.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class ReviewMediaPlaying;

// The one review player of the application: plays one media file of the open transcript and publishes which
// file is loaded, the position, the duration and whether it plays. The view model loads, unloads and
// positions it; the review views play, pause and seek it directly. Main thread only.
//
// Each change signal is emitted only when its value really changed, so a paused player redraws nothing.
class ReviewPlaybackController : public QObject {
    Q_OBJECT

public:
    explicit ReviewPlaybackController(ReviewMediaPlayerFactory makePlayer, QObject *parent = nullptr);
    ~ReviewPlaybackController() override;

    const std::optional<QString> &sourceURL() const { return m_sourceURL.get(); }
    double positionSeconds() const { return m_positionSeconds.get(); }
    double durationSeconds() const { return m_durationSeconds.get(); }
    bool isPlaying() const { return m_isPlaying.get(); }

    // A new player for the file, paused at the position (0 when it is no playable time); the duration is looked
    // up anew, also when the same file is loaded again.
    void load(const QString &filePath, double initialPosition);
    // Clamped to 0 and, once the duration is known, to the duration; a time that is no playable time gives 0.
    // Without a loaded file only the position moves, so a source whose file is missing keeps its place.
    void seek(double seconds);
    // Pauses a playing player; otherwise plays, from the beginning when the position is at the end.
    void togglePlayback();
    void unload();

    static constexpr int positionIntervalMilliseconds = 200;
    // How close to the end a paused position counts as the end.
    static constexpr double restartMarginSeconds = 0.05;

signals:
    void sourceURLChanged();
    void positionSecondsChanged();
    void durationSecondsChanged();
    void isPlayingChanged();

private:
    void followPlayer();

    ReviewMediaPlayerFactory m_makePlayer;
    std::unique_ptr<ReviewMediaPlaying> m_player;
    QTimer m_positionTimer;
    // Counts loads and unloads; the duration is taken from the current load only, and once.
    quint64 m_loadGeneration = 0;
    quint64 m_durationLoadedGeneration = 0;

    Observed<ReviewPlaybackController, std::optional<QString>> m_sourceURL{this, &ReviewPlaybackController::sourceURLChanged};
    Observed<ReviewPlaybackController, double> m_positionSeconds{this, &ReviewPlaybackController::positionSecondsChanged};
    Observed<ReviewPlaybackController, double> m_durationSeconds{this, &ReviewPlaybackController::durationSecondsChanged};
    Observed<ReviewPlaybackController, bool> m_isPlaying{this, &ReviewPlaybackController::isPlayingChanged};
};
