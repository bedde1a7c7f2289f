#pragma once

#include <QWidget>

class QToolButton;

// The switch between the window's two sections, Recordings and Transcripts. It only shows the section it is
// told and reports the user's choice; the owner asks the view model to switch and tells it the section that
// is current afterwards, which is unchanged when the switch was refused.
class WorkspaceSectionPicker final : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceSectionPicker(QWidget *parent = nullptr);

    void setTranscriptArchiveSelected(bool selected);
    bool isTranscriptArchiveSelected() const { return m_isTranscriptArchiveSelected; }

    QToolButton *recordingsSegment() const { return m_recordings; }
    QToolButton *transcriptsSegment() const { return m_transcripts; }

signals:
    // True for the Transcripts section, false for Recordings.
    void sectionChosen(bool transcriptArchive);

private:
    void choose(bool transcriptArchive);

    bool m_isTranscriptArchiveSelected = false;
    QToolButton *m_recordings;
    QToolButton *m_transcripts;
};
