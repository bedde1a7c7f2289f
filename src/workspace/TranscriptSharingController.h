#pragma once

#include "models/TranscriptExportFormat.h"
#include "services/TranscriptExporter.h"

#include <QFuture>
#include <QObject>

#include <memory>
#include <optional>

class ShownTranscriptController;
class StatusReporting;
class TranscriptSessionController;
class WorkspacePlatformPort;

// Hands the shown transcript on: to the desktop's share menu, or to a file the user chooses. The export is
// written on a worker, after the writes asked for before it (so linked people show as last changed), from the
// transcript as it was when asked. What it did goes to the status line, a failure to the error alert.
class TranscriptSharingController : public QObject {
    Q_OBJECT

public:
    TranscriptSharingController(TranscriptExporter exporter, std::shared_ptr<WorkspacePlatformPort> platformPort,
                                ShownTranscriptController &shown, TranscriptSessionController &session,
                                StatusReporting &statusAlerts, QObject *parent = nullptr);

    void share(TranscriptExportFormat format);
    // Asks where to write the export of the shown transcript, then writes it. The chooser starts in the folder of
    // the last export written, else in the user's documents.
    void exportTranscript(TranscriptExportFormat format);

private:
    // Runs the export on a worker once the writes asked for so far are over.
    template <typename Export>
    auto exportedInBackground(Export exportTranscript);
    QString exportStartFolder() const;

    TranscriptExporter m_exporter;
    std::shared_ptr<WorkspacePlatformPort> m_platformPort;
    ShownTranscriptController &m_shown;
    TranscriptSessionController &m_session;
    StatusReporting &m_statusAlerts;
    std::optional<QString> m_lastExportFolder;
};
