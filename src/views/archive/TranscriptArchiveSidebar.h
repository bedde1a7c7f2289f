#pragma once

#include <QWidget>

#include <optional>

class QLabel;

// The sidebar beside the archive screens: how many transcripts are saved, and a way to import a folder.
class TranscriptArchiveSidebar final : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptArchiveSidebar(QWidget *parent = nullptr);

    // "Counting…" while the count is not known yet.
    void setSavedTranscriptCount(std::optional<qsizetype> count);

signals:
    void importRequested();

private:
    QLabel *m_count;
};
