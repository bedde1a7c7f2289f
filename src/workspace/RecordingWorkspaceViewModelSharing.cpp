#include "workspace/RecordingWorkspaceViewModel.h"

#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"

#include <QFileInfo>

void RecordingWorkspaceViewModel::share(TranscriptExportFormat format)
{
    if (!m_shownTranscript->transcript())
        return;
    const Result<QString> file = m_store.temporaryExportURL(*m_shownTranscript->transcript(), format);
    if (!file) {
        m_statusAlerts->reportFailure(file.error().message, QStringLiteral("Share failed"));
        return;
    }
    presentSharingPicker(*file);
    m_statusAlerts->setStatusText(QStringLiteral("Prepared ") + formatName(format) + QStringLiteral(" for sharing"));
}

void RecordingWorkspaceViewModel::presentSharingPicker(const QString &filePath)
{
    // The desktop's menu needs no window to stand on: it opens where the pointer is.
    m_platformPort->presentShareMenu(filePath);
}

void RecordingWorkspaceViewModel::exportTranscript(TranscriptExportFormat format)
{
    if (!m_shownTranscript->transcript())
        return;
    // The transcript as it was when the user asked: the chooser runs its own event loop, in which background
    // work may change or close the shown one.
    const TranscriptDocument transcript = *m_shownTranscript->transcript();
    const std::optional<QString> destination =
        m_platformPort->chooseSaveLocation(transcript.title + QLatin1Char('.') + fileExtension(format));
    if (!destination)
        return;
    if (const VoidResult written = m_store.exportFile(transcript, format, *destination); !written) {
        m_statusAlerts->setErrorMessage(written.error().message);
        return;
    }
    m_statusAlerts->setStatusText(QStringLiteral("Exported ") + QFileInfo(*destination).fileName());
}
