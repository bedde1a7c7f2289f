#pragma once

#include "models/MeetingRecording.h"
#include "models/SourceArtifact.h"
#include "models/TranscriptDocument.h"
#include "services/ExistingTranscriptImporting.h"
#include "workspace/Observed.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class RecordingsController;
class ShownTranscriptController;
class StatusReporting;
class TranscriptFileStore;

// Transcripts made elsewhere for the open recording: the files found beside it that could become its transcript,
// and the promotion of one of them. Finding them and reading one run on a worker; a recording opened since
// takes the offers over.
class ExistingTranscriptIntakeController : public QObject {
    Q_OBJECT

public:
    struct Collaborators {
        std::shared_ptr<const ExistingTranscriptImporting> importer;
        std::shared_ptr<const TranscriptFileStore> store;
        std::function<QDateTime()> now;
    };

    ExistingTranscriptIntakeController(Collaborators collaborators, RecordingsController &recordings,
                                       StatusReporting &statusAlerts, ShownTranscriptController &shown,
                                       QObject *parent = nullptr);
    // Stops the running search and promotion; their results, arriving later, find no one and are dropped.
    ~ExistingTranscriptIntakeController() override;

    const QList<SourceArtifact> &candidates() const { return m_candidates.get(); }
    bool isDiscovering() const { return m_isDiscovering.get(); }
    bool isPromoting() const { return m_isPromoting.get(); }

    void discoverCandidates(const MeetingRecording &recording);
    void promote(const SourceArtifact &candidate);
    QCoro::Task<> promoteAndWait(SourceArtifact candidate);
    // Drops the running search and promotion and the offers: another recording is opened.
    void cancel();
    // The open recording has a transcript of its own: nothing is offered in its place.
    void clearCandidates() { m_candidates.set({}); }

signals:
    void candidatesChanged();
    void isDiscoveringChanged();
    void isPromotingChanged();
    // A promoted transcript was saved in the archive.
    void promotionSaved();
    // The promoted transcript is shown, made from the supporting file named (none when its origin is unknown).
    void promotedTranscriptShown(const std::optional<QString> &sourceArtifactID);

private:
    QCoro::Task<> runDiscovery(MeetingRecording recording, quint64 generation, std::stop_token task);
    QCoro::Task<> runPromotion(SourceArtifact candidate, std::stop_source task);
    void finishPromotion(const Result<TranscriptDocument> &promoted, const MeetingRecording &recording);

    std::shared_ptr<const ExistingTranscriptImporting> m_importer;
    std::shared_ptr<const TranscriptFileStore> m_store;
    std::function<QDateTime()> m_now;
    RecordingsController &m_recordings;
    StatusReporting &m_statusAlerts;
    ShownTranscriptController &m_shown;

    Observed<ExistingTranscriptIntakeController, QList<SourceArtifact>> m_candidates{
        this, &ExistingTranscriptIntakeController::candidatesChanged};
    Observed<ExistingTranscriptIntakeController, bool> m_isDiscovering{
        this, &ExistingTranscriptIntakeController::isDiscoveringChanged};
    Observed<ExistingTranscriptIntakeController, bool> m_isPromoting{
        this, &ExistingTranscriptIntakeController::isPromotingChanged};

    std::optional<std::stop_source> m_discoveryTask;
    std::optional<std::stop_source> m_promotionTask;
    quint64 m_discoveryGeneration = 0;
};
