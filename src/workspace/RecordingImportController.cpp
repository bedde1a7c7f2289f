/*
 * Fills the window's recording list from the remembered folders, and imports or forgets such
 * folders. An import parses the folder on a worker, adds it to the source store, then runs the
 * same load that other reloads use, which hands its result to `applyRememberedRecordings` to
 * choose what stays open. Work that overlaps is sorted out by the list generation: an import or a
 * forget claims the list, and a result that comes back under an older generation is dropped. The
 * coroutines check after a wait that the controller still exists before they touch its members.
 */
#include "workspace/RecordingImportController.h"

#include "services/RecordingFolderParser.h"
#include "services/RecordingSourceStore.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/BackgroundWork.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/ListedRecordings.h"
#include "workspace/PreparedRecordingStatuses.h"
#include "workspace/RecordingSelecting.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/RememberedRecordingList.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/ShownTranscriptLeaving.h"
#include "workspace/StatusReporting.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspacePlatformPort.h"
#include "workspace/WorkspaceSurfaceSwitching.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace {

// The form in which the source store keeps a folder's path, so an imported folder is found among the sources.
QString sourcePath(const QString &folderPath)
{
    // Made absolute first, then cleaned: "/a/b/../c/" becomes "/a/c". Symbolic links are not
    // resolved, so two paths to one folder through a link stay different.
    return QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath());
}

} // namespace

