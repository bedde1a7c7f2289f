/*
 * Keeps a stored queue of recordings and transcribes them locally one after another on workers,
 * while the queue itself changes on the main thread. A discovered recording waits until the queue
 * is loaded and a lookup finds no saved transcript for it, then becomes an item. A single runner
 * takes the first queued item, looks for a transcript again, transcribes, saves, and asks for the
 * next. Items live in one snapshot that is written whole after a change of state; code that has
 * suspended finds its item again by ID before changing it. load() has to run first: until it has
 * finished, saves are skipped and a start is only remembered.
 */
#include "workspace/AutoTranscriptionQueueController.h"

#include "models/ExistingTranscriptImportError.h"
#include "models/TranscriptionError.h"
#include "services/RecordingSourceStore.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptionService.h"
#include "services/WhisperResourceResolver.h"
#include "workspace/BackgroundTranscription.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/SerialBackgroundWork.h"
#include "workspace/StatusReporting.h"
#include "workspace/TranscriptionController.h"
#include "workspace/UnsavedWrites.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <utility>

namespace {

const QString canceledDetail = QStringLiteral("Canceled");
const QString transcribingDetail = QStringLiteral("Transcribing locally");
const QString savedDetail = QStringLiteral("Transcript saved locally");
const QString skippedDetail = QStringLiteral("Skipped because a transcript already exists");
const QString interruptedDetail = QStringLiteral("Interrupted; ready to resume");
// Names the queue's save among the unsaved writes.
const QString queuePlace = QStringLiteral("automatic transcription queue");

QString notInstalledDetail(WhisperModel model)
{
    return title(model) + QStringLiteral(" is not installed. Install it, then retry.");
}

// Goes by the installed models as last seen, which is enough to let a retry into the queue;
// preflightFailure looks at the model file itself before the run.
bool isReady(WhisperModel model, TranscriptionLanguage language, const std::set<WhisperModel> &installed)
{
    return supports(model, language) && installed.contains(model);
}

} // namespace

