#include "RecordingWorkspaceViewModel.h"

void RecordingWorkspaceViewModel::restartRecordingWatchIfNeeded()
{
    if (m_recordingWatchTask)
        m_recordingWatchTask->request_stop();
    m_recordingWatchTask.reset();
    m_recordingWatchTimer.stop();
    const QList<RecordingSource> sources = m_recordingSourceStore.sources();
    if (std::ranges::none_of(sources, &RecordingSource::isWatching))
        return;
    m_recordingWatchTask = std::stop_source();
    m_recordingWatchTimer.start(m_watchInterval);
}
