#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The Review inspector: playback of the transcript's media and its bookmarks.
class TranscriptReviewView final : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptReviewView(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
};
