#pragma once

#include "models/Person.h"
#include "models/TranscriptDocument.h"
#include "services/PersonStore.h"
#include "workspace/Observed.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class StatusAlertsController;

// The local people catalog as the window knows it: its active people, the commands that change it, and what a
// linked person id stands for. Every change of the catalog goes through here, stamped by the workspace's clock;
// a refusal goes to the error alert. A screen that lists or edits people subscribes here alone.
class PeopleController : public QObject {
    Q_OBJECT

public:
    PeopleController(std::shared_ptr<PersonStore> store, StatusAlertsController &statusAlerts,
                     std::function<QDateTime()> now, QObject *parent = nullptr);

    const QList<Person> &people() const { return m_people.get(); }

    // The active person the id leads to through merges; none when it leads nowhere (a missing person, a merge
    // cycle) or the catalog cannot be read.
    std::optional<Person> resolvedPerson(const QUuid &personID) const;
    // What the transcript's linked people stand for, read from the catalog once until it changes: the editor
    // and the speaker list ask after every keystroke.
    QHash<QUuid, PersonReferenceResolution> linkedPeople(const TranscriptDocument &transcript) const;
    // The people matching the query as the person picker lists them for the transcript; none when the catalog
    // cannot be read.
    QList<PersonRankingSection> rankedPeople(const TranscriptDocument &transcript, const QString &query) const;

    // Adds a person to the catalog and lists it at once, so that linking it right after finds it; a refusal of
    // the catalog goes to the error alert and gives none.
    std::optional<Person> createPerson(const QString &name, const std::optional<QString> &organization);
    bool updatePerson(const QUuid &personID, const QString &name, const std::optional<QString> &organization);
    void mergePeople(const QUuid &first, const QUuid &second, const QUuid &keeping);
    // Reads the catalog again; every change of it ends here.
    void refreshPeople();

signals:
    void peopleChanged();
    // Two people became one, the kept one `keeping`; sent before the list is read again.
    void peopleMerged(const QUuid &first, const QUuid &second, const QUuid &keeping);
    // The catalog was read: `people()` is what it holds now.
    void catalogRead();
    // A person was renamed or two were merged: whatever shows people by name elsewhere is out of date.
    void peopleEdited();

private:
    std::shared_ptr<PersonStore> m_store;
    StatusAlertsController &m_statusAlerts;
    std::function<QDateTime()> m_now;

    Observed<PeopleController, QList<Person>> m_people{this, &PeopleController::peopleChanged};
    // The catalog's answers for linked people, until the catalog changes.
    mutable QHash<QUuid, PersonReferenceResolution> m_resolutions;
};
