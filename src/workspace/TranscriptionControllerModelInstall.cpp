/*
 * Keeps the chosen language and model, the selected model's install state and the stored settings
 * in step, downloads a missing model, and looks up the whisper tool. A change of selection cancels
 * a running install, goes to the provisioner, is written to the settings file and then has its
 * install state worked out afresh. An install runs as a coroutine: preparation on the main thread,
 * completion on a worker, then back to the main thread to publish the outcome. A generation number
 * decides whether a resumed install may still touch the state, and two flags remember which
 * transcription waits for it.
 */
#include "workspace/TranscriptionController.h"

#include "models/TranscriptionError.h"
#include "services/WhisperProvisioner.h"
#include "workspace/BackgroundWork.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/UnsavedWrites.h"

#include <QCoreApplication>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace {

// Sizes are decimal megabytes cut down to whole numbers: 12,900,000 of 148,000,000 bytes gives
// "Downloading local model (12 of 148 MB)". Without a known total only the received amount is
// shown, as in "(12 MB)".
QString downloadProgressText(const WhisperModelDownloadProgress &progress)
{
    const auto megabytes = [](qint64 bytes) { return QString::number(bytes / 1'000'000); };
    const QString received = megabytes(progress.received);
    return QStringLiteral("Downloading local model (%1)")
        .arg(progress.total ? QStringLiteral("%1 of %2 MB").arg(received, megabytes(*progress.total))
                            : received + QStringLiteral(" MB"));
}

// A handler for the download's worker that hands `show` each new progress text on the main thread: one
// message per megabyte at most, so a fast download never floods the main thread.
WhisperModelDownloadProgressHandler showingOnMainThread(std::function<void(const QString &)> show)
{
    // The last text lives inside the handler itself, hence `mutable`; it is touched only where the
    // handler is called, while `show` runs later from the event loop.
    return [show = std::move(show), shown = QString()](const WhisperModelDownloadProgress &progress) mutable {
        const QString text = downloadProgressText(progress);
        // Comparing texts rather than bytes does the thinning out: everything from 5,000,000 to
        // 5,999,999 bytes reads "5", so only the first report in that range is passed on.
        if (text == shown)
            return;
        shown = text;
        // Queued on the application object, which outlives the controller; `show` looks at the controller
        // only there, on the main thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [show, text] { show(text); }, Qt::QueuedConnection);
    };
}

} // namespace

void TranscriptionController::selectTranscriptionLanguage(TranscriptionLanguage language, bool installIfNeeded)
{
    if (language == m_selectedTranscriptionLanguage.get())
        return;
    // Must come before the refresh below, which overwrites the install state: a download still
    // running for the old choice would otherwise go on while the state no longer says so.
    if (m_modelInstallState.get() == LocalModelInstallState::installing())
        cancelModelInstall();
    m_selectedTranscriptionLanguage.set(language);
    m_collaborators.provisioner->selectLanguage(language);
    m_unsavedWrites.storeSettingsFile(m_collaborators.provisioner->settingsFileName());
    // Read back after the language is handed over, because the provisioner decides which model
    // goes with it; the install state is then worked out for that model.
    m_selectedWhisperModel.set(m_collaborators.provisioner->selectedModel());
    refreshModelInstallState();

    const bool isMissing = m_modelInstallState.get() == LocalModelInstallState::missing();
    const QString model = title(m_selectedWhisperModel.get());
    m_statusAlerts.setStatusText(isMissing ? model + QStringLiteral(" is required for ") + title(language)
                                            : QStringLiteral("Transcription language: ") + title(language));
    // No transcription follows this install, and one that waited for the cancelled install is
    // dropped with it, unlike in selectWhisperModel.
    if (installIfNeeded && isMissing)
        installLocalModel(false, false);
}

void TranscriptionController::selectWhisperModel(WhisperModel model, bool installIfNeeded)
{
    // A refused model leaves the selection, the settings and a running install as they were.
    if (!supports(model, m_selectedTranscriptionLanguage.get())) {
        m_statusAlerts.setStatusText(QStringLiteral("Auto-detect and Chinese require Multilingual"));
        return;
    }
    // Picking the current model again does nothing while it installs or when no install is wanted.
    // Otherwise it goes on, so a missing, failed or cancelled model can be tried again by picking
    // it.
    if (model == m_selectedWhisperModel.get()
        && (m_modelInstallState.get() == LocalModelInstallState::installing() || !installIfNeeded))
        return;

    // A transcription that waited for the install it replaces moves on to this model.
    const bool thenTranscribe = m_shouldTranscribeAfterModelInstall.get();
    const bool thenTranscribeAll = m_shouldTranscribeAllAfterModelInstall.get();
    // The two flags are copied before this call because cancelModelInstall clears them.
    if (m_modelInstallState.get() == LocalModelInstallState::installing())
        cancelModelInstall();
    m_selectedWhisperModel.set(model);
    m_collaborators.provisioner->selectModel(model);
    m_unsavedWrites.storeSettingsFile(m_collaborators.provisioner->settingsFileName());
    refreshModelInstallState();

    const bool isInstalled = m_modelInstallState.get() == LocalModelInstallState::installed();
    m_statusAlerts.setStatusText(isInstalled ? QStringLiteral("Using ") + title(model)
                                              : title(model) + QStringLiteral(" is not installed"));
    if (installIfNeeded && !isInstalled) {
        installLocalModel(thenTranscribe, thenTranscribeAll);
        return;
    }
    // With both flags set, the single recording goes first and the batch is not started.
    if (thenTranscribe)
        transcribe();
    else if (thenTranscribeAll)
        transcribeAllRecordings();
}