// Neither reads the queue nor starts it; that is left to load(). Reading and saving the queue both
// go through m_queueSaves.
AutoTranscriptionQueueController::AutoTranscriptionQueueController(
    Collaborators collaborators, TranscriptionController &transcription, RecordingsController &recordings,
    RecordingWatchController &watching, StatusReporting &statusAlerts, UnsavedWrites &unsavedWrites, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_transcription(transcription)
    , m_recordings(recordings)
    , m_watching(watching)
    , m_statusAlerts(statusAlerts)
    , m_unsavedWrites(unsavedWrites)
    , m_queueSaves(std::make_unique<SerialBackgroundWork>(BackgroundPriority::userInitiated))
{
    connect(&m_watching, &RecordingWatchController::recordingDiscovered, this,
            &AutoTranscriptionQueueController::enqueue);
    // A manual or batch run held the queue back.
    connect(&m_transcription, &TranscriptionController::runFinished, this,
            &AutoTranscriptionQueueController::startAutoTranscriptionQueueIfNeeded);
}

// The stop reaches the worker through the token given to the transcription. The coroutines still
// suspended hold a QPointer to this object and leave without touching its members once it is null.
AutoTranscriptionQueueController::~AutoTranscriptionQueueController()
{
    if (m_autoTranscriptionQueueTask)
        m_autoTranscriptionQueueTask->request_stop();
}

void AutoTranscriptionQueueController::load()
{
    // The worker gets its own copy of the store, so the read does not depend on this object
    // staying alive.
    QFuture<Result<AutoTranscriptionQueueSnapshot>> reading =
        m_queueSaves->run([store = m_collaborators.queueStore] { return store.load(); });
    thenInContext(std::move(reading), this, [this](Result<AutoTranscriptionQueueSnapshot> queue) {
        // Set after a failed read as well; otherwise the recordings that wait would never be
        // looked up and a start would be put off for good.
        m_isLoaded = true;
        if (queue) {
            m_snapshot.set(std::move(*queue));
        } else {
            // Paused, so recordings added after a failed load are listed but do not run until
            // setPaused(false).
            m_snapshot.set({.isPaused = true, .items = {}});
            // Above a failure of the people catalog read at the same start: the queue is what runs on its own.
            m_statusAlerts.addErrorMessage(QStringLiteral("The automatic transcription queue could not be loaded: ")
                                               + queue.error().message,
                                           StatusReporting::Placement::above);
        }
        // Listeners hear of the loaded queue before waiting recordings are added to it. Loading
        // alone does not run the stored items: that takes a start asked for earlier, or a new
        // item.
        emit loaded();
        addAwaitingRecordings();
        if (std::exchange(m_startAskedBeforeLoading, false))
            startAutoTranscriptionQueueIfNeeded();
    });
}

// ---- Queue operations ----

void AutoTranscriptionQueueController::enqueue(const MeetingRecording &recording, const RecordingSource &source)
{
    if (source.importMode != WatchedRootImportMode::addAndTranscribe)
        return;
    // Whether it has a saved transcript is looked up on a worker: a burst of new meetings would otherwise look
    // at the archive once per meeting on the window's thread.
    m_awaitingRecordings.append({recording, source});
    addAwaitingRecordings();
}

// Looks up the waiting recordings in batches, one lookup at a time. If A arrives alone and B and C
// arrive during its lookup, the second lookup covers B and C together.
void AutoTranscriptionQueueController::addAwaitingRecordings()
{
    if (!m_isLoaded || m_isLookingUpAwaiting || m_awaitingRecordings.isEmpty())
        return;
    m_isLookingUpAwaiting = true;
    // Emptying the list here separates this batch from recordings that arrive during the lookup,
    // which gather for the next one.
    QList<AwaitingRecording> awaiting = std::exchange(m_awaitingRecordings, {});
    QList<MeetingRecording> recordings;
    recordings.reserve(awaiting.size());
    for (const AwaitingRecording &waiting : std::as_const(awaiting))
        recordings.append(waiting.recording);
    thenInContext(m_recordings.lookUpSavedTranscriptFiles(recordings), this,
                  [this, awaiting = std::move(awaiting)](const Result<QList<bool>> &hasSavedTranscript) {
                      // Cleared before either outcome is handled: left set, it would make later
                      // calls return at the guard and no recording would be added again.
                      m_isLookingUpAwaiting = false;
                      // They wait again, for the next recording that arrives to look them up once more.
                      if (!hasSavedTranscript) {
                          // The failed batch goes in front of what arrived meanwhile, which keeps
                          // the order of discovery. Returning without another lookup keeps a
                          // lasting failure from repeating itself in a loop.
                          m_awaitingRecordings = awaiting + m_awaitingRecordings;
                          m_statusAlerts.addErrorMessage(hasSavedTranscript.error().message);
                          return;
                      }
                      bool added = false;
                      for (qsizetype index = 0; index < awaiting.size(); ++index) {
                          // The answers are in the order of the batch, so one index serves both
                          // lists. addItem stands left of the || so that it runs for each
                          // recording without a transcript; the other way round, the first one
                          // added would short-circuit the rest.
                          if (!hasSavedTranscript->at(index))
                              added = addItem(awaiting.at(index).recording, awaiting.at(index).source) || added;
                      }
                      // One save and one start cover the whole batch.
                      if (added) {
                          persist();
                          startAutoTranscriptionQueueIfNeeded();
                      }
                      // Picks up what arrived during the lookup; with nothing waiting it returns
                      // at once.
                      addAwaitingRecordings();
                  });
}

// Appends an item and tells whether it did; saving and starting are left to the caller. A
// recording whose model cannot run is added too, as a failed item, so that it shows in the list
// and can be retried.
bool AutoTranscriptionQueueController::addItem(const MeetingRecording &recording, const RecordingSource &source)
{
    const QString recordingID = recording.recordingID();
    // One item per recording, whatever became of it: a completed item stays so that it is never added again.
    if (std::ranges::any_of(m_snapshot.get().items,
                            [&](const AutoTranscriptionQueueItem &item) { return item.recordingID == recordingID; }))
        return false;

    const QDateTime now = m_collaborators.now();
    AutoTranscriptionQueueItem item;
    item.id = QUuid::createUuid();
    item.recordingID = recordingID;
    item.recording = recording;
    item.sourceID = source.id;
    // Model and language are copied from the source, so a later change of the folder's settings
    // leaves this item as it is.
    item.model = source.transcriptionModel;
    item.language = source.transcriptionLanguage;
    item.createdAt = now;
    item.updatedAt = now;
    // The language is checked before the installation: for a model that fails both, installing it
    // would not help.
    if (!supports(item.model, item.language)) {
        item.state = AutoTranscriptionQueueState::failed;
        item.statusDetail = QStringLiteral("The selected model does not support ") + title(item.language)
            + QLatin1Char('.');
    } else if (!m_transcription.installedWhisperModels().contains(item.model)) {
        item.state = AutoTranscriptionQueueState::failed;
        item.statusDetail = notInstalledDetail(item.model);
    }
    m_snapshot.update([&](AutoTranscriptionQueueSnapshot &queue) { queue.items.append(item); });
    return true;
}

void AutoTranscriptionQueueController::cancel(const QUuid &itemID)
{
    const std::optional<qsizetype> index = itemIndex(itemID);
    if (!index)
        return;
    // Copied by value, because finishItem overwrites the state and the test below needs the one
    // from before.
    const AutoTranscriptionQueueState state = m_snapshot.get().items.at(*index).state;
    // Only waiting and running work can be cancelled; a finished item keeps its outcome.
    if (state != AutoTranscriptionQueueState::queued && state != AutoTranscriptionQueueState::inProgress)
        return;
    // Marked as cancelled before the stop is requested. restoreCanceledItem tells a user's
    // cancellation by this state; without it the item would go back to waiting as interrupted.
    finishItem(*index, AutoTranscriptionQueueState::canceled, canceledDetail);
    if (state == AutoTranscriptionQueueState::inProgress) {
        // Tells run() that the stop was meant for this item alone, so that it starts the queue
        // again for those behind it.
        m_cancelingAutoTranscriptionItemID = itemID;
        if (m_autoTranscriptionQueueTask)
            m_autoTranscriptionQueueTask->request_stop();
    }
}

void AutoTranscriptionQueueController::retry(const QUuid &itemID)
{
    const std::optional<qsizetype> index = itemIndex(itemID);
    if (!index)
        return;
    const AutoTranscriptionQueueItem &item = m_snapshot.get().items.at(*index);
    if (item.state != AutoTranscriptionQueueState::failed && item.state != AutoTranscriptionQueueState::canceled)
        return;
    // The item's own model and language, never its folder's settings of today.
    if (isReady(item.model, item.language, m_transcription.installedWhisperModels())) {
        // The item keeps its place and its creation time. With items [failed, queued, queued],
        // retrying the first makes it the next to run, ahead of the two that were waiting.
        m_snapshot.update([&](AutoTranscriptionQueueSnapshot &queue) {
            AutoTranscriptionQueueItem &retried = queue.items[*index];
            retried.state = AutoTranscriptionQueueState::queued;
            retried.statusDetail = std::nullopt;
            retried.updatedAt = m_collaborators.now();
        });
        persist();
        startAutoTranscriptionQueueIfNeeded();
        return;
    }
    // Worked out before the update, since item refers into the list that the update changes.
    const QString detail = supports(item.model, item.language)
        ? title(item.model) + QStringLiteral(" is still missing. Install it before retrying.")
        : QStringLiteral("The configured model is incompatible with this language. Change the watched-root "
                         "configuration for future recordings.");
    // Only the explanation changes: the item stays failed or cancelled and can be retried again.
    m_snapshot.update(
        [&](AutoTranscriptionQueueSnapshot &queue) { queue.items[*index].statusDetail = detail; });
    persist();
}

// Pausing does not stop a running item; it keeps nextItemIndex from handing out another. Resuming
// has to start the queue, because the runner ends when it finds nothing to do.
void AutoTranscriptionQueueController::setPaused(bool paused)
{
    m_snapshot.update([&](AutoTranscriptionQueueSnapshot &queue) { queue.isPaused = paused; });
    persist();
    if (!paused)
        startAutoTranscriptionQueueIfNeeded();
}

QList<AutoTranscriptionQueueItem> AutoTranscriptionQueueController::visibleAutoTranscriptionQueueItems() const
{
    QList<AutoTranscriptionQueueItem> visible = m_snapshot.get().items;
    // Completed items are hidden here but stay in the snapshot, where addItem needs them to
    // recognise a recording it has had before.
    visible.removeIf([](const AutoTranscriptionQueueItem &item) {
        return item.state == AutoTranscriptionQueueState::completed;
    });
    // Stable, so items created at the same moment keep their order in the queue. The runner goes
    // by that order, not by this sorted copy.
    std::ranges::stable_sort(visible, std::less<>(), &AutoTranscriptionQueueItem::createdAt);
    return visible;
}

void AutoTranscriptionQueueController::setWatchedRootImportMode(WatchedRootImportMode mode, WhisperModel model,
                                                                TranscriptionLanguage language, const QString &sourceID)
{
    const QList<RecordingSource> sources = m_collaborators.sourceStore->sources();
    bool saved = true;
    if (const auto found = std::ranges::find(sources, sourceID, &RecordingSource::id); found != sources.end()) {
        // The change applies to recordings found from now on; queued items carry their own model
        // and language.
        RecordingSource changed = *found;
        changed.importMode = mode;
        changed.transcriptionModel = model;
        changed.transcriptionLanguage = language;
        saved = m_watching.takeSourceWrite(m_collaborators.sourceStore->update(changed));
    }
    // Read back from the store rather than patched in memory, so the recordings list shows what
    // the store holds, also after a refused write.
    m_recordings.setRecordingSources(m_collaborators.sourceStore->sources());
    const QString notice = !saved ? UnsavedWrites::settingsNotSavedStatus
        : mode == WatchedRootImportMode::inboxOnly
        ? QStringLiteral("New stable recordings will be added to the inbox only.")
        : QStringLiteral("New stable recordings will be queued for local transcription with ") + title(model)
            + QStringLiteral(" in ") + title(language) + QLatin1Char('.');
    m_watching.setWatchedRecordingNotice(notice);
    m_statusAlerts.setStatusText(notice);
}

// Checks in the same order as addItem, so the status names the obstacle that a new recording from
// this source would fail with.
QString AutoTranscriptionQueueController::configurationStatus(const RecordingSource &source) const
{
    if (source.importMode != WatchedRootImportMode::addAndTranscribe)
        return QStringLiteral("No automatic transcription");
    if (!supports(source.transcriptionModel, source.transcriptionLanguage))
        return QStringLiteral("Incompatible: choose Multilingual for ") + title(source.transcriptionLanguage);
    if (!m_transcription.installedWhisperModels().contains(source.transcriptionModel))
        return QStringLiteral("Model missing: install ") + title(source.transcriptionModel)
            + QStringLiteral(" before queued work can run");
    return QStringLiteral("Ready \u00b7 local sequential queue");
}

void AutoTranscriptionQueueController::persist()
{
    // A queue not read yet would be saved over the stored one.
    if (!m_isLoaded)
        return;
    saveQueue();
}

// Writes the queue as it is at the moment of the call: the snapshot is copied here, and changes
// made during the write need a save of their own.
QCoro::Task<> AutoTranscriptionQueueController::saveQueue()
{
    const QPointer self(this);
    ++m_queueSavesRunning;
    QFuture<VoidResult> saving = m_queueSaves->run(
        [store = m_collaborators.queueStore, queue = m_snapshot.get()] { return store.save(queue); });
    const VoidResult saved = co_await takeResultFromEventLoop(saving);
    if (!self)
        co_return;
    --m_queueSavesRunning;
    // Each save writes the whole queue, so the one that landed holds every change before it.
    if (saved) {
        m_unsavedWrites.written(queuePlace);
        co_return;
    }
    // The retry handed over calls saveQueue() afresh, so it writes the queue as it is by then, not
    // the copy that failed. The message shows only when keep() returns true.
    if (m_unsavedWrites.keep(queuePlace, UnsavedWrites::Kind::queue,
                             QStringLiteral("Changes to the automatic transcription queue"), saved.error(),
                             [this] { return saveQueue(); }))
        m_statusAlerts.addErrorMessage(UnsavedWrites::keptMessage(
            QStringLiteral("The automatic transcription queue could not be saved: ") + saved.error().message));
}

// None when the queue holds no such item. The index is meant for use at once; after a suspension
// it is looked up again.
std::optional<qsizetype> AutoTranscriptionQueueController::itemIndex(const QUuid &itemID) const
{
    const QList<AutoTranscriptionQueueItem> &items = m_snapshot.get().items;
    const auto found = std::ranges::find(items, itemID, &AutoTranscriptionQueueItem::id);
    return found != items.end() ? std::optional<qsizetype>(found - items.begin()) : std::nullopt;
}

// ---- The runner ----

bool AutoTranscriptionQueueController::isAutoTranscribing() const
{
    // Goes by the items, not by the runner: it is false while the runner still looks for a saved
    // transcript, and false again as soon as the running item is cancelled, even if its worker has
    // not stopped yet.
    return std::ranges::any_of(m_snapshot.get().items, [](const AutoTranscriptionQueueItem &item) {
        return item.state == AutoTranscriptionQueueState::inProgress;
    });
}

// May be called at any time and as often as wanted: it does nothing while a runner exists or when
// no item may run.
void AutoTranscriptionQueueController::startAutoTranscriptionQueueIfNeeded()
{
    if (!m_isLoaded) {
        m_startAskedBeforeLoading = true;
        return;
    }
    if (m_autoTranscriptionQueueTask || !nextItemIndex())
        return;
    // Set before run() is called, because run() executes up to its first suspension right away and
    // clears this member when it ends. The copy it receives shares the stop state, so a stop
    // requested on the member reaches the loop.
    m_autoTranscriptionQueueTask = std::stop_source();
    run(*m_autoTranscriptionQueueTask);
}

// The first queued item in list order, or none while the queue is paused or another run is going.
// For [completed, failed, queued, queued] it gives 2.
std::optional<qsizetype> AutoTranscriptionQueueController::nextItemIndex() const
{
    // Checked before every item, so a pause or a manual or batch run takes effect once the running item ends.
    const AutoTranscriptionQueueSnapshot &queue = m_snapshot.get();
    if (queue.isPaused || m_transcription.isRunning())
        return std::nullopt;
    const auto queued = std::ranges::find(queue.items, AutoTranscriptionQueueState::queued,
                                          &AutoTranscriptionQueueItem::state);
    return queued != queue.items.end() ? std::optional<qsizetype>(queued - queue.items.begin()) : std::nullopt;
}

QCoro::Task<> AutoTranscriptionQueueController::run(std::stop_source task)
{
    const QPointer self(this);
    while (!task.stop_requested()) {
        const std::optional<qsizetype> next = nextItemIndex();
        if (!next)
            break;
        const bool goOn = co_await processItem(*next, task.get_token());
        if (!self)
            co_return;
        // Ending here matters for an item put back as interrupted: it is queued again, and going
        // on would pick it up at once.
        if (!goOn)
            break;
    }
    // Lets the next start create a new stop source. One that has been asked to stop cannot be
    // reset, so the items that follow cannot run under this one.
    m_autoTranscriptionQueueTask.reset();
    // The user cancelled the running item: the items after it still wait for their turn.
    if (m_cancelingAutoTranscriptionItemID) {
        m_cancelingAutoTranscriptionItemID.reset();
        // Started from the event loop, so that this coroutine has finished before the next runner
        // begins.
        QTimer::singleShot(0, this, [this] { startAutoTranscriptionQueueIfNeeded(); });
    }
}

// Takes one item from lookup to outcome. True lets the loop ask for the next item, also after a
// failure; false ends the loop.
QCoro::Task<bool> AutoTranscriptionQueueController::processItem(qsizetype index, std::stop_token task)
{
    // A copy, because the snapshot may change during each of the suspensions below.
    AutoTranscriptionQueueItem item = m_snapshot.get().items.at(index);
    const QList<MeetingRecording> &choices = m_recordings.recordingChoices();
    // The recordings list may have newer details of the recording than the item stored when it was
    // queued. A recording no longer listed is transcribed with the stored ones.
    if (const auto listed = std::ranges::find_if(
            choices, [&](const MeetingRecording &recording) { return recording.recordingID() == item.recordingID; });
        listed != choices.end()) {
        item.recording = *listed;
        m_snapshot.update(
            [&](AutoTranscriptionQueueSnapshot &queue) { queue.items[index].recording = item.recording; });
    }
    const QPointer self(this);
    // Looked up again although addItem's caller did so too: the item may have waited long enough
    // for a transcript to appear.
    QFuture<Result<bool>> lookup = m_recordings.lookUpSavedTranscriptFile(item.recording);
    const Result<bool> hasSavedTranscript = co_await lookup;
    if (!self || task.stop_requested())
        co_return false;
    // Paused, cancelled or held back by a manual run while the lookup ran: the loop asks again.
    const std::optional<qsizetype> next = nextItemIndex();
    // If this item was cancelled and another is queued, next is that other one and true makes the
    // loop take it. If the queue was paused, next is empty and false ends the loop.
    if (!next || m_snapshot.get().items.at(*next).id != item.id)
        co_return next.has_value();
    index = *next;
    if (!hasSavedTranscript) {
        finishItem(index, AutoTranscriptionQueueState::failed, hasSavedTranscript.error().message);
        co_return true;
    }
    if (*hasSavedTranscript) {
        finishItem(index, AutoTranscriptionQueueState::completed, skippedDetail);
        co_return true;
    }
    if (const std::optional<QString> failure = preflightFailure(item)) {
        finishItem(index, AutoTranscriptionQueueState::failed, *failure);
        co_return true;
    }

    beginItem(index, item.recording);
    const Result<TranscriptDocument> transcribed = co_await transcribeItem(item, task);
    if (!self)
        co_return false;
    // Undoes the mark set by beginItem before the outcomes part ways, so that none of them leaves
    // the recording marked as being transcribed.
    m_recordings.setBeingTranscribed(item.recordingID, false);

    // A document that arrives after the run was stopped counts as a cancellation and is dropped; an ordinary
    // error stays a failure, even when the item was cancelled meanwhile.
    if (transcribed ? task.stop_requested() : transcribed.error().isCancellation()) {
        restoreCanceledItem(item);
        settleRecording(item.recording);
        co_return false;
    }
    if (!transcribed) {
        const QString message = transcribed.error().message;
        if (const std::optional<qsizetype> current = itemIndex(item.id))
            finishItem(*current, AutoTranscriptionQueueState::failed, message);
        m_recordings.saveStatus(RecordingStatus::needsAttention, item.recording, message);
        co_return true;
    }
    // The transcript is saved only for an item that is still in the queue and still in progress;
    // otherwise the document is dropped and the recording gets its default status back.
    const std::optional<qsizetype> current = itemIndex(item.id);
    const auto &items = m_snapshot.get().items;
    if (!current || items.at(*current).state != AutoTranscriptionQueueState::inProgress) {
        settleRecording(item.recording);
        co_return false;
    }
    QCoro::Task<> finishing = finishSuccessfulItem(*transcribed, std::move(item));
    co_await finishing;
    co_return static_cast<bool>(self);
}

// The reason the item cannot run, or none. A missing model is named first, so an item with both
// problems asks for the installation.
std::optional<QString>
AutoTranscriptionQueueController::preflightFailure(const AutoTranscriptionQueueItem &item) const
{
    // The model files themselves, not the installed models as last seen: a file removed since counts.
    if (!WhisperResourceResolver::installedModelURL(item.model))
        return notInstalledDetail(item.model);
    if (supports(item.model, item.language))
        return std::nullopt;
    return QStringLiteral("The configured model is incompatible with ") + title(item.language) + QLatin1Char('.');
}

void AutoTranscriptionQueueController::beginItem(qsizetype index, const MeetingRecording &recording)
{
    m_snapshot.update([&](AutoTranscriptionQueueSnapshot &queue) {
        AutoTranscriptionQueueItem &item = queue.items[index];
        item.state = AutoTranscriptionQueueState::inProgress;
        item.statusDetail = transcribingDetail;
        item.updatedAt = m_collaborators.now();
    });
    // Saved before the work starts, so the stored queue shows the item as in progress while it
    // runs.
    persist();
    m_recordings.setBeingTranscribed(recording.recordingID(), true);
    m_recordings.saveStatus(RecordingStatus::inProgress, recording, std::nullopt);
}

// The item is taken by value, since a coroutine's reference parameters could dangle once it has
// suspended.
QCoro::Task<Result<TranscriptDocument>>
AutoTranscriptionQueueController::transcribeItem(AutoTranscriptionQueueItem item, std::stop_token task)
{
    if (!supports(item.model, item.language))
        co_return std::unexpected(Error::from(TranscriptionError::incompatibleModel));
    // Resolved anew for every item from its own model; the window's choice of model plays no part.
    const std::optional<WhisperCommandConfiguration> configuration =
        m_transcription.resolver().resolve(item.model);
    if (!configuration)
        co_return std::unexpected(whisperNotConfiguredError(
            m_transcription.resolver().missingConfigurationReason(item.model)));
    // The model comes from the configuration if it names one, else from the model's file name,
    // else from the item. For "/models/abc.bin", "abc.bin" is what gets identified, and item.model
    // is used if that yields nothing.
    const WhisperModel model = configuration->model
        ? *configuration->model
        : identifyWhisperModel(QFileInfo(configuration->modelPath).fileName()).value_or(item.model);
    const std::shared_ptr<const TranscriptionService> service =
        m_transcription.serviceFor(*configuration, item.language, model);

    const QPointer self(this);
    // Reports come from the worker; each is shown on the main thread, where the queue lives.
    TranscriptionService::ProgressCallback progress = [self, itemID = item.id](const TranscriptionProgress &report) {
        // Posted to the application object, which outlives this controller, and not to the
        // controller, which may be gone by then. self is tested on the main thread, where the
        // controller lives, so it cannot disappear between the test and the call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, itemID, message = report.message] {
                if (self)
                    self->showProgress(itemID, message);
            },
            Qt::QueuedConnection);
    };
    // The worker shares ownership of the service and has its own copies of the recording and the
    // token, so it can finish even if the controller is destroyed.
    auto run = runInBackground(BackgroundPriority::userInitiated,
                               [service, recording = item.recording, progress = std::move(progress), task] {
                                   return service->transcribe(recording, progress, task);
                               });
    Result<TranscriptDocument> transcribed = co_await run;
    co_return transcribed;
}