RecordingImportController::RecordingImportController(Collaborators collaborators, Controllers controllers,
                                                     QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_controllers(controllers)
{
    // A pass says what it found through its notice only.
    connect(&m_controllers.watching, &RecordingWatchController::passReloaded, this,
            [this](const ListedRecordings &listed, const PreparedRecordingStatuses &statuses) {
                // With `noticeOnly` the sidebar and the status text are left as they are, but a
                // recording awaited from a notification still opens if this pass lists it.
                applyRememberedRecordings(listed, false, statuses, ListFeedback::noticeOnly);
            });
}

RecordingImportController::~RecordingImportController()
{
    // An import still waiting on a worker outlives this object; when it resumes, its null
    // `QPointer` makes it return before it touches a member.
    if (m_importTask)
        m_importTask->request_stop();
}

// ---- Remembered folders and the recording list ----

QCoro::Task<> RecordingImportController::setWatching(bool watching, QString sourceID)
{
    const QPointer self(this);
    // When this gives false, the list is not reloaded and the status text stays.
    const bool stored = co_await m_controllers.watching.storeWatching(watching, std::move(sourceID));
    if (!self || !stored)
        co_return;
    co_await loadRememberedRecordingSourcesInBackground(false);
    if (!self)
        co_return;
    // Set after the load, whose own status text it replaces; without a notice the status becomes
    // empty.
    m_controllers.statusAlerts.setStatusText(m_controllers.watching.watchedRecordingNotice().value_or(QString()));
}

QCoro::Task<> RecordingImportController::loadRememberedRecordingSourcesInBackground(bool selectSingleRecording)
{
    // Nothing but the end of the workspace cancels a load of its own.
    return loadRememberedRecordingSources(selectSingleRecording, std::stop_token(), {});
}

// Parameters are taken by value because the coroutine reads them after it has been suspended, when
// a caller's reference could be gone. The final wait is entered only while statuses are being
// stored: waiting for a signal that has already been sent would not end.
QCoro::Task<> RecordingImportController::loadRememberedRecordingSources(
    bool selectSingleRecording, std::stop_token task, QHash<QString, QList<MeetingRecording>> alreadyParsed)
{
    const QPointer self(this);
    RecordingsController &recordings = m_controllers.recordings;
    // Only imports and forgetting move the generation: two loads with neither between them both apply.
    const quint64 generation = recordings.listGeneration();
    // One snapshot serves both the parse and `setRecordingSources`, so the folders shown are the
    // ones the list was read from.
    const QList<RecordingSource> sources = m_collaborators.sourceStore->sources();
    // Until the list applies, the window says the folders are being read rather than that there are none.
    const bool readsFolders = !sources.isEmpty();
    if (readsFolders)
        recordings.beginLoadingRecordings();
    QFuture<Result<RememberedRecordingList>> parse =
        recordings.readRememberedList(BackgroundPriority::userInitiated, sources, std::move(alreadyParsed));
    Result<RememberedRecordingList> parsed = co_await takeResult(parse);
    if (!self)
        co_return;
    // A load begun at generation 4 that ends after a forget moved it to 5 is dropped whole:
    // neither its list nor its error is shown.
    const bool isCurrent = !task.stop_requested() && generation == recordings.listGeneration();
    if (isCurrent) {
        if (parsed) {
            recordings.setRecordingSources(sources);
            applyRememberedRecordings(parsed->listed, selectSingleRecording, parsed->statuses);
        } else {
            // The list shown stays.
            m_controllers.statusAlerts.addErrorMessage(parsed.error().message);
        }
    }
    // Matches the begin above for applied, failed and outdated loads alike, so it must stay ahead
    // of the return below.
    if (readsFolders)
        recordings.endLoadingRecordings();
    if (!isCurrent || !parsed)
        co_return;
    // The parse has been applied by now and nothing below reads it, so a long list can be freed
    // away from the window's thread.
    releaseInBackground(std::move(*parsed));
    m_controllers.watching.restartIfNeeded();
    // Whoever awaits the load then finds the index holding what the list shows.
    if (recordings.isStoringStatuses())
        co_await qCoro(&recordings, &RecordingsController::statusesStored);
}

void RecordingImportController::applyRememberedRecordings(const QList<MeetingRecording> &recordings,
                                                          bool selectSingleRecording)
{
    applyRememberedRecordings(m_controllers.recordings.listedRecordingsWithSample(recordings), selectSingleRecording,
                              std::nullopt);
}

// Chooses what is open after a new list, first match first: the recording a notification asked
// for, the one already open, the archive left as it is, the single recording of an import, and
// last nothing open.
void RecordingImportController::applyRememberedRecordings(ListedRecordings listed, bool selectSingleRecording,
                                                          const std::optional<PreparedRecordingStatuses> &prepared,
                                                          ListFeedback feedback)
{
    // An empty list changes nothing: the choices shown stay, and so does an id still awaited from
    // a notification.
    if (listed.recordings.isEmpty())
        return;
    // `keys` and `recordings` run in parallel, so the position of a key is the position of its
    // recording. The result is a copy and stays valid after `listed` is moved away.
    const auto listedRecording = [&](const QString &id) -> std::optional<MeetingRecording> {
        const auto found = std::ranges::find(listed.keys, id, &ListedRecordingKey::recordingID);
        return found != listed.keys.end() ? std::optional(listed.recordings.at(found - listed.keys.begin()))
                                          : std::nullopt;
    };
    RecordingsController &recordings = m_controllers.recordings;
    WorkspaceSurfaceSwitching &surfaces = m_controllers.surfaces;

    // Has to come before the branches below, which move `listed` into the controller.
    if (prepared)
        recordings.refreshStatuses(listed.recordings, *prepared);
    else
        recordings.refreshStatuses(listed.recordings);
    if (feedback == ListFeedback::shown)
        surfaces.setSidebarVisible(true);

    if (m_pendingNotificationRecordingID) {
        if (const std::optional<MeetingRecording> notified = listedRecording(*m_pendingNotificationRecordingID)) {
            // Cleared before the recording opens, so a later load does not open it again; while
            // the id is not in the list it is kept for the next one.
            m_pendingNotificationRecordingID.reset();
            recordings.setRecordingChoices(std::move(listed));
            m_controllers.opening.selectRecording(*notified);
            return;
        }
    }

    if (!selectSingleRecording) {
        if (recordings.recording()) {
            const std::optional<MeetingRecording> refreshed = listedRecording(recordings.recording()->recordingID());
            if (refreshed) {
                recordings.setRecordingChoices(std::move(listed));
                // The same recording stays open, matched by id, but with the values just read from
                // its folder.
                recordings.setRecording(*refreshed);
                return;
            }
        }
        // Reached when nothing is open or the open recording is no longer listed; in the archive
        // only the choices change and the transcript on screen is left alone.
        if (surfaces.isInTranscriptArchive()) {
            recordings.setRecordingChoices(std::move(listed));
            return;
        }
    }

    // Leaving comes before the transcript is cleared, while there is still one to leave.
    m_controllers.leaving.leaveShownTranscript();
    m_controllers.shown.setTranscript(std::nullopt);
    // The included sample does not count as the user's. The sample and one imported recording give
    // a list of two but a count of 1, so the import opens and the list stays; without the sample
    // the list is emptied.
    const qsizetype userRecordingCount = std::ranges::count(listed.keys, false, &ListedRecordingKey::isIncludedSample);
    if (selectSingleRecording && userRecordingCount == 1) {
        const auto user = std::ranges::find(listed.keys, false, &ListedRecordingKey::isIncludedSample);
        // Copied out before `listed` is moved in the next statement.
        const MeetingRecording single = listed.recordings.at(user - listed.keys.begin());
        // The one recording opens in place of a list of one.
        recordings.setRecordingChoices(listed.recordings.size() == 1 ? ListedRecordings() : std::move(listed));
        m_controllers.opening.selectRecording(single);
        return;
    }
    recordings.setRecording(std::nullopt);
    recordings.setRecordingChoices(std::move(listed));
    if (feedback == ListFeedback::shown)
        m_controllers.statusAlerts.setStatusText(recordings.recordingChoicesStatusText());
}

void RecordingImportController::openRecordingNotification(const QString &recordingID)
{
    for (const MeetingRecording &recording : m_controllers.recordings.recordingChoices()) {
        if (recording.recordingID() == recordingID) {
            m_controllers.opening.selectRecording(recording);
            return;
        }
    }
    // Not listed yet (the window has just opened, or the watch has not reloaded since): the next load that
    // lists it opens it.
    m_pendingNotificationRecordingID = recordingID;
    // Started without waiting. The flag does not matter to the awaited id, which is looked for
    // before the flag is read. Only one id is kept, so a second notification replaces the first.
    loadRememberedRecordingSourcesInBackground(false);
}

// ---- Importing a folder ----

void RecordingImportController::openRecordingFolderImporter()
{
    const QString meetingTool = QDir::home().filePath(QStringLiteral("Documents/Zoom"));
    const std::optional<QString> folder = m_collaborators.platformPort->chooseFolder({
        .title = QStringLiteral("Import Recording Folder"),
        .message = QStringLiteral("Choose a local meeting recording folder."),
        .acceptLabel = QStringLiteral("Import"),
        .startFolder = QFileInfo::exists(meetingTool) ? meetingTool : QDir::homePath(),
    });
    // A cancelled choice gives no folder and leaves the import state untouched.
    if (folder)
        importFolderInBackground(*folder);
}

void RecordingImportController::importFolderInBackground(const QString &folderPath)
{
    m_controllers.recordings.setImporting(true);
    m_controllers.statusAlerts.setErrorMessage(std::nullopt);
    m_controllers.surfaces.setArchiveScreen(ArchiveScreen::none);
    // Claiming the list makes loads and imports already under way outdated; the number returned is
    // what this import compares itself with later.
    const quint64 generation = m_controllers.recordings.claimList();
    if (m_importTask)
        m_importTask->request_stop();
    // A stop cannot be taken back, so each import needs a stop source of its own.
    m_importTask = std::stop_source();
    importFolder(folderPath, generation, m_importTask->get_token());
}

QCoro::Task<> RecordingImportController::importFolder(QString folderPath, quint64 generation, std::stop_token task)
{
    const QPointer self(this);
    // The worker gets copies of the parser and the path, so it needs nothing of this controller,
    // which may be gone before it ends.
    auto validation =
        runInBackground(BackgroundPriority::userInitiated,
                        [parser = *m_collaborators.parser, folderPath] { return parser.recordings(folderPath); });
    const Result<QList<MeetingRecording>> parsed = co_await validation;
    if (!self)
        co_return;
    RecordingsController &recordings = m_controllers.recordings;
    // A newer import or a forget owns the flag and the task from the moment it started.
    if (!parsed) {
        if (generation != recordings.listGeneration())
            co_return;
        m_controllers.statusAlerts.reportFailure(parsed.error().message, QStringLiteral("Import failed"));
        recordings.setImporting(false);
        m_importTask.reset();
        co_return;
    }
    if (task.stop_requested() || generation != recordings.listGeneration())
        co_return;

    // Written on a worker: the settings file holds every recording the watched folders know.
    QFuture<VoidResult> adding = runInBackground(
        BackgroundPriority::userInitiated,
        [store = *m_collaborators.sourceStore, folderPath]() mutable { return store.add(folderPath); });
    // Awaited before the reload, because the reload asks the store for its sources.
    const VoidResult added = co_await takeResult(adding);
    if (!self)
        co_return;
    // The folder is listed all the same: the change stays in effect while it waits to be written.
    const bool saved = m_controllers.watching.takeSourceWrite(added);
    if (task.stop_requested() || generation != recordings.listGeneration())
        co_return;
    // The folder was parsed a moment ago; the reload takes that parse instead of reading every meeting and
    // media file of it a second time.
    QHash<QString, QList<MeetingRecording>> alreadyParsed;
    // The key must have the form the store uses for its paths, or the reload would not match this
    // parse to the folder.
    alreadyParsed.insert(sourcePath(folderPath), *parsed);
    co_await loadRememberedRecordingSources(true, task, std::move(alreadyParsed));
    // The load may have waited long enough for another import or a forget to take over; the flag
    // and the task are then no longer this import's to clear.
    if (!self || generation != recordings.listGeneration())
        co_return;
    recordings.setImporting(false);
    m_importTask.reset();
    // What the list found is not announced as if the folder were remembered.
    if (!saved)
        m_controllers.statusAlerts.setStatusText(UnsavedWrites::settingsNotSavedStatus);
}

void RecordingImportController::forgetRecordingSources()
{
    RecordingsController &recordings = m_controllers.recordings;
    // Claimed first, so a load or import still running finds itself outdated and cannot bring the
    // forgotten folders back into the list.
    recordings.claimList();
    if (m_importTask)
        m_importTask->request_stop();
    m_importTask.reset();
    recordings.setImporting(false);

    const bool saved = m_controllers.watching.takeSourceWrite(m_collaborators.sourceStore->removeAll());
    m_controllers.watching.forgetFolders();
    recordings.setRecordingSources({});
    m_controllers.intake.cancel();

    m_controllers.leaving.leaveShownTranscript();
    // The included sample stays as listed.
    QList<MeetingRecording> choices;
    // Taken before the list is replaced below, since it is read from the recordings listed now.
    if (std::optional<MeetingRecording> sample = recordings.listedIncludedSample())
        choices.append(std::move(*sample));
    recordings.setRecording(std::nullopt);
    recordings.setRecordingChoices(choices);
    m_controllers.shown.setTranscript(std::nullopt);
    m_controllers.surfaces.setArchiveScreen(ArchiveScreen::none);
    m_controllers.surfaces.setSidebarVisible(!choices.isEmpty());
    // A failed save outranks the other texts. Otherwise the text depends on the sample: with it
    // the usual list status shows, without it the list is empty and the sidebar was hidden above.
    m_controllers.statusAlerts.setStatusText(!saved              ? UnsavedWrites::settingsNotSavedStatus
                                             : choices.isEmpty() ? QStringLiteral("No recording loaded")
                                                                 : recordings.recordingChoicesStatusText());
}