void TranscriptionController::installLocalModel(bool thenTranscribe, bool thenTranscribeAll)
{
    // A missing, failed or cancelled state passes, so this also serves as the retry.
    const LocalModelInstallState &state = m_modelInstallState.get();
    if (state == LocalModelInstallState::installed() || state == LocalModelInstallState::installing())
        return;
    // Moving the number on disowns any earlier install at once: if that one started as 3, it finds
    // 4 when it resumes and leaves without touching the state.
    const quint64 generation = ++m_modelInstallGeneration;
    if (m_modelInstallTask)
        m_modelInstallTask->request_stop();
    m_shouldTranscribeAfterModelInstall.set(thenTranscribe);
    m_shouldTranscribeAllAfterModelInstall.set(thenTranscribeAll);
    m_modelInstallState.set(LocalModelInstallState::installing());
    m_statusAlerts.setStatusText(QStringLiteral("Downloading local model"));
    m_statusAlerts.setErrorMessage(std::nullopt);
    // Copies of a stop source share one stop state, so a stop requested through the member reaches
    // the token handed to the coroutine.
    const std::stop_source task;
    m_modelInstallTask = task;
    // Started last, since the coroutine runs at once up to its first suspension and its progress
    // messages count only while the state is installing. Nobody awaits it; it reports through the
    // properties and the status line.
    runModelInstall(generation, task.get_token());
}

// Waits for the configuration, then checks that the controller lives and the generation still
// matches before reading or setting anything. Success starts the transcription that waited;
// failure or cancellation clears both flags so that none starts.
QCoro::Task<> TranscriptionController::runModelInstall(quint64 generation, std::stop_token task)
{
    const QPointer self(this);
    // Only while this install is the one running: a late message never overwrites what came after it.
    const auto showDownload = [self, generation](const QString &text) {
        if (self && generation == self->m_modelInstallGeneration
            && self->m_modelInstallState.get() == LocalModelInstallState::installing())
            self->m_statusAlerts.setStatusText(text);
    };
    QCoro::Task<Result<WhisperCommandConfiguration>> ensuring = ensureWhisperConfiguration(task, showDownload);
    const Result<WhisperCommandConfiguration> configuration = co_await ensuring;
    // A newer install or a cancel owns the state from the moment it began.
    if (!self || generation != m_modelInstallGeneration)
        co_return;
    if (configuration) {
        // A stop can be requested without a new generation; a model that was made ready all the
        // same is then not announced, and no transcription follows.
        if (task.stop_requested())
            co_return;
        m_installedWhisperModels.set(m_collaborators.provisioner->installedModels());
        // Installed, whatever the set says: the install just made the selected model ready. Deriving the
        // state from the set instead could start the same install over and over.
        m_modelInstallState.set(LocalModelInstallState::installed());
        m_statusAlerts.setStatusText(QStringLiteral("Local model installed"));
        if (m_shouldTranscribeAfterModelInstall.get()) {
            // Cleared before the call, so the request is already used up when the transcription
            // starts.
            m_shouldTranscribeAfterModelInstall.set(false);
            transcribe();
        } else if (m_shouldTranscribeAllAfterModelInstall.get()) {
            m_shouldTranscribeAllAfterModelInstall.set(false);
            transcribeAllRecordings();
        }
        co_return;
    }

    m_shouldTranscribeAfterModelInstall.set(false);
    m_shouldTranscribeAllAfterModelInstall.set(false);
    // A cancel through cancelModelInstall doesn't get this far, as it changes the generation and
    // shows the cancelled state itself.
    if (configuration.error().isCancellation()) {
        m_modelInstallState.set(LocalModelInstallState::cancelled());
        m_statusAlerts.setStatusText(QStringLiteral("Model install cancelled"));
        co_return;
    }
    m_modelInstallState.set(LocalModelInstallState::failed(configuration.error().message));
    m_statusAlerts.reportFailure(configuration.error().message,
                                  setUpFailureStatus(configuration.error(), QStringLiteral("Model install failed")));
}

