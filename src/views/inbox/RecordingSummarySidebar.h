#pragma once

#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"

#include <QWidget>

#include <optional>

class ElidedLabel;
class QLabel;
class SidebarMetric;

// The sidebar beside one recording: what it is, where it lies, what it holds, and its status.
class RecordingSummarySidebar final : public QWidget {
    Q_OBJECT

public:
    struct Values {
        MeetingRecording recording{};
        bool isIncludedSample = false;
        std::optional<QString> savedTranscriptURL{};
        RecordingStatus recordingStatus = RecordingStatus::notTranscribed;
        std::optional<QString> recordingStatusDetail{};
    };

    explicit RecordingSummarySidebar(QWidget *parent = nullptr);

    void setValues(const Values &values);

    // The texts of the metric rows.
    static QString transcriptionSource(const MeetingRecording &recording);
    static QString videoSummary(const MeetingRecording &recording);
    static QString supportSummary(qsizetype fileCount);

signals:
    void revealRequested();
    void importRequested();

private:
    QLabel *m_kind;
    ElidedLabel *m_folderName;
    ElidedLabel *m_location;
    SidebarMetric *m_status;
    SidebarMetric *m_transcriptionSource;
    SidebarMetric *m_video;
    SidebarMetric *m_textFiles;
    SidebarMetric *m_savedTranscript;
};
