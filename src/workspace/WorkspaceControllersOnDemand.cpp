/*
 * Builds the workspace's controllers one by one, each when it is first asked for, and connects
 * them at the end. An accessor calls build(), which lets make() construct the part if its pointer
 * is still null; the constructor arguments call further accessors, so missing dependencies are
 * built on the way. The parts share the stores, the clock and the platform port set up in the
 * constructor. start() must come after the last part is built: it wires what exists, loads the
 * stored state, and from then on asking for a missing part ends the program.
 */
#include "workspace/WorkspaceControllersOnDemand.h"

#include "services/ArchiveHealthInspector.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingInboxScanner.h"
#include "services/RecordingSourceStore.h"
#include "services/ReviewMediaResolver.h"
#include "services/SampleArchiveProvider.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "services/WhisperResourceResolver.h"
#include "workspace/ArchiveControllerWiring.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingControllerWiring.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/SavedTranscriptOpener.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptSharingController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceNavigationController.h"
#include "workspace/WorkspacePlatformPort.h"

#include <initializer_list>

// The parameter is moved from at once, so the later initialisers read from m_collaborators. That
// member must be declared ahead of those that use it, because C++ initialises members in the order
// of their declaration, not of this list. The two stores and the sample provider are copied
// through their pointers, which therefore must not be null.
WorkspaceControllersOnDemand::WorkspaceControllersOnDemand(WorkspaceCollaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::make_unique<WorkspaceCollaborators>(std::move(collaborators)))
    , m_store(std::make_unique<TranscriptStore>(*m_collaborators->store))
    , m_recordingSourceStore(std::make_unique<RecordingSourceStore>(*m_collaborators->recordingSourceStore))
    , m_sampleArchiveProvider(std::make_unique<SampleArchiveProvider>(*m_collaborators->sampleArchiveProvider))
    , m_playbackController(m_collaborators->playbackController)
    , m_platformPort(m_collaborators->platformPort)
    , m_now(m_collaborators->now)
{
    // These three have no default to fall back on. The check is for debug builds; Q_ASSERT does
    // nothing in a release build with its usual settings.
    Q_ASSERT(m_collaborators->whisperProvisioner && m_playbackController && m_platformPort);
    // A QObject deletes its children in its base destructor, after the members of this class are
    // gone. A player adopted here thus outlives the controllers that hold a reference to it. One
    // that already has a parent stays with that parent.
    if (!m_playbackController->parent())
        m_playbackController->setParent(this);

    // The archive folder is made here whether or not an inspector was given, so it exists after start-up
    // whenever it can be made.
    m_archiveFolder = archiveFolder();
    // The defaults for the inspector and the service factory are put into the collaborators,
    // because both need the archive folder. make() can then move them on without asking whether
    // they were given.
    if (!m_collaborators->archiveHealthInspector)
        m_collaborators->archiveHealthInspector = std::make_shared<ArchiveHealthInspector>(m_archiveFolder);
    if (!m_collaborators->transcriptionServiceFactory)
        m_collaborators->transcriptionServiceFactory = defaultTranscriptionServiceFactory(m_archiveFolder);

    // One transcript store shared by every part that takes it by pointer, such as the
    // transcription, the queue and the opening of recordings.
    m_transcripts = std::make_shared<const TranscriptFileStore>(m_store->transcripts());
    m_parser = m_collaborators->parser;
    // Chosen once here rather than in make(), since three parts use the same parser:
    // transcription, its automatic queue and the opening of recordings.
    m_sourceArtifactParser = m_collaborators->sourceArtifactParser ? m_collaborators->sourceArtifactParser
                                                                   : std::make_shared<const SourceArtifactParser>();
}

WorkspaceControllersOnDemand::~WorkspaceControllersOnDemand()
{
    // Null when this part was never asked for. The destructor body runs before any member is
    // destroyed, so watching stops while the controllers it refers to still exist.
    if (m_watching)
        m_watching->stop();
}

// ---- Building on demand ----

