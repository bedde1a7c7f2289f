#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

class DeferredRefresh;
class QComboBox;
class QPushButton;
class QUndoStack;
class ShownTranscriptController;
class TranscriptSessionController;

// The Speakers inspector's section that relabels every block of one speaker label with another, after a
// confirmation that counts the blocks, and undoes the last reassignment or merge.
class SpeakerMergeControls final : public QWidget {
    Q_OBJECT

public:
    SpeakerMergeControls(ShownTranscriptController &shownTranscript, TranscriptSessionController &transcriptSession,
                         QUndoStack &undoStack, QWidget *parent);

    // Forgets both chosen labels.
    void clearChoice();

    QComboBox *sourcePicker() const { return m_sourcePicker; }
    QComboBox *targetPicker() const { return m_targetPicker; }
    QPushButton *mergeButton() const { return m_mergeButton; }
    QPushButton *undoButton() const { return m_undoButton; }
    // The confirmation while a merge waits for it.
    QMessageBox *confirmation() const { return m_confirmation; }

private:
    struct PendingMerge {
        QString source;
        QString target;
        qsizetype blockCount = 0;
    };

    void refresh();
    void confirmMerge();
    void merge(const PendingMerge &pending);
    qsizetype mergeSourceBlockCount() const;

    ShownTranscriptController &m_shownTranscript;
    TranscriptSessionController &m_transcriptSession;
    QUndoStack &m_undoStack;
    QString m_mergeSource;
    QString m_mergeTarget;

    QComboBox *m_sourcePicker;
    QComboBox *m_targetPicker;
    QPushButton *m_mergeButton;
    QPushButton *m_undoButton;
    QPointer<QMessageBox> m_confirmation;
    DeferredRefresh *m_refresh;
};
