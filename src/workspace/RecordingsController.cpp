#include "workspace/RecordingsController.h"

#include "services/RecordingFolderParser.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptStore.h"
#include "workspace/BackgroundWork.h"
#include "workspace/CountedNoun.h"
#include "workspace/ListedRecordings.h"
#include "workspace/RecordingInboxFilter.h"
#include "workspace/RecordingStatusResolution.h"
#include "workspace/RememberedRecordingList.h"
#include "workspace/SerialBackgroundWork.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace {

// A folder path as the platform standardizes it: "." and ".." and repeated separators taken out. Links are
// not resolved: two spellings of one folder through a link stay apart, as they do elsewhere.
QString standardizedFolder(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// The recordings as the list shows them: the included sample first, then the latest import first. The first of the
// recordings that share an identifier stays: a parsed one before the sample, one of an earlier folder before the
// same one reached through a later folder. Reads nothing, so a reload runs it on its worker thread.
ListedRecordings listedRecordings(QList<MeetingRecording> recordings,
                                  const std::optional<MeetingRecording> &installedSample,
                                  const std::optional<QString> &sampleFolder)
{
    if (installedSample)
        recordings.append(*installedSample);
    struct Choice {
        MeetingRecording recording;
        ListedRecordingKey key;
    };
    QList<Choice> choices;
    choices.reserve(recordings.size());
    QSet<QString> listedIDs;
    for (const MeetingRecording &recording : std::as_const(recordings)) {
        QString id = recording.recordingID();
        if (listedIDs.contains(id))
            continue;
        listedIDs.insert(id);
        choices.append({recording, {std::move(id), RecordingsController::isIncludedSample(recording, sampleFolder)}});
    }
    std::ranges::stable_sort(choices, [](const Choice &first, const Choice &second) {
        if (first.key.isIncludedSample != second.key.isIncludedSample)
            return first.key.isIncludedSample;
        return first.recording.importedAt > second.recording.importedAt;
    });

    ListedRecordings listed;
    listed.recordings.reserve(choices.size());
    listed.keys.reserve(choices.size());
    for (Choice &choice : choices) {
        listed.recordings.append(std::move(choice.recording));
        listed.keys.append(std::move(choice.key));
    }
    return listed;
}

// The recordings of the folders, a watched folder's only those its watch has taken in, and a folder found in
// `alreadyParsed` under its path taken from there.
QList<MeetingRecording> rememberedRecordings(const RecordingFolderParser &parser, const QList<RecordingSource> &sources,
                                             const QHash<QString, QList<MeetingRecording>> &alreadyParsed)
{
    QList<MeetingRecording> recordings;
    for (const RecordingSource &source : sources) {
        const auto known = alreadyParsed.constFind(source.path);
        const Result<QList<MeetingRecording>> parsed = known != alreadyParsed.constEnd()
            ? Result<QList<MeetingRecording>>(*known)
            : parser.recordings(source.path);
        // A folder that cannot be read now (moved, emptied, unmounted) stays remembered and is read again
        // at the next load; saying so at every load would only repeat itself.
        if (!parsed)
            continue;
        for (const MeetingRecording &recording : *parsed) {
            if (!source.isWatching || source.knownRecordingIDs.contains(recording.recordingID()))
                recordings.append(recording);
        }
    }
    return recordings;
}

} // namespace

RecordingsController::RecordingsController(RecordingFolderParser parser, TranscriptStore store,
                                           SampleArchiveProvider sampleArchiveProvider,
                                           StatusReporting &statusAlerts, QObject *parent)
    : QObject(parent)
    , m_inboxFilter(this, &RecordingsController::inboxFilterChanged, RecordingInboxFilter::all)
    , m_indexWrites(std::make_unique<SerialBackgroundWork>(BackgroundPriority::userInitiated))
    , m_parser(std::make_shared<const RecordingFolderParser>(std::move(parser)))
    , m_store(std::make_shared<const TranscriptStore>(std::move(store)))
    , m_sampleArchiveProvider(std::make_shared<const SampleArchiveProvider>(std::move(sampleArchiveProvider)))
    , m_statusAlerts(statusAlerts)
{
    connect(this, &RecordingsController::recordingChoicesChanged, this,
            &RecordingsController::refreshSavedTranscriptFiles);
    // An open recording that is not listed (one import of a single meeting lists none) is looked up on its own.
    connect(this, &RecordingsController::recordingChanged, this, [this] {
        const std::optional<MeetingRecording> &open = m_recording.get();
        const bool listed = open
            && std::ranges::find(m_recordingChoiceKeys, open->recordingID(), &ListedRecordingKey::recordingID)
                != m_recordingChoiceKeys.end();
        if (open && !listed)
            refreshSavedTranscriptFiles();
        else
            refreshSavedTranscriptFilesIfStoreChanged();
    });
    // A transcript saved for the first time, promoted or transcribed changes its recording's status.
    connect(this, &RecordingsController::recordingStatusesChanged, this,
            &RecordingsController::refreshSavedTranscriptFilesIfStoreChanged);
}

RecordingsController::~RecordingsController() = default;

void RecordingsController::beginLoadingRecordings()
{
    ++m_recordingLoads;
    m_isLoadingRecordings.set(true);
}

void RecordingsController::endLoadingRecordings()
{
    --m_recordingLoads;
    m_isLoadingRecordings.set(m_recordingLoads > 0);
}

