#include "workspace/TranscriptionController.h"

#include "models/DurationFormat.h"
#include "workspace/StatusAlertsController.h"

void TranscriptionController::startTimer()
{
    m_timer.stop();
    m_transcriptionElapsedSeconds.set(0);
    m_startedAt = m_collaborators.now();
    m_timer.start();
}

void TranscriptionController::showElapsedTime()
{
    // Elapsed wall-clock time, not a count of ticks: a late tick shows the time that really passed.
    m_transcriptionElapsedSeconds.set(static_cast<double>(m_startedAt.msecsTo(m_collaborators.now())) / 1000.0);
}

void TranscriptionController::showRunStep(const QString &step)
{
    m_statusAlerts.setStatusText(step);
    if (step == m_runStep)
        return;
    m_runStep = step;
    emit transcriptionProgressChanged();
}

QString TranscriptionController::transcriptionProgressText() const
{
    // The status line also tells of work beside the run (a watch pass, an import) while it goes on: the
    // progress keeps to the run's own step.
    if (!isRunning())
        return m_statusAlerts.statusText();
    return m_runStep + transcriptionElapsedText();
}

QString TranscriptionController::transcriptionElapsedText() const
{
    if (!isRunning())
        return QString();
    return QStringLiteral(" · ") + formatDuration(m_transcriptionElapsedSeconds.get()) + QStringLiteral(" elapsed");
}