void AutoTranscriptionQueueController::showProgress(const QUuid &itemID, const QString &message)
{
    const std::optional<qsizetype> index = itemIndex(itemID);
    // Reports are queued and may arrive after the item has ended. Shown then, one would replace a
    // final detail such as "Transcript saved locally".
    if (!index || m_snapshot.get().items.at(*index).state != AutoTranscriptionQueueState::inProgress)
        return;
    // Shown only: the next save of the queue carries the latest one.
    m_snapshot.update(
        [&](AutoTranscriptionQueueSnapshot &queue) { queue.items[*index].statusDetail = message; });
}

QCoro::Task<> AutoTranscriptionQueueController::finishSuccessfulItem(TranscriptDocument transcript,
                                                                     AutoTranscriptionQueueItem item)
{
    // Refers into the item parameter, which the coroutine keeps until it ends, so it stays valid
    // across the suspension below.
    const MeetingRecording &recording = item.recording;
    transcript.recordingFolderPath = recording.folderPath;
    transcript.title = recording.folderName;
    // The supporting files are read and the transcript saved on a worker: either may wait on a slow disk.
    // A transcript saved while this one was made (the user promoted or wrote one meanwhile) is the one the
    // user chose: it is kept, also against a save racing this one.
    QFuture<Result<SavedRunTranscript>> saving =
        saveNewTranscriptInBackground(*m_collaborators.transcriptStore, *m_collaborators.sourceArtifactParser,
                                      m_collaborators.now(), std::move(transcript), recording);
    const QPointer self(this);
    const Result<SavedRunTranscript> outcome = co_await takeResult(saving);
    if (!self)
        co_return;
    // Work that threw fails the item as a refused save does.
    const Result<QString> saved = outcome ? outcome->saved : Result<QString>(std::unexpected(outcome.error()));
    // Not a failure: the recording has a transcript, so the item completes as skipped, and
    // transcriptSaved is not emitted because this run's document was not stored.
    if (!saved && saved.error().is(ExistingTranscriptImportError::authoritativeTranscriptExists)) {
        m_recordings.saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
        if (const std::optional<qsizetype> index = itemIndex(item.id))
            finishItem(*index, AutoTranscriptionQueueState::completed, skippedDetail);
        co_return;
    }
    if (!saved) {
        // The document is not kept, so a retry transcribes the recording again.
        if (const std::optional<qsizetype> index = itemIndex(item.id))
            finishItem(*index, AutoTranscriptionQueueState::failed, saved.error().message);
        m_recordings.saveStatus(RecordingStatus::needsAttention, recording, saved.error().message);
        co_return;
    }

    m_recordings.saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
    // Passes on the transcript that came back from the save; the local one was moved into it.
    emit transcriptSaved(outcome->transcript, recording);
    // Looked up after the signal, as its receivers run first and may change the queue.
    if (const std::optional<qsizetype> index = itemIndex(item.id))
        finishItem(*index, AutoTranscriptionQueueState::completed, savedDetail);
}

