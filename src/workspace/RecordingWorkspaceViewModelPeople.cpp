#include "workspace/RecordingWorkspaceViewModel.h"

#include "models/NaturalSort.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <algorithm>

std::optional<Person> RecordingWorkspaceViewModel::resolvedPerson(const QUuid &personID) const
{
    auto resolution = m_personResolutions.constFind(personID);
    if (resolution == m_personResolutions.constEnd()) {
        const Result<PersonReferenceResolution> read = m_store.personStore()->resolution(personID);
        if (!read)
            return std::nullopt;
        resolution = m_personResolutions.insert(personID, *read);
    }
    if (!resolution->resolvedPerson())
        return std::nullopt;
    return *resolution->resolvedPerson();
}

QHash<QUuid, PersonReferenceResolution> RecordingWorkspaceViewModel::linkedPeople() const
{
    if (!m_transcriptSession->transcript())
        return {};
    const TranscriptDocument &transcript = *m_transcriptSession->transcript();
    const bool allRead = std::ranges::all_of(transcript.speakerPersonIDs,
                                             [this](const QUuid &id) { return m_personResolutions.contains(id); });
    if (!allRead) {
        // A catalog that cannot be read is asked again next time; meanwhile its links show as missing.
        const Result<QHash<QUuid, PersonReferenceResolution>> read =
            m_store.personStore()->resolutions(transcript.speakerPersonIDs.values());
        if (!read)
            return m_store.personResolutions(transcript);
        m_personResolutions.insert(*read);
    }
    QHash<QUuid, PersonReferenceResolution> linked;
    for (const QUuid &id : transcript.speakerPersonIDs)
        linked.insert(id, m_personResolutions.value(id));
    return linked;
}

std::optional<Person> RecordingWorkspaceViewModel::personAssigned(const QString &speakerLabel) const
{
    if (!m_transcriptSession->transcript())
        return std::nullopt;
    const auto link = m_transcriptSession->transcript()->speakerPersonIDs.constFind(speakerLabel);
    if (link == m_transcriptSession->transcript()->speakerPersonIDs.constEnd())
        return std::nullopt;
    const std::optional<Person> person = resolvedPerson(*link);
    if (!person)
        return std::nullopt;
    const auto listed = std::ranges::find(m_people.get(), person->id, &Person::id);
    return listed != m_people.get().end() ? *listed : *person;
}

QList<PersonRankingSection> RecordingWorkspaceViewModel::personPickerSections(const QString &query) const
{
    if (!m_transcriptSession->transcript())
        return {};
    const Result<QList<PersonRankingSection>> sections
        = m_store.personStore()->rankedPeople(*m_transcriptSession->transcript(), query);
    return sections ? *sections : QList<PersonRankingSection>();
}

void RecordingWorkspaceViewModel::assignPerson(const std::optional<QUuid> &personID, const QString &speakerLabel)
{
    if (!m_transcriptSession->transcript())
        return;
    TranscriptDocument edited = *m_transcriptSession->transcript();
    if (personID) {
        if (!resolvedPerson(*personID)) {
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

std::optional<Person> RecordingWorkspaceViewModel::createPerson(const QString &name,
                                                               const std::optional<QString> &organization)
{
    const Result<Person> created = m_store.personStore()->create(name, organization, m_now());
    if (!created) {
        m_statusAlerts->setErrorMessage(created.error().message);
        return std::nullopt;
    }
    refreshPeople();
    return *created;
}

bool RecordingWorkspaceViewModel::updatePerson(const QUuid &personID, const QString &name,
                                               const std::optional<QString> &organization)
{
    const Result<Person> updated = m_store.personStore()->update(personID, name, organization, m_now());
    if (!updated) {
        m_statusAlerts->setErrorMessage(updated.error().message);
        return false;
    }
    // Transcripts hold only the id, so the new name reaches every linked speaker without a rewrite.
    refreshPeople();
    refreshArchiveSearch(false);
    m_statusAlerts->setStatusText(QStringLiteral("Person updated everywhere"));
    return true;
}

void RecordingWorkspaceViewModel::mergePeople(const QUuid &first, const QUuid &second, const QUuid &keeping)
{
    if (const VoidResult merged = m_store.personStore()->merge(first, second, keeping, m_now()); !merged) {
        m_statusAlerts->setErrorMessage(merged.error().message);
        return;
    }
    const std::optional<QUuid> &filter = m_archiveSearchPersonID.get();
    if (filter == first || filter == second)
        m_archiveSearchPersonID.set(keeping);
    refreshPeople();
    refreshArchiveSearch(false);
    m_statusAlerts->setStatusText(QStringLiteral("People merged across the archive"));
}

void RecordingWorkspaceViewModel::refreshPeople()
{
    // Every change of the catalog ends here: the people's answers are read anew.
    m_personResolutions.clear();
    const Result<QList<Person>> people = m_store.personStore()->activePeople(QString());
    if (!people) {
        m_people.set({});
        m_statusAlerts->setErrorMessage(people.error().message);
        return;
    }
    m_people.set(*people);
    const std::optional<QUuid> &filter = m_archiveSearchPersonID.get();
    if (filter && std::ranges::none_of(*people, [&](const Person &person) { return person.id == *filter; }))
        m_archiveSearchPersonID.set(std::nullopt);
}

void RecordingWorkspaceViewModel::reassignSelectedTranscriptBlocks(const QUuid &personID, QUndoStack *undoManager)
{
    if (m_transcriptSession->selectedTranscriptBlockIDs().isEmpty() || !m_transcriptSession->transcript())
        return;
    const std::optional<Person> person = resolvedPerson(personID);
    if (!person)
        return;
    const TranscriptDocument transcript = *m_transcriptSession->transcript();

    // A label already linked to the person, also through a merge, keeps serving it.
    QStringList linkedLabels;
    for (auto link = transcript.speakerPersonIDs.cbegin(); link != transcript.speakerPersonIDs.cend(); ++link) {
        if (const std::optional<Person> linked = resolvedPerson(link.value()); linked && linked->id == person->id)
            linkedLabels.append(link.key());
    }
    naturalSort(linkedLabels);
    const QString label = linkedLabels.isEmpty() ? uniqueLocalSpeakerLabel(*person, transcript) : linkedLabels.first();

    QList<TranscriptBlock> blocks = m_transcriptSession->shownBodyBlocks();
    if (!m_transcriptSession->relabelSelectedBlocks(blocks, label))
        return;
    QMap<QString, QUuid> speakerPersonIDs = transcript.speakerPersonIDs;
    speakerPersonIDs.insert(label, person->id);
    m_transcriptSession->commitUndoableEdit(TranscriptBlockParser::serialize(blocks), transcript.speakerNames,
                                            speakerPersonIDs,
                                            QStringLiteral("Selected transcript blocks assigned to ") + person->name,
                                            undoManager, QStringLiteral("Assign Person"));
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