void WorkspaceControllersOnDemand::build(Part part)
{
    // This test comes before the one for a started workspace, so the accessors of parts that exist
    // go on working after start(); only a new part is refused.
    if (isBuilt(part))
        return;
    // One built now would hear nothing from the others, nor they from it: a fault of the caller's.
    if (m_isStarted)
        qFatal("A workspace controller was asked for after the controllers were started");
    make(part);
}

void WorkspaceControllersOnDemand::buildEvery()
{
    // Walks the parts by number, which needs values that run from 0 without gaps and Part::count
    // as the last. The order itself does not matter: a part already built as a dependency of an
    // earlier one is passed over.
    for (std::size_t index = 0; index < static_cast<std::size_t>(Part::count); ++index)
        build(static_cast<Part>(index));
}

// The pointer itself is the record of what is built, so there is no second flag to keep in step. A
// new part needs a case here and in make(); with no default label, compilers that check switches
// over enums can point out a missing one.
bool WorkspaceControllersOnDemand::isBuilt(Part part) const
{
    switch (part) {
    case Part::statusAlerts:
        return m_statusAlerts != nullptr;
    case Part::unsavedWrites:
        return m_unsavedWrites != nullptr;
    case Part::recordings:
        return m_recordings != nullptr;
    case Part::watching:
        return m_watching != nullptr;
    case Part::shownTranscript:
        return m_shownTranscript != nullptr;
    case Part::transcriptSession:
        return m_transcriptSession != nullptr;
    case Part::existingTranscriptIntake:
        return m_existingTranscriptIntake != nullptr;
    case Part::peopleCatalog:
        return m_peopleCatalog != nullptr;
    case Part::archiveHealth:
        return m_archiveHealth != nullptr;
    case Part::review:
        return m_review != nullptr;
    case Part::transcription:
        return m_transcription != nullptr;
    case Part::autoTranscriptionQueue:
        return m_autoTranscriptionQueue != nullptr;
    case Part::savedTranscriptOpener:
        return m_savedTranscriptOpener != nullptr;
    case Part::navigation:
        return m_navigation != nullptr;
    case Part::archiveSearch:
        return m_archiveSearch != nullptr;
    case Part::recordingOpening:
        return m_recordingOpening != nullptr;
    case Part::recordingImport:
        return m_recordingImport != nullptr;
    case Part::sharing:
        return m_sharing != nullptr;
    case Part::sampleArchive:
        return m_sampleArchive != nullptr;
    case Part::count:
        break;
    }
    // Part::count is no part. Reporting it as built makes build() return without making anything.
    return true;
}