// Sets state, detail and time together and saves the queue; it also serves to put an item back to
// queued. The index has to be a current one, since it is not checked. The recording's own status
// is left to the caller.
void AutoTranscriptionQueueController::finishItem(qsizetype index, AutoTranscriptionQueueState state,
                                                  const QString &detail)
{
    m_snapshot.update([&](AutoTranscriptionQueueSnapshot &queue) {
        AutoTranscriptionQueueItem &item = queue.items[index];
        item.state = state;
        item.statusDetail = detail;
        item.updatedAt = m_collaborators.now();
    });
    persist();
}

void AutoTranscriptionQueueController::restoreCanceledItem(const AutoTranscriptionQueueItem &item)
{
    const std::optional<qsizetype> index = itemIndex(item.id);
    // An item the user cancelled stays cancelled.
    if (!index || m_snapshot.get().items.at(*index).state == AutoTranscriptionQueueState::canceled)
        return;
    // The item keeps its place in the list, so it comes before the queued items behind it when the
    // queue next starts.
    finishItem(*index, AutoTranscriptionQueueState::queued, interruptedDetail);
}

// Replaces the in-progress status that beginItem saved, which would otherwise stay on a recording
// whose run ended without an outcome.
void AutoTranscriptionQueueController::settleRecording(const MeetingRecording &recording)
{
    m_recordings.saveDefaultStatus(recording);
}
