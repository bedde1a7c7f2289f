#include "workspace/PeopleController.h"

#include "models/NaturalSort.h"
#include "models/TranscriptBlock.h"
#include "services/TranscriptPersonLinks.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <algorithm>

PeopleController::PeopleController(std::shared_ptr<PersonStore> store, ShownTranscriptController &shown,
                                   TranscriptSessionController &session, StatusAlertsController &statusAlerts,
                                   std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_shown(shown)
    , m_session(session)
    , m_statusAlerts(statusAlerts)
    , m_now(std::move(now))
{
}

std::optional<Person> PeopleController::resolvedPerson(const QUuid &personID) const
{
    auto resolution = m_resolutions.constFind(personID);
    if (resolution == m_resolutions.constEnd()) {
        const Result<PersonReferenceResolution> read = m_store->resolution(personID);
        if (!read)
            return std::nullopt;
        resolution = m_resolutions.insert(personID, *read);
    }
    if (!resolution->resolvedPerson())
        return std::nullopt;
    return *resolution->resolvedPerson();
}

QHash<QUuid, PersonReferenceResolution> PeopleController::linkedPeople() const
{
    if (!m_shown.transcript())
        return {};
    const TranscriptDocument &transcript = *m_shown.transcript();
    const bool allRead = std::ranges::all_of(transcript.speakerPersonIDs,
                                             [this](const QUuid &id) { return m_resolutions.contains(id); });
    if (!allRead) {
        const Result<QHash<QUuid, PersonReferenceResolution>> read =
            m_store->resolutions(transcript.speakerPersonIDs.values());
        if (!read) {
            // Showing a transcript must not fail on the catalog: a catalog that cannot be read is asked again
            // next time, and meanwhile its links show as missing.
            QHash<QUuid, PersonReferenceResolution> missing;
            for (const QUuid &id : transcript.speakerPersonIDs)
                missing.insert(id, PersonReferenceResolution::missing(id));
            return missing;
        }
        m_resolutions.insert(*read);
    }
    QHash<QUuid, PersonReferenceResolution> linked;
    for (const QUuid &id : transcript.speakerPersonIDs)
        linked.insert(id, m_resolutions.value(id));
    return linked;
}

std::optional<Person> PeopleController::createPerson(const QString &name, const std::optional<QString> &organization)
{
    const Result<Person> created = m_store->create(name, organization, m_now());
    if (!created) {
        m_statusAlerts.setErrorMessage(created.error().message);
        return std::nullopt;
    }
    refreshPeople();
    return *created;
}

bool PeopleController::updatePerson(const QUuid &personID, const QString &name,
                                    const std::optional<QString> &organization)
{
    const Result<Person> updated = m_store->update(personID, name, organization, m_now());
    if (!updated) {
        m_statusAlerts.setErrorMessage(updated.error().message);
        return false;
    }
    // Transcripts hold only the id, so the new name reaches every linked speaker without a rewrite.
    refreshPeople();
    emit peopleEdited();
    m_statusAlerts.setStatusText(QStringLiteral("Person updated everywhere"));
    return true;
}

void PeopleController::mergePeople(const QUuid &first, const QUuid &second, const QUuid &keeping)
{
    if (const VoidResult merged = m_store->merge(first, second, keeping, m_now()); !merged) {
        m_statusAlerts.setErrorMessage(merged.error().message);
        return;
    }
    // Before the list is read again, so that whoever followed the person not kept can move to the kept one
    // instead of finding it gone.
    emit peopleMerged(first, second, keeping);
    refreshPeople();
    emit peopleEdited();
    m_statusAlerts.setStatusText(QStringLiteral("People merged across the archive"));
}

void PeopleController::refreshPeople()
{
    m_resolutions.clear();
    const Result<QList<Person>> people = m_store->activePeople(QString());
    if (!people) {
        m_people.set({});
        m_statusAlerts.setErrorMessage(people.error().message);
        return;
    }
    m_people.set(*people);
    emit catalogRead();
}

std::optional<Person> PeopleController::personAssigned(const QString &speakerLabel) const
{
    const std::optional<TranscriptDocument> &transcript = m_shown.transcript();
    if (!transcript)
        return std::nullopt;
    const auto link = transcript->speakerPersonIDs.constFind(speakerLabel);
    if (link == transcript->speakerPersonIDs.constEnd())
        return std::nullopt;
    const std::optional<Person> person = resolvedPerson(*link);
    if (!person)
        return std::nullopt;
    const auto listed = std::ranges::find(m_people.get(), person->id, &Person::id);
    return listed != m_people.get().end() ? *listed : *person;
}

QList<PersonRankingSection> PeopleController::personPickerSections(const QString &query) const
{
    if (!m_shown.transcript())
        return {};
    const Result<QList<PersonRankingSection>> sections = m_store->rankedPeople(*m_shown.transcript(), query);
    return sections ? *sections : QList<PersonRankingSection>();
}

QStringList PeopleController::personReferenceWarnings() const
{
    if (!m_shown.transcript())
        return {};
    return TranscriptPersonLinks::personReferenceWarnings(linkedPeople());
}

void PeopleController::assignPerson(const std::optional<QUuid> &personID, const QString &speakerLabel)
{
    if (!m_shown.transcript())
        return;
    TranscriptDocument edited = *m_shown.transcript();
    if (personID) {
        if (!resolvedPerson(*personID)) {
            m_statusAlerts.setErrorMessage(describe(PersonStoreError::personNotFound));
            return;
        }
        // The link keeps the id that was chosen; merges are followed whenever it is read.
        edited.speakerPersonIDs.insert(speakerLabel, *personID);
    } else {
        edited.speakerPersonIDs.remove(speakerLabel);
    }
    commitAssignment(std::move(edited), personID ? QStringLiteral("Person assigned locally")
                                                 : QStringLiteral("Person assignment removed"));
}

void PeopleController::useFreeMeetingLabel(const QString &speakerLabel)
{
    if (!m_shown.transcript())
        return;
    const std::optional<Person> person = personAssigned(speakerLabel);
    if (!person)
        return;
    // The person's name written into the headings would join this speaker to another shown under it.
    if (m_session.isShownByAnotherSpeaker(speakerLabel, person->name)) {
        m_statusAlerts.setErrorMessage(TranscriptSessionController::speakerNameTakenMessage(person->name));
        return;
    }
    TranscriptDocument edited = *m_shown.transcript();
    TranscriptSessionController::renameSpeaker(edited, speakerLabel, person->name);
    edited.speakerPersonIDs.remove(speakerLabel);
    commitAssignment(std::move(edited), QStringLiteral("Using meeting-only speaker label"));
}

void PeopleController::commitAssignment(TranscriptDocument edited, const QString &status)
{
    edited.schemaVersion = TranscriptDocument::currentSchemaVersion;
    edited.updatedAt = m_now();
    m_shown.setTranscript(std::move(edited));
    m_session.persistCurrentTranscript(status);
    emit peopleEdited();
}

void PeopleController::reassignSelectedTranscriptBlocks(const QUuid &personID, QUndoStack *undoManager)
{
    if (m_shown.selectedTranscriptBlockIDs().isEmpty() || !m_shown.transcript())
        return;
    const std::optional<Person> person = resolvedPerson(personID);
    if (!person)
        return;
    const TranscriptDocument transcript = *m_shown.transcript();

    // A label already linked to the person, also through a merge, keeps serving it.
    QStringList linkedLabels;
    for (auto link = transcript.speakerPersonIDs.cbegin(); link != transcript.speakerPersonIDs.cend(); ++link) {
        if (const std::optional<Person> linked = resolvedPerson(link.value()); linked && linked->id == person->id)
            linkedLabels.append(link.key());
    }
    naturalSort(linkedLabels);
    const QString label = linkedLabels.isEmpty() ? uniqueLocalSpeakerLabel(*person, transcript) : linkedLabels.first();

    QList<TranscriptBlock> blocks = m_session.shownBodyBlocks();
    if (!m_session.relabelSelectedBlocks(blocks, label))
        return;
    QMap<QString, QUuid> speakerPersonIDs = transcript.speakerPersonIDs;
    speakerPersonIDs.insert(label, person->id);
    m_session.commitUndoableEdit(TranscriptBlockParser::serialize(blocks), transcript.speakerNames, speakerPersonIDs,
                                 QStringLiteral("Selected transcript blocks assigned to ") + person->name, undoManager,
                                 QStringLiteral("Assign Person"));
    m_shown.clearTranscriptBlockSelection();
}

QString PeopleController::uniqueLocalSpeakerLabel(const Person &person, const TranscriptDocument &transcript)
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
