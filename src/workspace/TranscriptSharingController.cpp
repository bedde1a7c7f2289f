/*
 * Turns the shown transcript into a file and passes it on, doing nothing when none is shown.
 * Sharing writes a temporary export and gives its path to the platform port; exporting first asks
 * for a destination and writes there. Both copy the transcript into a background job that waits
 * for the session's pending writes, then report the outcome back in this object's context. A
 * successful export also sets the folder where the next chooser starts.
 */
#include "workspace/TranscriptSharingController.h"

#include "workspace/BackgroundWork.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusReporting.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

TranscriptSharingController::TranscriptSharingController(TranscriptExporter exporter,
                                                         std::shared_ptr<WorkspacePlatformPort> platformPort,
                                                         ShownTranscriptController &shown,
                                                         TranscriptSessionController &session,
                                                         StatusReporting &statusAlerts, QObject *parent)
    : QObject(parent)
    , m_exporter(std::move(exporter))
    , m_platformPort(std::move(platformPort))
    , m_shown(shown)
    , m_session(session)
    , m_statusAlerts(statusAlerts)
{
}

// The job gets its own copy of the exporter, so the worker does not reach into this object. The
// definition has to stand above its callers, because the return type is deduced from the body.
template <typename Export>
auto TranscriptSharingController::exportedInBackground(Export exportTranscript)
{
    return runInBackgroundAfter(m_session.typedTextWritten(), BackgroundPriority::userInitiated,
                                [exporter = m_exporter, exportTranscript = std::move(exportTranscript)] {
                                    return exportTranscript(exporter);
                                });
}

void TranscriptSharingController::share(TranscriptExportFormat format)
{
    if (!m_shown.transcript())
        return;
    // The transcript is copied into the job here, so edits made while it waits do not change what
    // is shared.
    QFuture<Result<QString>> exported =
        exportedInBackground([transcript = *m_shown.transcript(), format](const TranscriptExporter &exporter) {
            return exporter.temporaryExportURL(transcript, format);
        });
    thenInContext(std::move(exported), this, [this, format](const Result<QString> &file) {
        if (!file) {
            m_statusAlerts.reportFailure(file.error().message, QStringLiteral("Share failed"));
            return;
        }
        // The desktop's menu needs no window to stand on: it opens where the pointer is.
        m_platformPort->presentShareMenu(*file);
        m_statusAlerts.setStatusText(QStringLiteral("Prepared ") + formatName(format) + QStringLiteral(" for sharing"));
    });
}

void TranscriptSharingController::exportTranscript(TranscriptExportFormat format)
{
    if (!m_shown.transcript())
        return;
    // The transcript as it was when the user asked: the chooser runs its own event loop, in which background
    // work may change or close the shown one.
    const TranscriptDocument transcript = *m_shown.transcript();
    const TranscriptExportFormatTraits &traits = exportFormatTraits(format);
    const QString extension = QString::fromLatin1(traits.fileExtension);
    // With the title “Standup”, the extension “txt” and the kind “Text”, the chooser proposes
    // “Standup.txt” and filters by “Text (*.txt)”.
    const std::optional<QString> destination = m_platformPort->chooseSaveLocation({
        .proposedFileName = transcript.title + QLatin1Char('.') + extension,
        .nameFilter = QString::fromLatin1(traits.kindOfFile) + QStringLiteral(" (*.") + extension + QLatin1Char(')'),
        .startFolder = exportStartFolder(),
    });
    // No destination means nothing is written, and the status line stays as it was.
    if (!destination)
        return;
    QFuture<VoidResult> exported =
        exportedInBackground([transcript, format, destination = *destination](const TranscriptExporter &exporter) {
            return exporter.exportFile(transcript, format, destination);
        });
    thenInContext(std::move(exported), this, [this, destination = *destination](const VoidResult &written) {
        // A failed export leaves the remembered folder alone, so the next chooser starts where it
        // would have before.
        if (!written) {
            m_statusAlerts.setErrorMessage(written.error().message);
            return;
        }
        // Only the folder is kept: an export to “/home/me/notes/a.txt” remembers “/home/me/notes”,
        // while the status names “a.txt”.
        m_lastExportFolder = QFileInfo(destination).absolutePath();
        m_statusAlerts.setStatusText(QStringLiteral("Exported ") + QFileInfo(destination).fileName());
    });
}

// The remembered folder is checked at each call, as it may have been removed since the last
// export.
QString TranscriptSharingController::exportStartFolder() const
{
    // The process's working folder, the chooser's own start, is nowhere a user keeps what they export.
    if (m_lastExportFolder && QFileInfo(*m_lastExportFolder).isDir())
        return *m_lastExportFolder;
    // The documents location may name a folder that does not exist; the home folder then takes its
    // place.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}
