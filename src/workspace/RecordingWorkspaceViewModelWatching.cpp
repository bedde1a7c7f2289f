/*
 * Stores a source's watching state, reloads the remembered sources, then shows the watch's notice,
 * or clears the status text.
 */
#include "workspace/RecordingWorkspaceViewModel.h"

#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/StatusAlertsController.h"

#include <QPointer>

QCoro::Task<> RecordingWorkspaceViewModel::setWatching(bool watching, QString sourceID)
{
    // The view model may be destroyed during either wait, so this is checked before members are
    // used again.
    const QPointer self(this);
    const bool stored = co_await m_watching->storeWatching(watching, std::move(sourceID));
    if (!self || !stored)
        co_return;
    co_await m_recordingImport->loadRememberedRecordingSourcesInBackground(false);
    if (!self)
        co_return;
    m_statusAlerts->setStatusText(m_watching->watchedRecordingNotice().value_or(QString()));
}
