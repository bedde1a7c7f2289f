#pragma once

#include "services/TranscriptStore.h"

#include <memory>

class PeopleController;
class RecordingsController;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptSessionController;
class UnsavedWrites;
class WorkspaceFixture;

// The people catalog and the controllers it is built on, the shown transcript and its session, built alone over a
// WorkspaceFixture's archive on the recording list, the status line and the unsaved writes they stand on: what the
// tests of the speaker views and of the archive's person filter need, without the whisper tool, the search or the
// watched folders of the whole assembly. The catalog is read before a test looks.
class PeopleControllers {
public:
    explicit PeopleControllers(WorkspaceFixture &fixture);
    ~PeopleControllers();

    StatusAlertsController &statusAlerts() { return *m_statusAlerts; }
    RecordingsController &recordings() { return *m_recordings; }
    ShownTranscriptController &shownTranscript() { return *m_shownTranscript; }
    const ShownTranscriptController &shownTranscript() const { return *m_shownTranscript; }
    TranscriptSessionController &transcriptSession() { return *m_transcriptSession; }
    PeopleController &peopleCatalog() { return *m_peopleCatalog; }
    const TranscriptStore &store() const { return m_store; }

private:
    TranscriptStore m_store;
    std::unique_ptr<StatusAlertsController> m_statusAlerts;
    std::unique_ptr<UnsavedWrites> m_unsavedWrites;
    std::unique_ptr<RecordingsController> m_recordings;
    std::unique_ptr<ShownTranscriptController> m_shownTranscript;
    std::unique_ptr<TranscriptSessionController> m_transcriptSession;
    std::unique_ptr<PeopleController> m_peopleCatalog;
};
