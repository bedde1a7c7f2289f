#include "workspace/PeopleController.h"

#include "workspace/StatusAlertsController.h"

#include <algorithm>

PeopleController::PeopleController(std::shared_ptr<PersonStore> store, StatusAlertsController &statusAlerts,
                                   std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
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

QHash<QUuid, PersonReferenceResolution> PeopleController::linkedPeople(const TranscriptDocument &transcript) const
{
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

QList<PersonRankingSection> PeopleController::rankedPeople(const TranscriptDocument &transcript,
                                                          const QString &query) const
{
    const Result<QList<PersonRankingSection>> sections = m_store->rankedPeople(transcript, query);
    return sections ? *sections : QList<PersonRankingSection>();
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
