#pragma once

#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"

#include <QSet>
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
        bool isSavedTranscriptUnreadable = false;
        RecordingStatus recordingStatus = RecordingStatus::notTranscribed;
        std::optional<QString> recordingStatusDetail{};
        // The recording's audio and video files that are no longer where its folder was read.
        QSet<QString> missingMediaPaths{};
    };

    explicit RecordingSummarySidebar(QWidget *parent = nullptr);

    void setValues(const Values &values);

    // The texts of the metric rows. A row whose files are missing says so in place of naming them.
    struct MediaSummary {
        QString text;
        bool isMissing = false;
    };
    static MediaSummary transcriptionSource(const MeetingRecording &recording, const QSet<QString> &missingPaths);
    static MediaSummary videoSummary(const MeetingRecording &recording, const QSet<QString> &missingPaths);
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
