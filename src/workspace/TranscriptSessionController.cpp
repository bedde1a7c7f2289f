#include "workspace/TranscriptSessionController.h"

#include "models/NaturalSort.h"
#include "services/TranscriptFileStore.h"
#include "workspace/ShownTranscriptBlocks.h"
#include "workspace/SerialFileWriter.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/SpeakerLabels.h"
#include "workspace/UnsavedWrites.h"

TranscriptSessionController::TranscriptSessionController(TranscriptFileStore store, ShownTranscriptController &shown,
                                                         RecordingsController &recordings,
                                                         StatusReporting &statusAlerts,
                                                         UnsavedWrites &unsavedWrites, std::function<QDateTime()> now,
                                                         QObject *parent)
    : QObject(parent)
    , m_store(std::make_shared<const TranscriptFileStore>(std::move(store)))
    , m_shown(shown)
    , m_recordings(recordings)
    , m_statusAlerts(statusAlerts)
    , m_now(std::move(now))
    , m_unsavedWrites(unsavedWrites)
    , m_typedTextWriter(std::make_unique<SerialFileWriter>(std::chrono::milliseconds(300)))
{
    // Leaving waits for the writes of shown transcripts still running: one may yet fail and be kept.
    m_unsavedWrites.setWritesInFlight([this] { return isWriting(); }, [this] { return typedTextWritten(); });
    // A rename on its way rewrote the body as it was when asked for: what changed since, other than typing, it
    // does not hold.
    connect(&m_shown, &ShownTranscriptController::transcriptChanged, this, [this] {
        for (RenameOnItsWay &onItsWay : m_renamesOnTheirWay)
            onItsWay.shownChangedOtherwise = true;
    });
}

TranscriptSessionController::~TranscriptSessionController()
{
    m_unsavedWrites.setWritesInFlight({}, {});
}

QList<TranscriptBlock> TranscriptSessionController::transcriptBlocks() const
{
    return shownTranscriptBlocks().blocks();
}

ShownTranscriptBlocks TranscriptSessionController::shownTranscriptBlocks() const
{
    if (!m_shown.hasTranscript())
        return {};
    return {.transcript = m_shown.transcriptWithoutBody(), .bodyBlocks = shownBodyBlocks(), .linkedPeople = m_linkedPeople()};
}

QList<TranscriptSessionController::SpeakerNameEntry> TranscriptSessionController::speakerNameEntries() const
{
    // Without the body, which a typed one would be made whole for.
    const std::optional<TranscriptDocument> shown = m_shown.transcriptWithoutBody();
    if (!shown)
        return {};
    const TranscriptDocument &transcript = *shown;
    QStringList names = transcript.speakerNames.keys();
    const QList<QString> displayNames = transcript.speakerNames.values();
    // A long body names a few speakers over and over: each is looked at once, where it first appears.
    for (const QString &label : distinctSpeakersOf(shownBodyBlocks())) {
        const bool isLabel = !label.isEmpty() && label.size() <= longestSpeakerLabel;
        if (isLabel && !displayNames.contains(label) && !names.contains(label))
            names.append(label);
    }
    naturalSort(names);

    QList<SpeakerNameEntry> entries;
    for (const QString &name : std::as_const(names))
        entries.append({name, transcript.speakerNames.value(name, name)});
    return entries;
}

QStringList TranscriptSessionController::visibleSpeakerNames() const
{
    QStringList names = distinctSpeakersOf(shownBodyBlocks());
    naturalSort(names);
    return names;
}

int TranscriptSessionController::speakerPaletteSlot(const QString &speakerName) const
{
    return ShownTranscriptBlocks::speakerPaletteSlot(m_shown.transcriptWithoutBody(), speakerName);
}
