#include "workspace/TranscriptSessionController.h"

#include "models/NaturalSort.h"
#include "services/TranscriptFileStore.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/SpeakerLabels.h"
#include "workspace/UnsavedWrites.h"

TranscriptSessionController::TranscriptSessionController(TranscriptFileStore store, ShownTranscriptController &shown,
                                                         RecordingsController &recordings,
                                                         StatusAlertsController &statusAlerts,
                                                         UnsavedWrites &unsavedWrites, std::function<QDateTime()> now,
                                                         QObject *parent)
    : QObject(parent)
    , m_store(std::make_shared<const TranscriptFileStore>(std::move(store)))
    , m_shown(shown)
    , m_recordings(recordings)
    , m_statusAlerts(statusAlerts)
    , m_now(std::move(now))
    , m_unsavedWrites(unsavedWrites)
{
    // Leaving waits for the writes of shown transcripts still running: one may yet fail and be kept.
    m_unsavedWrites.setWritesInFlight([this] { return isWriting(); }, [this] { return typedTextWritten(); });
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
    if (!m_shown.transcript())
        return {};
    const TranscriptDocument &transcript = *m_shown.transcript();
    QStringList names = transcript.speakerNames.keys();
    const QList<QString> displayNames = transcript.speakerNames.values();
    // A long body names a few speakers over and over: each is looked at once, where it first appears.
    QSet<QString> seen;
    for (const QString &label : speakerLabelsOf(shownBodyBlocks())) {
        if (seen.contains(label))
            continue;
        seen.insert(label);
        if (!displayNames.contains(label) && !names.contains(label))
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
    QStringList names;
    QSet<QString> seen;
    // Read through a const list: walking the returned list itself would copy every turn of a long meeting.
    const QList<TranscriptBlock> blocks = shownBodyBlocks();
    for (const TranscriptBlock &block : blocks) {
        if (block.speaker && !seen.contains(*block.speaker)) {
            seen.insert(*block.speaker);
            names.append(*block.speaker);
        }
    }
    naturalSort(names);
    return names;
}

int TranscriptSessionController::speakerPaletteSlot(const QString &speakerName) const
{
    return ShownTranscriptBlocks::speakerPaletteSlot(m_shown.transcriptWithoutBody(), speakerName);
}
