#pragma once

#include "models/TranscriptDocument.h"
#include "views/transcript/TranscriptInspector.h"

#include <QWidget>

#include <optional>

class DeferredRefresh;
class QStackedWidget;
class QUndoStack;
class QVBoxLayout;
class PeopleController;
class RecordingsController;
class ReviewController;
class ReviewPlaybackController;
class SampleArchiveController;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptSessionController;
class WorkspacePlatformPort;
class SourceArtifactsView;
class SpeakerRepairBar;
class StructuredTranscriptEditor;
class TranscriptDetailsView;
class TranscriptReviewView;
class TranscriptWorkspaceHeader;
struct ReviewBookmark;

// The pane of the open transcript: its header, the editor of its turns with the speaker repair bar below
// while turns are selected, and at most one inspector at the right edge (Speakers, Review or Supporting
// Files). The choice of inspector lasts while transcripts of the same recording are shown, whichever pane
// the window shows meanwhile; showing another recording's transcript, or none, closes the inspector and
// forgets a half-made speaker merge.
class TranscriptWorkspace final : public QWidget {
    Q_OBJECT

public:
    static constexpr int speakersInspectorWidth = 330;
    static constexpr int reviewInspectorWidth = 350;
    static constexpr int supportingFilesInspectorWidth = 330;
    // The least room the editor column needs beside an open inspector to read and edit a turn.
    static constexpr int editorMinimumWidth = 320;
    static constexpr int inspectorWidth(TranscriptInspector inspector)
    {
        switch (inspector) {
        case TranscriptInspector::speakers:
            return speakersInspectorWidth;
        case TranscriptInspector::review:
            return reviewInspectorWidth;
        case TranscriptInspector::supportingFiles:
            return supportingFilesInspectorWidth;
        }
        return 0;
    }

    // The controllers it shows and works on.
    struct Controllers {
        ShownTranscriptController &shownTranscript;
        TranscriptSessionController &transcriptSession;
        PeopleController &peopleCatalog;
        ReviewController &review;
        ReviewPlaybackController &playbackController;
        RecordingsController &recordings;
        StatusAlertsController &statusAlerts;
        WorkspacePlatformPort &platformPort;
        SampleArchiveController &sampleArchive;
    };

    TranscriptWorkspace(const Controllers &controllers, QUndoStack &undoStack, QWidget *parent = nullptr);

    std::optional<TranscriptInspector> activeInspector() const { return m_activeInspector; }
    // Opens the inspector (closing any other), or closes whichever is open.
    void setActiveInspector(std::optional<TranscriptInspector> inspector);
    // The room the open inspector takes from the editor; 0 while none is open.
    int openInspectorWidth() const;

    TranscriptWorkspaceHeader *header() const { return m_header; }
    StructuredTranscriptEditor *editor() const { return m_editor; }
    // Null while no turn is selected.
    SpeakerRepairBar *repairBar() const;
    // The inspector shown now; null when none is.
    QWidget *inspectorView() const;

signals:
    void activeInspectorChanged();

private:
    void refresh();
    void transcriptChanged();
    void recreateRepairBar();
    void seekToTimestamp(double seconds);
    void navigateToBookmark(const ReviewBookmark &bookmark);
    void selectedSourceArtifactChanged();
    void clearUndoThen(void (SampleArchiveController::*operation)());

    Controllers m_controllers;
    QUndoStack &m_undoStack;
    DeferredRefresh *m_refresh;
    std::optional<TranscriptInspector> m_activeInspector;
    // The recording folder of the transcript shown when last looked; none while none is shown.
    std::optional<QString> m_transcriptFolder;
    // The shown document as it was when first shown: whether it came without speech.
    std::optional<TranscriptDocument::Identity> m_identityCheckedForSpeech;
    bool m_cameWithoutSpeech = false;

    TranscriptWorkspaceHeader *m_header;
    StructuredTranscriptEditor *m_editor;
    QWidget *m_noSpeech;
    QVBoxLayout *m_repairBarSlot;
    SpeakerRepairBar *m_repairBar = nullptr;
    QWidget *m_inspectorPanel;
    QStackedWidget *m_inspectors;
    TranscriptDetailsView *m_detailsView;
    TranscriptReviewView *m_reviewView;
    SourceArtifactsView *m_sourceArtifactsView;
};