// Each part is made on those it stands on, asked for through their accessors: those still missing are built first,
// lowest first, so what a part stands on is read off its construction alone.
void WorkspaceControllersOnDemand::make(Part part)
{
    // A part's pointer is set only after its constructor has returned. Two parts that asked for
    // each other here would therefore both look missing and call each other without end, so the
    // dependencies must stay free of cycles.
    WorkspaceCollaborators &collaborators = *m_collaborators;
    switch (part) {
    case Part::statusAlerts:
        m_statusAlerts = std::make_unique<StatusAlertsController>();
        break;
    case Part::unsavedWrites:
        // The platform port is copied, not moved, as several parts below need it too.
        m_unsavedWrites = std::make_unique<UnsavedWrites>(statusAlerts(), m_platformPort,
                                                          collaborators.unsavedWriteRetryInterval);
        break;
    case Part::recordings:
        m_recordings = std::make_unique<RecordingsController>(*m_parser, *m_store, *m_sampleArchiveProvider,
                                                              statusAlerts());
        break;
    case Part::watching:
        // The scanner is copied from the one given, or a default one is made. The notification
        // service can be moved out of the collaborators because no other part takes it, and a part
        // is made only once.
        m_watching = std::make_unique<RecordingWatchController>(
            RecordingWatchController::Collaborators{
                .parser = m_parser,
                .scanner = collaborators.recordingInboxScanner ? *collaborators.recordingInboxScanner
                                                                : RecordingInboxScanner(),
                .recordingIndex = m_store->recordingIndex(),
                .sourceStore = m_recordingSourceStore.get(),
                .notificationService = std::move(collaborators.recordingNotificationService),
                .now = m_now,
                .interval = collaborators.watchInterval,
            },
            recordings(), statusAlerts(), unsavedWrites());
        break;
    case Part::shownTranscript:
        m_shownTranscript = std::make_unique<ShownTranscriptController>();
        break;
    case Part::transcriptSession:
        // Asking for this part in an empty workspace builds five: the shown transcript, the
        // recordings, the status alerts, the unsaved writes and then the session itself. The
        // status alerts, which two of the others also need, are made just once.
        m_transcriptSession = std::make_unique<TranscriptSessionController>(
            m_store->transcripts(), shownTranscript(), recordings(), statusAlerts(), unsavedWrites(), m_now);
        break;
    case Part::existingTranscriptIntake:
        // An importer that was not given is passed on as null; the choice of a default is not made
        // here.
        m_existingTranscriptIntake = std::make_unique<ExistingTranscriptIntakeController>(
            ExistingTranscriptIntakeController::Collaborators{
                .importer = std::move(collaborators.existingTranscriptImporter),
                .store = m_transcripts,
                .now = m_now,
            },
            recordings(), statusAlerts(), shownTranscript());
        break;
    case Part::peopleCatalog:
        // Takes the session as well as the shown transcript, so both exist before the catalog
        // does.
        m_peopleCatalog = std::make_unique<PeopleController>(m_store->personStore(), shownTranscript(),
                                                             transcriptSession(), statusAlerts(), unsavedWrites(),
                                                             m_now);
        break;
    case Part::archiveHealth:
        // The inspector is set by now, as the constructor made one if none was given. Only this
        // part uses it, so it can be moved.
        m_archiveHealth = std::make_unique<ArchiveHealthController>(std::move(collaborators.archiveHealthInspector),
                                                                    statusAlerts(), m_platformPort);
        break;
    case Part::review:
        // The player is passed on as the one shared object, the same that the saved transcript
        // opener gets, whereas the resolver is copied or made by default.
        m_review = std::make_unique<ReviewController>(
            ReviewController::Collaborators{
                .resolver =
                    collaborators.reviewMediaResolver ? *collaborators.reviewMediaResolver : ReviewMediaResolver(),
                .playback = *m_playbackController,
                .platformPort = m_platformPort,
                .now = m_now,
            },
            shownTranscript(), transcriptSession(), statusAlerts(), archiveHealth());
        break;
    case Part::transcription:
        // The provisioner and the service factory go to this part alone and are moved. The factory
        // is set in any case, since the constructor filled in the default.
        m_transcription = std::make_unique<TranscriptionController>(
            TranscriptionController::Collaborators{
                .provisioner = std::move(collaborators.whisperProvisioner),
                .serviceFactory = std::move(collaborators.transcriptionServiceFactory),
                .store = m_transcripts,
                .sourceArtifactParser = m_sourceArtifactParser,
                .now = m_now,
                .tickInterval = collaborators.transcriptionTickInterval,
            },
            shownTranscript(), transcriptSession(), recordings(), statusAlerts(), unsavedWrites());
        break;
    case Part::autoTranscriptionQueue:
        // The queue store has no default and is read through its pointer, so it must be given
        // before this part is built. The transcription and the watching are asked for here: in an
        // empty workspace this part brings eight into being, itself included.
        m_autoTranscriptionQueue = std::make_unique<AutoTranscriptionQueueController>(
            AutoTranscriptionQueueController::Collaborators{
                .queueStore = *collaborators.autoTranscriptionQueueStore,
                .transcriptStore = m_transcripts,
                .sourceStore = m_recordingSourceStore.get(),
                .sourceArtifactParser = m_sourceArtifactParser,
                .now = m_now,
            },
            transcription(), recordings(), watching(), statusAlerts(), unsavedWrites());
        break;
    case Part::savedTranscriptOpener:
        // The size limit is handed over as a value, so the opener works with the bound that the
        // collaborators carried when it was built.
        m_savedTranscriptOpener = std::make_unique<SavedTranscriptOpener>(
            SavedTranscriptOpener::Controllers{
                .recordings = recordings(),
                .shown = shownTranscript(),
                .session = transcriptSession(),
                .playback = *m_playbackController,
                .statusAlerts = statusAlerts(),
                .unsavedWrites = unsavedWrites(),
            },
            collaborators.largestOpenedTranscriptSize);
        break;
    case Part::navigation:
        // One opener fills two roles, deciding about leaving and opening a transcript. It must not
        // ask for the navigation in turn, or the two would build each other without end.
        m_navigation = std::make_unique<WorkspaceNavigationController>(WorkspaceNavigationController::Controllers{
            .recordings = recordings(),
            .shown = shownTranscript(),
            .leaving = savedTranscriptOpener(),
            .opener = savedTranscriptOpener(),
            .review = review(),
            .archiveHealth = archiveHealth(),
            .statusAlerts = statusAlerts(),
        });
        break;
    case Part::archiveSearch:
        // Stands on the navigation and the review together, so both are built before the search,
        // along with the catalog of people.
        m_archiveSearch = std::make_unique<ArchiveSearchController>(
            *m_store, archiveSearchWorkspace(navigation(), review()), savedTranscriptOpener(),
            transcriptSession(), peopleCatalog(), statusAlerts());
        break;
    case Part::recordingOpening:
        // The navigation goes in as the surfaces to show, and the saved transcript opener again
        // serves both for leaving and for opening.
        m_recordingOpening = std::make_unique<RecordingOpeningController>(
            RecordingOpeningController::Collaborators{
                .store = m_transcripts,
                .sourceArtifactParser = m_sourceArtifactParser,
                .platformPort = m_platformPort,
                .now = m_now,
            },
            RecordingOpeningController::Controllers{
                .recordings = recordings(),
                .shown = shownTranscript(),
                .session = transcriptSession(),
                .intake = existingTranscriptIntake(),
                .review = review(),
                .leaving = savedTranscriptOpener(),
                .opener = savedTranscriptOpener(),
                .surfaces = navigation(),
                .statusAlerts = statusAlerts(),
            });
        break;
    case Part::recordingImport:
        // The import stands on the opening of recordings and not the other way round; a call back
        // from there would have to be connected later, or it would close a cycle.
        m_recordingImport = std::make_unique<RecordingImportController>(
            RecordingImportController::Collaborators{
                .parser = m_parser,
                .sourceStore = m_recordingSourceStore.get(),
                .platformPort = m_platformPort,
            },
            RecordingImportController::Controllers{
                .recordings = recordings(),
                .watching = watching(),
                .intake = existingTranscriptIntake(),
                .shown = shownTranscript(),
                .leaving = savedTranscriptOpener(),
                .surfaces = navigation(),
                .opening = recordingOpening(),
                .statusAlerts = statusAlerts(),
            });
        break;
    case Part::sharing:
        // The exporter comes from the store, while the text to share is reached through the shown
        // transcript and its session.
        m_sharing = std::make_unique<TranscriptSharingController>(m_store->exporter(), m_platformPort,
                                                                  shownTranscript(), transcriptSession(),
                                                                  statusAlerts());
        break;
    case Part::sampleArchive:
        // The part that draws in the most others: asked for first, it builds 16 of the 19, all but
        // the transcription, its automatic queue and the sharing. The provider is copied into a
        // shared pointer because the member here is owned by this object alone.
        m_sampleArchive = std::make_unique<SampleArchiveController>(
            SampleArchiveController::Collaborators{
                .store = m_transcripts,
                .provider = std::make_shared<const SampleArchiveProvider>(*m_sampleArchiveProvider),
                .now = m_now,
            },
            SampleArchiveController::Controllers{
                .recordings = recordings(),
                .shown = shownTranscript(),
                .session = transcriptSession(),
                .archiveSearch = archiveSearch(),
                .surfaces = navigation(),
                .leaving = savedTranscriptOpener(),
                .opening = recordingOpening(),
                .import = recordingImport(),
                .statusAlerts = statusAlerts(),
            });
        break;
    case Part::count:
        break;
    }
}

