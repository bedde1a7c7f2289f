#pragma once

#include <QWidget>

class DeferredRefresh;
class QLabel;
class QToolButton;
class PeopleController;
class ShownTranscriptController;
class TranscriptSessionController;
class SpeakerIdentityList;
class SpeakerMergeControls;
class QUndoStack;

// The Speakers inspector: each speaker's name and person, and merging two speakers.
class TranscriptDetailsView final : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptDetailsView(ShownTranscriptController &shownTranscript,
                                   TranscriptSessionController &transcriptSession, PeopleController &peopleCatalog,
                                   QUndoStack &undoStack, QWidget *parent = nullptr);

    // The merge choice outlives the inspector being closed, but not the transcript it was made for.
    void clearMergeChoice();
    // Each opening of the inspector starts with the merge section folded.
    void collapseMergeSection();

    SpeakerIdentityList *identityList() const { return m_identityList; }
    QLabel *warningText() const { return m_warningText; }
    QToolButton *mergeDisclosure() const { return m_mergeDisclosure; }
    SpeakerMergeControls *mergeControls() const { return m_mergeControls; }

private:
    void refresh();
    void setMergeExpanded(bool expanded);

    ShownTranscriptController &m_shownTranscript;
    TranscriptSessionController &m_transcriptSession;
    PeopleController &m_peopleCatalog;
    QUndoStack &m_undoStack;
    SpeakerIdentityList *m_identityList;
    QWidget *m_warning;
    QLabel *m_warningText;
    QWidget *m_mergeGroup;
    QToolButton *m_mergeArrow;
    QToolButton *m_mergeDisclosure;
    SpeakerMergeControls *m_mergeControls;
    bool m_isMergeExpanded = false;
    DeferredRefresh *m_refresh;
};
