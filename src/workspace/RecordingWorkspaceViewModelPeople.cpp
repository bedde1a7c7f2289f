/*
 * Keeps the archive search's person filter valid: a merge moves it to the person kept, and a
 * person missing from the catalog clears it.
 */
#include "workspace/RecordingWorkspaceViewModel.h"

#include "workspace/PeopleController.h"

#include <algorithm>

void RecordingWorkspaceViewModel::followMergedPerson(const QUuid &first, const QUuid &second, const QUuid &keeping)
{
    const std::optional<QUuid> &filter = m_archiveSearchPersonID.get();
    // An unset filter equals neither person, so it stays unset.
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