// Shows the cancelled state at once instead of waiting for the worker to notice the stop. Outside
// an install it does nothing, so an installed or failed state is kept.
void TranscriptionController::cancelModelInstall()
{
    if (m_modelInstallState.get() != LocalModelInstallState::installing())
        return;
    // The coroutine that resumes later sees another number and leaves, even if its download had
    // finished by then.
    ++m_modelInstallGeneration;
    if (m_modelInstallTask)
        m_modelInstallTask->request_stop();
    m_modelInstallTask.reset();
    m_shouldTranscribeAfterModelInstall.set(false);
    m_shouldTranscribeAllAfterModelInstall.set(false);
    m_modelInstallState.set(LocalModelInstallState::cancelled());
    m_statusAlerts.setStatusText(QStringLiteral("Model install cancelled"));
}

// Replaces whatever state was there, including installing, failed and cancelled, so callers cancel
// a running install first.
void TranscriptionController::refreshModelInstallState()
{
    m_installedWhisperModels.set(m_collaborators.provisioner->installedModels());
    m_modelInstallState.set(m_installedWhisperModels.get().contains(m_selectedWhisperModel.get())
                                ? LocalModelInstallState::installed()
                                : LocalModelInstallState::missing());
}

QCoro::Task<Result<WhisperCommandConfiguration>>
TranscriptionController::ensureWhisperConfiguration(std::stop_token task,
                                                    std::function<void(const QString &)> showDownload)
{
    WhisperProvisioner &provisioner = *m_collaborators.provisioner;
    // The selection is read here, before the first suspension; choosing another model later does
    // not change what this preparation completes.
    const Result<PendingWhisperConfiguration> pending =
        provisioner.prepareConfiguration(m_selectedWhisperModel.get(), m_selectedTranscriptionLanguage.get());
    // The model in effect was stored as the selection.
    m_unsavedWrites.storeSettingsFile(provisioner.settingsFileName());
    // Checked only after the settings were stored, so the stored selection is kept even when the
    // preparation fails.
    if (!pending)
        co_return std::unexpected(pending.error());
    const QPointer self(this);
    WhisperModelDownloadProgressHandler progress;
    if (showDownload)
        progress = showingOnMainThread(std::move(showDownload));
    // The worker gets copies of the pending configuration, the token and the progress handler and
    // nothing of the controller, which may therefore be destroyed while the download runs.
    QFuture<Result<WhisperCommandConfiguration>> completing =
        runInBackground(BackgroundPriority::userInitiated,
                        [pending = *pending, task, progress] { return pending.complete(task, progress); });
    Result<WhisperCommandConfiguration> configuration = co_await completing;
    // The settings belong to a controller that still lives.
    if (!self)
        co_return std::unexpected(Error::cancelled());
    // A failed or cancelled completion saves no set-up, nor does a pending configuration that asks
    // for no saving.
    if (configuration && pending->savesConfiguration()) {
        provisioner.finishConfiguration(*pending, *configuration);
        m_unsavedWrites.storeSettingsFile(provisioner.settingsFileName());
    }
    co_return configuration;
}

// The error alone does not settle the wording: the missing tool is named only if a fresh look
// finds none either, and every other case gets the caller's text.
QString TranscriptionController::setUpFailureStatus(const Error &error, const QString &otherwise) const
{
    // A few looks at the file system, as the failed preparation itself made on this thread.
    if (error.is(TranscriptionError::whisperNotConfigured) && !resolver().toolConfiguration())
        return QStringLiteral("Transcription tool not found");
    return otherwise;
}

void TranscriptionController::refreshWhisperTool()
{
    runWhisperToolRefresh();
}

QCoro::Task<> TranscriptionController::runWhisperToolRefresh()
{
    const QPointer self(this);
    // Where the tool is comes from the settings, which belong to this thread; only asking it runs apart.
    const WhisperResourceResolver &resolver = m_collaborators.provisioner->resolver();
    QFuture<Result<WhisperToolDescription>> inspecting = runInBackground(
        BackgroundPriority::userInitiated,
        [tool = resolver.toolConfiguration(), searched = resolver.executableCandidateURLs(),
         guidance = resolver.setUpGuidance()] { return WhisperToolDescription::inspect(tool, searched, guidance); });
    const Result<WhisperToolDescription> tool = co_await inspecting;
    // Checked before any member is used, since the controller may have gone while the tool was
    // being asked.
    if (!self)
        co_return;
    // The tool as last described stays shown.
    if (tool)
        m_whisperTool.set(*tool);
    else
        m_statusAlerts.addErrorMessage(tool.error().message);
}
