#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The search over every saved transcript: the field, the person filter and the results.
class TranscriptArchiveSearchView final : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptArchiveSearchView(RecordingWorkspaceViewModel &viewModel, bool autoFocus,
                                         QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
    bool m_autoFocus;
};