void WorkspaceControllersOnDemand::start()
{
    // Starting twice would make the connections twice.
    Q_ASSERT(!m_isStarted);
    // Set before the wiring, so a part asked for from here on and not yet built ends the program
    // instead of being left out of the connections.
    m_isStarted = true;
    // The wiring gets the raw pointers and not the accessors: a part that was never built is
    // passed as null, where an accessor would try to build it.
    wireArchiveControllers(ArchiveControllerWiring{
        .session = m_transcriptSession.get(),
        .people = m_peopleCatalog.get(),
        .archiveHealth = m_archiveHealth.get(),
        .review = m_review.get(),
        .navigation = m_navigation.get(),
        .archiveSearch = m_archiveSearch.get(),
        .recordings = m_recordings.get(),
    });
    // The archive search, the recordings and the review appear in both wirings, as they have
    // connections on either side.
    wireRecordingControllers(RecordingControllerWiring{
        .transcription = m_transcription.get(),
        .autoTranscriptionQueue = m_autoTranscriptionQueue.get(),
        .intake = m_existingTranscriptIntake.get(),
        .opening = m_recordingOpening.get(),
        .archiveSearch = m_archiveSearch.get(),
        .recordings = m_recordings.get(),
        .shown = m_shownTranscript.get(),
        .review = m_review.get(),
    });
    // Comes after both wirings, so whatever loading sets off finds the connections in place.
    loadStoredWorkspaceState(m_autoTranscriptionQueue.get(), m_peopleCatalog.get());
}

