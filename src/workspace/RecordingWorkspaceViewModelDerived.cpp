#include "workspace/RecordingWorkspaceViewModel.h"

#include "models/NaturalSort.h"
#include "models/SpeakerPaletteAssignments.h"
#include "workspace/CountedNoun.h"
#include "workspace/RecordingsController.h"
#include "workspace/SpeakerLabels.h"
#include "workspace/TranscriptionController.h"

#include <QSet>

bool RecordingWorkspaceViewModel::isSidebarAvailable() const
{
    return m_recordings->recording().has_value() || !m_recordings->recordingChoices().isEmpty();
}

bool RecordingWorkspaceViewModel::isInTranscriptArchive() const
{
    return archiveScreen() != ArchiveScreen::none;
}

bool RecordingWorkspaceViewModel::canSwitchWorkspaceSections() const
{
    return !m_recordings->recordingChoices().isEmpty() && !m_transcription->isRunning();
}

bool RecordingWorkspaceViewModel::canReturnToRecordingChoices() const
{
    return m_recordings->recording().has_value() && canSwitchWorkspaceSections();
}

std::optional<MeetingRecording> RecordingWorkspaceViewModel::currentTranscriptRecording() const
{
    if (!m_transcript.get())
        return std::nullopt;
    return m_recordings->listedRecordingInFolder(m_transcript.get()->recordingFolderPath);
}

std::optional<MeetingRecording> RecordingWorkspaceViewModel::recordingForSidebar() const
{
    if (m_recordings->recording())
        return m_recordings->recording();
    if (isViewingArchiveSearchResult())
        return currentTranscriptRecording();
    return std::nullopt;
}

std::optional<QString> RecordingWorkspaceViewModel::currentSavedTranscriptURL() const
{
    if (!m_recordings->recording())
        return std::nullopt;
    const Result<std::optional<QString>> url = m_recordings->isIncludedSample(*m_recordings->recording())
        ? m_store.savedSampleTranscriptURL()
        : m_store.savedTranscriptURL(*m_recordings->recording());
    return url ? *url : std::nullopt;
}

bool RecordingWorkspaceViewModel::isSampleTranscript() const
{
    return m_transcript.get() && m_transcript.get()->origin == TranscriptDocument::Origin::sample;
}

QList<TranscriptBlock> RecordingWorkspaceViewModel::transcriptBlocks() const
{
    if (!m_transcript.get())
        return {};
    return m_transcript.get()->materializedBlocks(shownBodyBlocks(), linkedPeople());
}

QList<RecordingWorkspaceViewModel::SpeakerNameEntry> RecordingWorkspaceViewModel::speakerNameEntries() const
{
    if (!m_transcript.get())
        return {};
    const TranscriptDocument &transcript = *m_transcript.get();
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

QStringList RecordingWorkspaceViewModel::visibleSpeakerNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const TranscriptBlock &block : shownBodyBlocks()) {
        if (block.speaker && !seen.contains(*block.speaker)) {
            seen.insert(*block.speaker);
            names.append(*block.speaker);
        }
    }
    naturalSort(names);
    return names;
}

QList<std::optional<int>> RecordingWorkspaceViewModel::transcriptBlockPaletteSlots() const
{
    QList<std::optional<int>> blockSlots;
    QHash<QString, int> slotsByLabel;
    for (const TranscriptBlock &block : shownBodyBlocks()) {
        if (!block.speaker) {
            blockSlots.append(std::nullopt);
            continue;
        }
        auto slot = slotsByLabel.constFind(*block.speaker);
        if (slot == slotsByLabel.constEnd())
            slot = slotsByLabel.insert(*block.speaker, speakerPaletteSlot(*block.speaker));
        blockSlots.append(*slot);
    }
    return blockSlots;
}

int RecordingWorkspaceViewModel::speakerPaletteSlot(const QString &speakerName) const
{
    if (!m_transcript.get())
        return static_cast<int>(SpeakerPaletteAssignments::stableOverflowSlot(speakerName));
    const TranscriptDocument &transcript = *m_transcript.get();
    const QString identity = transcript.canonicalSpeakerIdentity(speakerName);
    const auto stored = transcript.speakerPaletteSlots.constFind(identity);
    return static_cast<int>(stored != transcript.speakerPaletteSlots.constEnd()
                                ? *stored
                                : SpeakerPaletteAssignments::stableOverflowSlot(identity));
}
