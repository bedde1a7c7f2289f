#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The screen of the transcripts section: the archive search under its title and surface switch.
class SavedTranscriptSearchView final : public QWidget {
    Q_OBJECT

public:
    explicit SavedTranscriptSearchView(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);
};
