#pragma once

#include "models/ArchiveHealth.h"
#include "services/ArchiveHealthInspector.h"
#include "workspace/ArchiveHealthRefreshing.h"
#include "workspace/Observed.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class StatusReporting;
class WorkspacePlatformPort;

// The archive's health: the last inspection, whether one runs, and its outcome on the status line. Inspections
// run on a worker; only the newest one's outcome is kept. A screen that shows the health subscribes here alone.
class ArchiveHealthController : public QObject, public ArchiveHealthRefreshing {
    Q_OBJECT

public:
    ArchiveHealthController(std::shared_ptr<const ArchiveHealthInspecting> inspector, StatusReporting &statusAlerts,
                            std::shared_ptr<WorkspacePlatformPort> platformPort, QObject *parent = nullptr);
    // The running inspection's outcome, arriving later, finds no one and is dropped.
    ~ArchiveHealthController() override;

    const ArchiveHealthSnapshot &snapshot() const { return m_snapshot.get(); }
    bool isRefreshing() const { return m_isRefreshing.get(); }
    QString statusText() const override;
    // Tells whether the window shows a transcript opened from an archive list: that transcript keeps its own
    // status line when an inspection ends. The navigation that knows is built on this controller, so the
    // workspace wires it afterwards; until then no such transcript shows.
    void setShowsOpenedTranscript(std::function<bool()> showsOpenedTranscript)
    {
        m_showsOpenedTranscript = std::move(showsOpenedTranscript);
    }

    // What an inspection waits for, on a worker, before it reads: the writes of shown transcripts asked for until
    // then, any of which may be of a record it reads. The workspace wires it once its controllers exist; until
    // then nothing is waited for.
    void setWrittenBeforeInspecting(std::function<QFuture<void>()> written) { m_written = std::move(written); }

    void refreshInBackground() override;
    void refreshQuietlyInBackground() override;
    // Takes over from the background refresh, which is dropped, and returns once this one's outcome is applied.
    QCoro::Task<> refresh();
    // Shows the item's first reachable media file in the file manager.
    void revealMedia(const ArchiveHealthItem &item);

signals:
    void snapshotChanged();
    void isRefreshingChanged();

private:
    // Cancels the running refresh, marks one as running, quietly or not, and returns its generation.
    quint64 beginRefresh(bool quietly);
    void startRefreshInBackground(bool quietly);
    QCoro::Task<> runRefresh(quint64 generation, std::stop_token task);
    // The outcome is none when the inspection found the snapshot shown.
    void applyRefresh(const Result<std::optional<ArchiveHealthSnapshot>> &result, quint64 generation);

    std::shared_ptr<const ArchiveHealthInspecting> m_inspector;
    StatusReporting &m_statusAlerts;
    std::shared_ptr<WorkspacePlatformPort> m_platformPort;
    std::function<bool()> m_showsOpenedTranscript = [] { return false; };
    std::function<QFuture<void>()> m_written = [] { return QtFuture::makeReadyFuture(); };

    Observed<ArchiveHealthController, ArchiveHealthSnapshot> m_snapshot{this, &ArchiveHealthController::snapshotChanged};
    Observed<ArchiveHealthController, bool> m_isRefreshing{this, &ArchiveHealthController::isRefreshingChanged};
    std::optional<std::stop_source> m_refreshTask;
    quint64 m_refreshGeneration = 0;
    // The newest refresh leaves the status line alone.
    bool m_isRefreshingQuietly = false;
};
