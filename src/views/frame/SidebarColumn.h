#pragma once

#include "models/MeetingRecording.h"

#include <QWidget>

#include <optional>

class DeferredRefresh;
class QLabel;
class RecordingChoiceSidebar;
class RecordingSummarySidebar;
class RecordingWorkspaceViewModel;
class TranscriptArchiveSidebar;
class SegmentedPicker;

// The window's left column: the switch between Recordings and Transcripts, the sidebar that fits what the
// window shows, and the workspace's status line.
class SidebarColumn final : public QWidget {
    Q_OBJECT

public:
    explicit SidebarColumn(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

    SegmentedPicker *sectionPicker() const { return m_picker; }
    // The sidebar shown now; null when none fits.
    QWidget *currentSidebar() const;
    // Brings the column up to date with the view model now, rather than at the next turn of the event loop.
    void flush();

private:
    void refresh();
    void chooseSection(bool transcriptArchive);
    // The file of the sidebar recording's saved transcript, looked up again only when the recording or what
    // it has saved may have changed, not at every change of the status line.
    std::optional<QString> savedTranscriptURL(const MeetingRecording &recording, bool isSample);

    RecordingWorkspaceViewModel &m_viewModel;
    DeferredRefresh *m_refresh;
    QWidget *m_pickerRow;
    SegmentedPicker *m_picker;
    RecordingSummarySidebar *m_summarySidebar;
    TranscriptArchiveSidebar *m_archiveSidebar;
    RecordingChoiceSidebar *m_choiceSidebar;
    QLabel *m_status;
    std::optional<QString> m_savedTranscriptURL;
    // The recording the lookup above was made for; none when it must be made again.
    std::optional<QString> m_savedTranscriptRecordingID;
};
