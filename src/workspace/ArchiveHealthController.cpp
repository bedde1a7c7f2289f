#include "workspace/ArchiveHealthController.h"

#include "workspace/BackgroundWork.h"
#include "workspace/CountedNoun.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace {

QCoro::Task<Result<ArchiveHealthSnapshot>> inspect(std::shared_ptr<const ArchiveHealthInspecting> inspector)
{
    // The inspection cannot be interrupted; a refresh that no longer wants it drops its outcome.
    QFuture<Result<ArchiveHealthSnapshot>> inspecting =
        runInBackground(BackgroundPriority::utility, [inspector] { return inspector->inspect(); });
    Result<ArchiveHealthSnapshot> snapshot = co_await inspecting;
    co_return snapshot;
}

} // namespace

ArchiveHealthController::ArchiveHealthController(std::shared_ptr<const ArchiveHealthInspecting> inspector,
                                                 StatusAlertsController &statusAlerts,
                                                 std::shared_ptr<WorkspacePlatformPort> platformPort,
                                                 std::function<bool()> showsOpenedTranscript, QObject *parent)
    : QObject(parent)
    , m_inspector(std::move(inspector))
    , m_statusAlerts(statusAlerts)
    , m_platformPort(std::move(platformPort))
    , m_showsOpenedTranscript(std::move(showsOpenedTranscript))
{
}

ArchiveHealthController::~ArchiveHealthController()
{
    if (m_refreshTask)
        m_refreshTask->request_stop();
}

QString ArchiveHealthController::statusText() const
{
    const qsizetype count = m_snapshot.get().items.size();
    if (count == 0)
        return QStringLiteral("No saved transcript records found");
    return countedNoun(count, QStringLiteral("archive item")) + QStringLiteral(" inspected");
}

void ArchiveHealthController::revealMedia(const ArchiveHealthItem &item)
{
    const QList<ArchiveHealthMediaReference> reachable = item.reachableMediaReferences();
    if (!reachable.isEmpty() && reachable.first().url)
        m_platformPort->revealInFileManager(*reachable.first().url);
}

quint64 ArchiveHealthController::beginRefresh()
{
    if (m_refreshTask)
        m_refreshTask->request_stop();
    m_isRefreshing.set(true);
    return ++m_refreshGeneration;
}

void ArchiveHealthController::refreshInBackground()
{
    const quint64 generation = beginRefresh();
    const std::stop_source task;
    m_refreshTask = task;
    runRefresh(generation, task.get_token());
}

QCoro::Task<> ArchiveHealthController::refresh()
{
    // The running background refresh is cancelled but keeps its handle; this one is awaited by its caller.
    // A token that is never stopped: only a newer generation drops this refresh's outcome.
    QCoro::Task<> refreshing = runRefresh(beginRefresh(), std::stop_token());
    co_await refreshing;
}

QCoro::Task<> ArchiveHealthController::runRefresh(quint64 generation, std::stop_token task)
{
    const QPointer self(this);
    // Awaited from a local: g++ 12 destroys temporaries inside a co_await expression twice.
    QCoro::Task<Result<ArchiveHealthSnapshot>> inspection = inspect(m_inspector);
    const Result<ArchiveHealthSnapshot> result = co_await inspection;
    if (!self || task.stop_requested())
        co_return;
    applyRefresh(result, generation);
}

void ArchiveHealthController::applyRefresh(const Result<ArchiveHealthSnapshot> &result, quint64 generation)
{
    // A newer refresh owns the flag and the outcome.
    if (generation != m_refreshGeneration)
        return;
    m_isRefreshing.set(false);
    if (!result) {
        m_statusAlerts.reportFailure(QStringLiteral("Archive Health could not finish inspecting local files: ")
                                         + result.error().message,
                                     QStringLiteral("Archive health inspection failed"));
        return;
    }
    m_snapshot.set(*result);
    // A transcript opened from an archive list keeps its own status line.
    if (m_showsOpenedTranscript())
        return;
    m_statusAlerts.setStatusText(statusText());
}
