/*
 * Stacks the source, playback and bookmarks sections in one scrolling column and tells two of them
 * when to read their data again. Signals from four controllers and the show event all end in
 * m_refresh, whose callback is refresh(). That restates the source and bookmarks sections; the
 * playback section is not part of it and works from the controllers it was given. The constructor
 * does not refresh, so the first request normally comes from being shown.
 */
#include "views/inspectors/TranscriptReviewView.h"

#include "views/inspectors/ReviewBookmarksSection.h"
#include "views/inspectors/ReviewPlaybackSection.h"
#include "views/inspectors/ReviewSourceSection.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/Divider.h"
#include "views/widgets/Style.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TranscriptReviewView::TranscriptReviewView(ShownTranscriptController &shownTranscript, ReviewController &review,
                                           ReviewPlaybackController &playbackController,
                                           RecordingsController &recordings, QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_review(review)
    , m_playbackController(playbackController)
    , m_recordings(recordings)
{
    auto *scrollArea = new QScrollArea(this);
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrollArea);

    // The layout is set on the content before setWidget() is called below. QScrollArea requires
    // that order; a layout added afterwards would leave the content invisible.
    auto *content = new QWidget(scrollArea);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Style::margins(Style::Spacing::section));
    column->setSpacing(Style::Spacing::block);

    auto *title = new QLabel(QStringLiteral("Review"), content);
    Style::apply(title, Style::TextStyle::title2);
    column->addWidget(title);

    m_source = new ReviewSourceSection(m_shownTranscript, m_review, content);
    column->addWidget(m_source);
    column->addWidget(makeDivider(Qt::Horizontal, content));
    m_playback = new ReviewPlaybackSection(m_shownTranscript, m_review, m_playbackController, content);
    column->addWidget(m_playback);
    column->addWidget(makeDivider(Qt::Horizontal, content));
    m_bookmarks = new ReviewBookmarksSection(m_shownTranscript, m_review, m_playbackController, content);
    column->addWidget(m_bookmarks);
    // Takes up spare height so that the sections stay together at the top.
    column->addStretch(1);
    scrollArea->setWidget(content);

    // The signals share one request because refresh() does not depend on which of them arrived.
    connect(&m_shownTranscript, &ShownTranscriptController::transcriptChanged, &m_refresh, &DeferredRefresh::request);
    connect(&m_review, &ReviewController::selectedReviewSourceIDChanged, &m_refresh, &DeferredRefresh::request);
    connect(&m_recordings, &RecordingsController::recordingChanged, &m_refresh, &DeferredRefresh::request);
    // A load or an unload follows every change of source and every relink.
    connect(&m_playbackController, &ReviewPlaybackController::sourceURLChanged, &m_refresh, &DeferredRefresh::request);
}

// Asks for a refresh through m_refresh, the same path as the signals, instead of calling refresh()
// inside the event.
void TranscriptReviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The media file may have come back or gone while the inspector was away.
    m_refresh.request();
}


// Uses the section pointers without a check; the constructor sets them before it connects anything
// to m_refresh.
void TranscriptReviewView::refresh()
{
    m_source->refresh();
    m_bookmarks->refresh();
}
