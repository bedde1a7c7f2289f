#pragma once

#include <QWidget>

class QLabel;

// The sidebar beside the archive screens: how many transcripts are saved, and a way to import a folder.
class TranscriptArchiveSidebar final : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptArchiveSidebar(QWidget *parent = nullptr);

    void setSavedTranscriptCount(qsizetype count);

signals:
    void importRequested();

private:
    QLabel *m_count;
};
