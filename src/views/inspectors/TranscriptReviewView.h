#pragma once

#include "views/widgets/DeferredRefresh.h"

#include <QWidget>

class RecordingsController;
class ReviewController;
class ReviewPlaybackController;
class ShownTranscriptController;
class ReviewBookmarksSection;
class ReviewPlaybackSection;
class ReviewSourceSection;

// The Review inspector: playback of the transcript's media and its bookmarks.
//
// It keeps no state of its own: what it shows comes from the view model and its review player, and each control
// makes one call on one of them. It starts nothing when it is shown; the window prepares review playback when
// the inspector is chosen.
class TranscriptReviewView final : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptReviewView(ShownTranscriptController &shownTranscript, ReviewController &review,
                                  ReviewPlaybackController &playbackController, RecordingsController &recordings,
                                  QWidget *parent = nullptr);

    ReviewSourceSection *sourceSection() const { return m_source; }
    ReviewPlaybackSection *playbackSection() const { return m_playback; }
    ReviewBookmarksSection *bookmarksSection() const { return m_bookmarks; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    ShownTranscriptController &m_shownTranscript;
    ReviewController &m_review;
    ReviewPlaybackController &m_playbackController;
    RecordingsController &m_recordings;
    ReviewSourceSection *m_source;
    ReviewPlaybackSection *m_playback;
    ReviewBookmarksSection *m_bookmarks;
    DeferredRefresh m_refresh{this, [this] { refresh(); }};
};