// ---- The recording list ----

ListedRecordings RecordingsController::listedRecordingsWithSample(const QList<MeetingRecording> &recordings) const
{
    return listedRecordings(recordings, listedIncludedSample(), includedSampleFolder());
}

void RecordingsController::setRecordingChoices(const QList<MeetingRecording> &choices)
{
    if (choices == m_recordingChoices.get())
        return;
    const std::optional<QString> sampleFolder = includedSampleFolder();
    ListedRecordings listed{choices, {}};
    listed.keys.reserve(choices.size());
    for (const MeetingRecording &choice : choices)
        listed.keys.append({choice.recordingID(), isIncludedSample(choice, sampleFolder)});
    setRecordingChoices(std::move(listed));
}

void RecordingsController::setRecordingChoices(ListedRecordings listed)
{
    if (listed.recordings == m_recordingChoices.get())
        return;
    m_recordingChoiceKeys = std::move(listed.keys);
    m_recordingChoices.set(std::move(listed.recordings));
}

std::optional<MeetingRecording> RecordingsController::listedRecordingInFolder(const QString &folderPath) const
{
    const QString folder = standardizedFolder(folderPath);
    for (const MeetingRecording &choice : m_recordingChoices.get()) {
        if (standardizedFolder(choice.folderPath) == folder)
            return choice;
    }
    return std::nullopt;
}

QList<MeetingRecording> RecordingsController::userRecordingChoices() const
{
    const QList<MeetingRecording> &listed = m_recordingChoices.get();
    QList<MeetingRecording> choices;
    choices.reserve(listed.size());
    for (qsizetype index = 0; index < listed.size(); ++index) {
        if (!m_recordingChoiceKeys.at(index).isIncludedSample)
            choices.append(listed.at(index));
    }
    return choices;
}

bool RecordingsController::hasIncludedSampleRecording() const
{
    return std::ranges::any_of(m_recordingChoiceKeys, &ListedRecordingKey::isIncludedSample);
}

std::optional<MeetingRecording> RecordingsController::listedIncludedSample() const
{
    const auto sample = std::ranges::find_if(m_recordingChoiceKeys, &ListedRecordingKey::isIncludedSample);
    if (sample == m_recordingChoiceKeys.end())
        return std::nullopt;
    return m_recordingChoices.get().at(sample - m_recordingChoiceKeys.begin());
}

QString RecordingsController::recordingChoicesStatusText() const
{
    const qsizetype count = userRecordingChoices().size();
    const bool hasSample = hasIncludedSampleRecording();
    if (hasSample && count == 0)
        return QStringLiteral("Included sample ready");
    return countedNoun(count, QStringLiteral("recording"))
        + (hasSample ? QStringLiteral(" and included sample") : QStringLiteral(" found"));
}

std::optional<QString> RecordingsController::includedSampleFolder() const
{
    if (m_includedSampleFolder)
        return m_includedSampleFolder;
    const Result<QString> folder = m_sampleArchiveProvider->recordingFolderURL();
    if (!folder)
        return std::nullopt;
    m_includedSampleFolder = standardizedFolder(*folder);
    return m_includedSampleFolder;
}

bool RecordingsController::isIncludedSample(const MeetingRecording &recording,
                                            const std::optional<QString> &sampleFolder)
{
    return sampleFolder && standardizedFolder(recording.folderPath) == *sampleFolder;
}

bool RecordingsController::isIncludedSample(const MeetingRecording &recording) const
{
    return isIncludedSample(recording, includedSampleFolder());
}

// ---- Reading the remembered folders ----

QFuture<Result<RememberedRecordingList>> RecordingsController::readRememberedList(
    BackgroundPriority priority, QList<RecordingSource> sources,
    QHash<QString, QList<MeetingRecording>> alreadyParsed) const
{
    // The list's order, the saved transcripts and the statuses are worked out there too, from the statuses
    // saved so far, and compared there with what is shown: a list read again as it was is handed back as the
    // very list shown, which the window then tells from a changed one at a glance.
    ListedRecordings shown{m_recordingChoices.get(), m_recordingChoiceKeys};
    ShownRecordingStatuses shownStatuses{m_recordingStatuses.get(), m_recordingStatusDetails.get(),
                                         m_recordingIndexEntries.get()};
    return runInBackground(priority,
                           [parser = *m_parser, store = *m_store, sampleProvider = *m_sampleArchiveProvider,
                            sources = std::move(sources), alreadyParsed = std::move(alreadyParsed),
                            sampleFolder = includedSampleFolder(), statusSaveCount = m_statusSaveCount,
                            shown = std::move(shown), shownStatuses = std::move(shownStatuses)] {
                               RememberedRecordingList list{
                                   listedRecordings(rememberedRecordings(parser, sources, alreadyParsed),
                                                    sampleProvider.installedRecording(), sampleFolder),
                                   {}};
                               if (list.listed.recordings == shown.recordings)
                                   list.listed = shown;
                               list.statuses = prepareRecordingStatuses(store, list.listed.recordings, sampleFolder,
                                                               statusSaveCount, shownStatuses);
                               return list;
                           });
}

std::optional<QString> RecordingsController::currentSavedTranscriptURL() const
{
    if (!recording())
        return std::nullopt;
    return savedTranscriptFile(recording()->recordingID());
}
