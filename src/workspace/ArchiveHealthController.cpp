#include "workspace/ArchiveHealthController.h"

#include "workspace/BackgroundWork.h"
#include "workspace/CountedNoun.h"
#include "workspace/StatusReporting.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QHash>
#include <QPointer>

namespace {

// The inspection's snapshot with every record found as `shown` has it replaced by the shown one, so that they
// share their transcripts; none when it is the shown snapshot itself. The duplicates decoded by the inspection
// are freed here, on the worker: ten thousand transcripts take longer to free than a frame lasts.
std::optional<ArchiveHealthSnapshot> sharingShownRecords(ArchiveHealthSnapshot inspected, const ArchiveHealthSnapshot &shown)
{
    QHash<QString, qsizetype> shownAt;
    shownAt.reserve(shown.items.size());
    for (qsizetype index = 0; index < shown.items.size(); ++index)
        shownAt.insert(shown.items.at(index).id, index);
    for (ArchiveHealthItem &item : inspected.items) {
        const auto found = shownAt.constFind(item.id);
        if (found != shownAt.constEnd() && shown.items.at(*found) == item)
            item = shown.items.at(*found);
    }
    if (inspected == shown)
        return std::nullopt;
    return inspected;
}

QCoro::Task<Result<std::optional<ArchiveHealthSnapshot>>> inspect(std::shared_ptr<const ArchiveHealthInspecting> inspector,
                                                                  ArchiveHealthSnapshot shown, QFuture<void> written)
{
    // The inspection cannot be interrupted; a refresh that no longer wants it drops its outcome.
    QFuture<Result<std::optional<ArchiveHealthSnapshot>>> inspecting = runInBackgroundAfter(
        written, BackgroundPriority::utility,
        [inspector, shown = std::move(shown)]() -> Result<std::optional<ArchiveHealthSnapshot>> {
            Result<ArchiveHealthSnapshot> inspected = inspector->inspect();
            if (!inspected)
                return std::unexpected(inspected.error());
            return sharingShownRecords(std::move(*inspected), shown);
        });
    // From the event loop: a refresh's outcome applied inside the call that asked for it would end the refresh
    // before its caller could see it running.
    // Awaited from a local: g++ 12 destroys temporaries inside a co_await expression twice.
    QCoro::Task<Result<std::optional<ArchiveHealthSnapshot>>> taking = takeResultFromEventLoop(inspecting);
    Result<std::optional<ArchiveHealthSnapshot>> snapshot = co_await taking;
    co_return snapshot;
}

} // namespace

ArchiveHealthController::ArchiveHealthController(std::shared_ptr<const ArchiveHealthInspecting> inspector,
                                                 StatusReporting &statusAlerts,
                                                 std::shared_ptr<WorkspacePlatformPort> platformPort, QObject *parent)
    : QObject(parent)
    , m_inspector(std::move(inspector))
    , m_statusAlerts(statusAlerts)
    , m_platformPort(std::move(platformPort))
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

quint64 ArchiveHealthController::beginRefresh(bool quietly)
{
    if (m_refreshTask)
        m_refreshTask->request_stop();
    m_isRefreshingQuietly = quietly;
    m_isRefreshing.set(true);
    return ++m_refreshGeneration;
}

void ArchiveHealthController::refreshInBackground()
{
    startRefreshInBackground(false);
}

void ArchiveHealthController::refreshQuietlyInBackground()
{
    startRefreshInBackground(true);
}

void ArchiveHealthController::startRefreshInBackground(bool quietly)
{
    const quint64 generation = beginRefresh(quietly);
    const std::stop_source task;
    m_refreshTask = task;
    runRefresh(generation, task.get_token());
}

QCoro::Task<> ArchiveHealthController::refresh()
{
    // The running background refresh is cancelled but keeps its handle; this one is awaited by its caller.
    // A token that is never stopped: only a newer generation drops this refresh's outcome.
    const quint64 generation = beginRefresh(false);
    QCoro::Task<> refreshing = runRefresh(generation, std::stop_token());
    co_await refreshing;
}

QCoro::Task<> ArchiveHealthController::runRefresh(quint64 generation, std::stop_token task)
{
    const QPointer self(this);
    // Awaited from a local: g++ 12 destroys temporaries inside a co_await expression twice.
    // Only the newest refresh is applied, and only an applied refresh changes the snapshot: the one shown now
    // is the one shown when this outcome is applied.
    QCoro::Task<Result<std::optional<ArchiveHealthSnapshot>>> inspection = inspect(m_inspector, m_snapshot.get(), m_written());
    const Result<std::optional<ArchiveHealthSnapshot>> result = co_await inspection;
    if (!self || task.stop_requested())
        co_return;
    applyRefresh(result, generation);
}

void ArchiveHealthController::applyRefresh(const Result<std::optional<ArchiveHealthSnapshot>> &result,
                                           quint64 generation)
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
    if (*result)
        m_snapshot.set(**result);
    // A transcript opened from an archive list keeps its own status line, and so does the change that asked.
    if (m_showsOpenedTranscript() || m_isRefreshingQuietly)
        return;
    m_statusAlerts.setStatusText(statusText());
}
