/*
 * Ties the play button, time label and slider to the review player in both directions. User input
 * goes to the player as a toggle or a seek, and changes in the player or the transcript come back
 * through showPlayerState(), which redraws all three controls from current values. The slider's
 * signals are blocked during that redraw, so the two directions don't feed each other.
 */
#include "views/inspectors/ReviewPlaybackSection.h"

#include "models/PlaybackTime.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

ReviewPlaybackSection::ReviewPlaybackSection(ShownTranscriptController &shownTranscript, ReviewController &review,
                                             ReviewPlaybackController &playbackController, QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_review(review)
    , m_playbackController(playbackController)
    , m_playPause(new QPushButton(this))
    , m_time(new QLabel(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
{
    auto *column = bareColumn(this, Style::Spacing::relaxed);

    auto *row = new QHBoxLayout;
    row->addWidget(m_playPause);
    row->addStretch(1);
    m_time->setAccessibleName(QStringLiteral("Playback position"));
    Style::apply(m_time, Style::TextStyle::caption, true);
    row->addWidget(m_time);
    column->addLayout(row);

    m_slider->setAccessibleName(QStringLiteral("Review playback position"));
    column->addWidget(m_slider);

    ReviewPlaybackController &player = m_playbackController;
    connect(m_playPause, &QPushButton::clicked, &player, &ReviewPlaybackController::togglePlayback);
    // Every value, also while the thumb is dragged: the player follows the thumb.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // The media is asked for before the seek when the player has no source yet.
        if (!m_playbackController.sourceURL())
            m_review.prepareReviewPlayback();
        // Slider value 125 is a seek to 12.5 seconds.
        m_playbackController.seek(double(value) / sliderStepsPerSecond);
    });
    // Each of these signals leads to the same full redraw, so the order in which they arrive
    // doesn't matter.
    for (auto signal : {&ReviewPlaybackController::sourceURLChanged, &ReviewPlaybackController::positionSecondsChanged,
                        &ReviewPlaybackController::durationSecondsChanged, &ReviewPlaybackController::isPlayingChanged})
        connect(&player, signal, this, &ReviewPlaybackSection::showPlayerState);
    // The saved length comes from the transcript, so another transcript can change the slider's
    // range while the player stays as it is.
    connect(&m_shownTranscript, &ShownTranscriptController::transcriptChanged, this,
            &ReviewPlaybackSection::showPlayerState);
    showPlayerState();
}

double ReviewPlaybackSection::playbackDuration() const
{
    const std::optional<TranscriptDocument> &transcript = m_shownTranscript.transcript();
    // No transcript, or one without a saved length, counts as 0 and leaves the player's duration
    // to decide.
    const double saved = transcript ? playableSeconds(transcript->audioDurationSeconds.value_or(0)) : 0;
    return std::max(m_playbackController.durationSeconds(), saved);
}

void ReviewPlaybackSection::showPlayerState()
{
    const ReviewPlaybackController &player = m_playbackController;
    const bool isLoaded = player.sourceURL().has_value();

    const bool isPlaying = player.isPlaying();
    m_playPause->setText(isPlaying ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_playPause->setIcon(SymbolIcons::icon(isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill")));
    m_playPause->setEnabled(isLoaded);

    const QString position = formatPlaybackTime(player.positionSeconds());
    const QString time = position + QStringLiteral(" / ") + formatPlaybackTime(playbackDuration());
    if (m_time->text() != time)
        m_time->setText(time);

    // Without this, setting the range or value would emit valueChanged and seek the player to the
    // rounded step: at 12.34 seconds the slider holds 123, which would pull playback back to 12.3.
    const QSignalBlocker blocker(m_slider);
    // At least one second, so the range is never empty even when no length is known.
    const double steps = std::max(playbackDuration(), 1.0) * sliderStepsPerSecond;
    // Rounded up so that the last part of a step can be reached: 61.23 seconds give a maximum of
    // 613. The cap comes before the cast because a double too large for int has no defined
    // conversion.
    m_slider->setRange(0, int(std::min(std::ceil(steps), double(std::numeric_limits<int>::max()))));
    // Set after the range, since a slider clamps its value to the range it has at that moment.
    m_slider->setValue(int(std::min(std::round(player.positionSeconds() * sliderStepsPerSecond), double(m_slider->maximum()))));
    m_slider->setEnabled(isLoaded);
    m_slider->setAccessibleDescription(position);
}
