#pragma once

#include "models/SourceArtifact.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class ExistingTranscriptIntakeView;
class QLabel;
class DeferredRefresh;
class QWidget;
class ArchiveSearchController;
class RecordingMediaCheck;
class ExistingTranscriptIntakeController;
class RecordingsController;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptionController;
class SymbolLabel;
struct MeetingRecording;

// The summary of an open recording that has no transcript yet, with the ways to make one.
class RecordingReadyView final : public QWidget {
    Q_OBJECT

public:
    // The controllers it shows and works on.
    struct Controllers {
        ArchiveSearchController &archiveSearch;
        ExistingTranscriptIntakeController &existingTranscriptIntake;
        RecordingsController &recordings;
        ShownTranscriptController &shownTranscript;
        StatusAlertsController &statusAlerts;
        TranscriptionController &transcription;
    };

    explicit RecordingReadyView(const Controllers &controllers, QWidget *parent = nullptr);

    // How much of the recording will be transcribed, as this screen words it; media gone from its folder since it
    // was read is told in the archive health's words rather than called ready.
    static QString audioSummary(const MeetingRecording &recording, const QSet<QString> &missingPaths = {});
    // The confirmation's message for promoting the file.
    static QString promotionConfirmation(const SourceArtifact &artifact);

private:
    void refresh();
    void refreshProgress();
    void askToPromote(const SourceArtifact &artifact);

    Controllers m_controllers;
    DeferredRefresh *m_refresh;
    DeferredRefresh *m_progressRefresh;
    RecordingMediaCheck *m_mediaCheck;
    // The recording whose media the check was last asked about.
    QString m_checkedRecordingID;
    SymbolLabel *m_title;
    SymbolLabel *m_folderPath;
    SymbolLabel *m_indexedFiles;
    SymbolLabel *m_status;
    SymbolLabel *m_audio;
    SymbolLabel *m_textFiles;
    SymbolLabel *m_savedTranscript;
    QWidget *m_progressRow;
    QLabel *m_progressText;
    QWidget *m_checkingRow;
    ExistingTranscriptIntakeView *m_intake;
    // The file whose promotion waits for the user's answer.
    std::optional<SourceArtifact> m_pendingPromotion;
};
