#pragma once

#include <QWidget>

class QLabel;

// The sidebar beside the recording list: how many recordings are listed, and a way to import another folder.
class RecordingChoiceSidebar final : public QWidget {
    Q_OBJECT

public:
    explicit RecordingChoiceSidebar(QWidget *parent = nullptr);

    // `recordingCount` leaves the included sample out.
    void setValues(qsizetype recordingCount, bool hasIncludedSample);

    static QString summary(qsizetype recordingCount, bool hasIncludedSample);

signals:
    void importRequested();

private:
    QLabel *m_summary;
    QLabel *m_hint;
};
