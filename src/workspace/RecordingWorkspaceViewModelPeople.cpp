#include "workspace/RecordingWorkspaceViewModel.h"

#include "models/NaturalSort.h"
#include "workspace/PeopleController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <algorithm>

QHash<QUuid, PersonReferenceResolution> RecordingWorkspaceViewModel::linkedPeople() const
{
    if (!m_transcriptSession->transcript())
        return {};
    return m_peopleCatalog->linkedPeople(*m_transcriptSession->transcript());
}

std::optional<Person> RecordingWorkspaceViewModel::personAssigned(const QString &speakerLabel) const
{
    if (!m_transcriptSession->transcript())
        return std::nullopt;
    const auto link = m_transcriptSession->transcript()->speakerPersonIDs.constFind(speakerLabel);
    if (link == m_transcriptSession->transcript()->speakerPersonIDs.constEnd())
        return std::nullopt;
    const std::optional<Person> person = m_peopleCatalog->resolvedPerson(*link);
    if (!person)
        return std::nullopt;
    const auto listed = std::ranges::find(m_peopleCatalog->people(), person->id, &Person::id);
    return listed != m_peopleCatalog->people().end() ? *listed : *person;
}

QList<PersonRankingSection> RecordingWorkspaceViewModel::personPickerSections(const QString &query) const
{
    if (!m_transcriptSession->transcript())
        return {};
    return m_peopleCatalog->rankedPeople(*m_transcriptSession->transcript(), query);
}

void RecordingWorkspaceViewModel::assignPerson(const std::optional<QUuid> &personID, const QString &speakerLabel)
{
    if (!m_transcriptSession->transcript())
        return;
    TranscriptDocument edited = *m_transcriptSession->transcript();
    if (personID) {
        if (!m_peopleCatalog->resolvedPerson(*personID)) {
            m_statusAlerts->setErrorMessage(describe(PersonStoreError::personNotFound));
            return;
        }
        // The link keeps the id that was chosen; merges are followed whenever it is read.
        edited.speakerPersonIDs.insert(speakerLabel, *personID);
    } else {
        edited.speakerPersonIDs.remove(speakerLabel);
    }
    edited.schemaVersion = TranscriptDocument::currentSchemaVersion;
    edited.updatedAt = m_now();
    m_transcriptSession->setTranscript(std::move(edited));
    m_transcriptSession->persistCurrentTranscript(personID ? QStringLiteral("Person assigned locally")
                                      : QStringLiteral("Person assignment removed"));
    refreshArchiveSearch(false);
}

void RecordingWorkspaceViewModel::useFreeMeetingLabel(const QString &speakerLabel)
{
    if (!m_transcriptSession->transcript())
        return;
    const std::optional<Person> person = personAssigned(speakerLabel);
    if (!person)
        return;
    // The person's name written into the headings would join this speaker to another shown under it.
    if (m_transcriptSession->isShownByAnotherSpeaker(speakerLabel, person->name)) {
        m_statusAlerts->setErrorMessage(TranscriptSessionController::speakerNameTakenMessage(person->name));
        return;
    }

    TranscriptDocument edited = *m_transcriptSession->transcript();
    TranscriptSessionController::renameSpeaker(edited, speakerLabel, person->name);
    edited.speakerPersonIDs.remove(speakerLabel);
    edited.schemaVersion = TranscriptDocument::currentSchemaVersion;
    edited.updatedAt = m_now();
    m_transcriptSession->setTranscript(std::move(edited));
    m_transcriptSession->persistCurrentTranscript(QStringLiteral("Using meeting-only speaker label"));
    refreshArchiveSearch(false);
}

void RecordingWorkspaceViewModel::followMergedPerson(const QUuid &first, const QUuid &second, const QUuid &keeping)
{
    const std::optional<QUuid> &filter = m_archiveSearchPersonID.get();
    if (filter == first || filter == second)
        m_archiveSearchPersonID.set(keeping);
}

void RecordingWorkspaceViewModel::dropUnlistedSearchPerson()
{
    const std::optional<QUuid> &filter = m_archiveSearchPersonID.get();
    const QList<Person> &people = m_peopleCatalog->people();
    if (filter && std::ranges::none_of(people, [&](const Person &person) { return person.id == *filter; }))
        m_archiveSearchPersonID.set(std::nullopt);
}

void RecordingWorkspaceViewModel::reassignSelectedTranscriptBlocks(const QUuid &personID, QUndoStack *undoManager)
{
    if (m_transcriptSession->selectedTranscriptBlockIDs().isEmpty() || !m_transcriptSession->transcript())
        return;
    const std::optional<Person> person = m_peopleCatalog->resolvedPerson(personID);
    if (!person)
        return;
    const TranscriptDocument transcript = *m_transcriptSession->transcript();

    // A label already linked to the person, also through a merge, keeps serving it.
    QStringList linkedLabels;
    for (auto link = transcript.speakerPersonIDs.cbegin(); link != transcript.speakerPersonIDs.cend(); ++link) {
        const std::optional<Person> linked = m_peopleCatalog->resolvedPerson(link.value());
        if (linked && linked->id == person->id)
            linkedLabels.append(link.key());
    }
    naturalSort(linkedLabels);
    const QString label = linkedLabels.isEmpty() ? uniqueLocalSpeakerLabel(*person, transcript) : linkedLabels.first();

    QList<TranscriptBlock> blocks = m_transcriptSession->shownBodyBlocks();
    if (!m_transcriptSession->relabelSelectedBlocks(blocks, label))
        return;
    QMap<QString, QUuid> speakerPersonIDs = transcript.speakerPersonIDs;
    speakerPersonIDs.insert(label, person->id);
    m_transcriptSession->commitUndoableEdit(TranscriptBlockParser::serialize(blocks), transcript.speakerNames, speakerPersonIDs,
                       QStringLiteral("Selected transcript blocks assigned to ") + person->name, undoManager,
                       QStringLiteral("Assign Person"));
    m_transcriptSession->clearTranscriptBlockSelection();
}

QString RecordingWorkspaceViewModel::uniqueLocalSpeakerLabel(const Person &person,
                                                             const TranscriptDocument &transcript) const
{
    const QList<TranscriptBlock> blocks = TranscriptBlockParser::parse(transcript.body);
    const auto isTaken = [&](const QString &label) {
        return transcript.speakerNames.contains(label)
            || std::ranges::any_of(blocks, [&](const TranscriptBlock &block) { return block.speaker == label; });
    };
    if (!isTaken(person.name))
        return person.name;
    for (int number = 2;; ++number) {
        const QString label = person.name + QLatin1Char(' ') + QString::number(number);
        if (!isTaken(label))
            return label;
    }
}

QStringList RecordingWorkspaceViewModel::personReferenceWarnings() const
{
    if (!m_transcriptSession->transcript())
        return {};
    return TranscriptStore::personReferenceWarnings(linkedPeople());
}
