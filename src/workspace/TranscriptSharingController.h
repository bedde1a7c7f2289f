#pragma once

#include "models/TranscriptExportFormat.h"
#include "services/TranscriptExporter.h"

#include <QObject>

#include <memory>

class ShownTranscriptController;
class StatusAlertsController;
class WorkspacePlatformPort;

// Hands the shown transcript on: to the desktop's share menu, or to a file the user chooses. What it did goes to
// the status line, a failure to the error alert.
class TranscriptSharingController : public QObject {
    Q_OBJECT

public:
    TranscriptSharingController(TranscriptExporter exporter, std::shared_ptr<WorkspacePlatformPort> platformPort,
                                ShownTranscriptController &shown, StatusAlertsController &statusAlerts,
                                QObject *parent = nullptr);

    void share(TranscriptExportFormat format);
    // Asks where to write the export of the shown transcript, then writes it.
    void exportTranscript(TranscriptExportFormat format);

private:
    TranscriptExporter m_exporter;
    std::shared_ptr<WorkspacePlatformPort> m_platformPort;
    ShownTranscriptController &m_shown;
    StatusAlertsController &m_statusAlerts;
};
