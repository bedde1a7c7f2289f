#pragma once

#include "models/MeetingRecording.h"
#include "models/TranscriptDocument.h"

#include <QWidget>

#include <optional>
#include <utility>

class DeferredRefresh;
class QLabel;
class RecordingChoiceSidebar;
class RecordingMediaCheck;
class RecordingSummarySidebar;
class ArchiveSearchController;
class RecordingImportController;
class RecordingOpeningController;
class RecordingsController;
class ShownTranscriptController;
class StatusAlertsController;
class WorkspaceNavigationController;
class TranscriptArchiveSidebar;
class SegmentedPicker;

// The window's left column: the switch between Recordings and Transcripts, the sidebar that fits what the
// window shows, and the workspace's status line.
class SidebarColumn final : public QWidget {
    Q_OBJECT

public:
    // The controllers it shows and works on.
    struct Controllers {
        WorkspaceNavigationController &navigation;
        RecordingsController &recordings;
        ShownTranscriptController &shownTranscript;
        ArchiveSearchController &archiveSearch;
        RecordingOpeningController &recordingOpening;
        RecordingImportController &recordingImport;
        StatusAlertsController &statusAlerts;
    };

    explicit SidebarColumn(const Controllers &controllers, QWidget *parent = nullptr);

    SegmentedPicker *sectionPicker() const { return m_picker; }
    // The sidebar shown now; null when none fits.
    QWidget *currentSidebar() const;
    // Brings the column up to date with the view model now, rather than at the next turn of the event loop.
    void flush();

private:
    void refresh();
    void chooseSection(bool transcriptArchive);
    // What the file system says about the sidebar's recording: whether it is the included sample, and the file
    // of its saved transcript.
    struct RecordingFiles {
        QString recordingID;
        bool isIncludedSample = false;
        std::optional<QString> savedTranscriptURL;
    };
    // Looked up again only when the recording or what it has saved may have changed: not at a change of the
    // status line, nor at a keystroke in the shown transcript, which the window's thread must not wait on.
    // Its media files are then looked for again, on a worker.
    const RecordingFiles &recordingFiles(const MeetingRecording &recording);
    // Forgets the lookup when another transcript is shown, or none.
    void followShownTranscript();

    Controllers m_controllers;
    DeferredRefresh *m_refresh;
    QWidget *m_pickerRow;
    SegmentedPicker *m_picker;
    RecordingSummarySidebar *m_summarySidebar;
    TranscriptArchiveSidebar *m_archiveSidebar;
    RecordingChoiceSidebar *m_choiceSidebar;
    QLabel *m_status;
    RecordingMediaCheck *m_mediaCheck;
    // None when it must be looked up again.
    std::optional<RecordingFiles> m_recordingFiles;
    // The shown transcript's recording folder and origin, which edits of its text leave as they are.
    std::optional<std::pair<QString, TranscriptDocument::Origin>> m_shownTranscript;
};
