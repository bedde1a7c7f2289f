#include "workspace/TranscriptSharingController.h"

#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QFileInfo>

TranscriptSharingController::TranscriptSharingController(TranscriptExporter exporter,
                                                         std::shared_ptr<WorkspacePlatformPort> platformPort,
                                                         ShownTranscriptController &shown,
                                                         StatusAlertsController &statusAlerts, QObject *parent)
    : QObject(parent)
    , m_exporter(std::move(exporter))
    , m_platformPort(std::move(platformPort))
    , m_shown(shown)
    , m_statusAlerts(statusAlerts)
{
}

void TranscriptSharingController::share(TranscriptExportFormat format)
{
    if (!m_shown.transcript())
        return;
    const Result<QString> file = m_exporter.temporaryExportURL(*m_shown.transcript(), format);
    if (!file) {
        m_statusAlerts.reportFailure(file.error().message, QStringLiteral("Share failed"));
        return;
    }
    // The desktop's menu needs no window to stand on: it opens where the pointer is.
    m_platformPort->presentShareMenu(*file);
    m_statusAlerts.setStatusText(QStringLiteral("Prepared ") + formatName(format) + QStringLiteral(" for sharing"));
}

void TranscriptSharingController::exportTranscript(TranscriptExportFormat format)
{
    if (!m_shown.transcript())
        return;
    // The transcript as it was when the user asked: the chooser runs its own event loop, in which background
    // work may change or close the shown one.
    const TranscriptDocument transcript = *m_shown.transcript();
    const std::optional<QString> destination =
        m_platformPort->chooseSaveLocation(transcript.title + QLatin1Char('.') + fileExtension(format));
    if (!destination)
        return;
    if (const VoidResult written = m_exporter.exportFile(transcript, format, *destination); !written) {
        m_statusAlerts.setErrorMessage(written.error().message);
        return;
    }
    m_statusAlerts.setStatusText(QStringLiteral("Exported ") + QFileInfo(*destination).fileName());
}
