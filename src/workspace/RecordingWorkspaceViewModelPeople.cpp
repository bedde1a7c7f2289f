#include "RecordingWorkspaceViewModel.h"

void RecordingWorkspaceViewModel::refreshPeople()
{
    const Result<QList<Person>> people = m_store.personStore()->activePeople(QString());
    if (!people) {
        m_people.set({});
        m_errorMessage.set(people.error().message);
        return;
    }
    m_people.set(*people);
    const std::optional<QUuid> &filter = m_archiveSearchPersonID.get();
    if (filter && std::ranges::none_of(*people, [&](const Person &person) { return person.id == *filter; }))
        m_archiveSearchPersonID.set(std::nullopt);
}
