#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class ReviewController;
class ReviewPlaybackController;
class ShownTranscriptController;

// The Review inspector's player controls: play or pause, the position against the length, and the slider that
// seeks while it is dragged. It follows the review player's own values, which change up to five times a second
// while playing, and the saved length of the open transcript.
class ReviewPlaybackSection final : public QWidget {
    Q_OBJECT

public:
    explicit ReviewPlaybackSection(ShownTranscriptController &shownTranscript, ReviewController &review,
                                   ReviewPlaybackController &playbackController, QWidget *parent = nullptr);

    // The longer of the player's duration and the transcript's saved one, so the slider spans the meeting before
    // the media has been looked at, and also when it cannot be.
    double playbackDuration() const;

    // The slider counts in these steps of a second.
    static constexpr int sliderStepsPerSecond = 10;

private:
    void showPlayerState();

    ShownTranscriptController &m_shownTranscript;
    ReviewController &m_review;
    ReviewPlaybackController &m_playbackController;
    QPushButton *m_playPause;
    QLabel *m_time;
    QSlider *m_slider;
};