// ---- Feature controllers ----

#define QUORVANE_PART_ON_DEMAND(Type, accessor, member)                                                               \
    Type &WorkspaceControllersOnDemand::accessor()                                                                     \
    {                                                                                                                  \
        build(Part::accessor);                                                                                         \
        return *member;                                                                                                \
    }
// The accessor's name is also the name of its Part value, so the two must be spelt alike. Once
// build() has returned, the pointer is set, and the reference stays valid for as long as this
// object lives.
QUORVANE_PART_ON_DEMAND(StatusAlertsController, statusAlerts, m_statusAlerts)
QUORVANE_PART_ON_DEMAND(UnsavedWrites, unsavedWrites, m_unsavedWrites)
QUORVANE_PART_ON_DEMAND(RecordingsController, recordings, m_recordings)
QUORVANE_PART_ON_DEMAND(RecordingWatchController, watching, m_watching)
QUORVANE_PART_ON_DEMAND(ShownTranscriptController, shownTranscript, m_shownTranscript)
QUORVANE_PART_ON_DEMAND(TranscriptSessionController, transcriptSession, m_transcriptSession)
QUORVANE_PART_ON_DEMAND(ExistingTranscriptIntakeController, existingTranscriptIntake, m_existingTranscriptIntake)
QUORVANE_PART_ON_DEMAND(PeopleController, peopleCatalog, m_peopleCatalog)
QUORVANE_PART_ON_DEMAND(ArchiveHealthController, archiveHealth, m_archiveHealth)
QUORVANE_PART_ON_DEMAND(ReviewController, review, m_review)
QUORVANE_PART_ON_DEMAND(TranscriptionController, transcription, m_transcription)
QUORVANE_PART_ON_DEMAND(AutoTranscriptionQueueController, autoTranscriptionQueue, m_autoTranscriptionQueue)
QUORVANE_PART_ON_DEMAND(SavedTranscriptOpener, savedTranscriptOpener, m_savedTranscriptOpener)
QUORVANE_PART_ON_DEMAND(WorkspaceNavigationController, navigation, m_navigation)
QUORVANE_PART_ON_DEMAND(ArchiveSearchController, archiveSearch, m_archiveSearch)
QUORVANE_PART_ON_DEMAND(RecordingOpeningController, recordingOpening, m_recordingOpening)
QUORVANE_PART_ON_DEMAND(RecordingImportController, recordingImport, m_recordingImport)
QUORVANE_PART_ON_DEMAND(TranscriptSharingController, sharing, m_sharing)
QUORVANE_PART_ON_DEMAND(SampleArchiveController, sampleArchive, m_sampleArchive)
#undef QUORVANE_PART_ON_DEMAND

QString WorkspaceControllersOnDemand::archiveFolder() const
{
    // Called from the constructor, after m_store is set. If the store cannot give its folder, the
    // application support folder takes its place, so start-up goes on with a path instead of an
    // error.
    if (const Result<QString> folder = m_store->storageDirectory())
        return *folder;
    return WhisperResourceResolver::applicationSupportURL();
}
