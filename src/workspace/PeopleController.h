#pragma once

#include "models/Error.h"
#include "models/Person.h"
#include "models/PersonCatalog.h"
#include "models/PersonCatalogListing.h"
#include "models/TranscriptDocument.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class PersonStore;
class QUndoStack;
class ShownTranscriptController;
class StatusReporting;
class TranscriptSessionController;
class UnsavedWrites;

// The local people catalog as the window knows it: its active people, the commands that change it, what a
// linked person id stands for, and which person each speaker of the shown transcript is. Every change of the
// catalog goes through here, stamped by the workspace's clock; a refusal goes to the error alert. A screen that
// lists, edits or assigns people subscribes here alone.
//
// The catalog is held in memory and the file is read and written off the window's thread, in order with the
// writes of the shown transcript, so a transcript written after a change of its people finds that change on
// disk. A change is tried on the catalog held here, by the same rules the store applies under its lock, and
// shown at once; should the file then refuse it (another process changed it, or it cannot be written), the
// error alert says so and the catalog is read again.
//
// A catalog of a hundred thousand people takes long to sort, to copy and to free: a catalog read from the file is
// listed on the worker that read it (or found to be the one shown), a change made here alters the catalog held here
// in place and moves only the people it names, and a catalog let go is freed on a worker.
class PeopleController : public QObject {
    Q_OBJECT

public:
    PeopleController(std::shared_ptr<PersonStore> store, ShownTranscriptController &shown,
                     TranscriptSessionController &session, StatusReporting &statusAlerts,
                     UnsavedWrites &unsavedWrites, std::function<QDateTime()> now, QObject *parent = nullptr);

    // The active people in person order; none while the catalog cannot be read.
    const BlockList<Person> &people() const { return m_listing.activePeople(); }
    // The people whose name or organization holds the find text, trimmed, letter case and composition of accents
    // ignored, as one piece; everyone when it trims to nothing.
    ListedPeople peopleFinding(const QString &findText) const { return m_listing.activePeopleFinding(findText); }

    // The active person the id leads to through merges; none when it leads nowhere (a missing person, a merge
    // cycle) or the catalog cannot be read.
    std::optional<Person> resolvedPerson(const QUuid &personID) const;
    // What the shown transcript's linked people stand for, read from the catalog once until it changes: the
    // editor and the speaker list ask after every keystroke.
    QHash<QUuid, PersonReferenceResolution> linkedPeople() const;
    // One text per linked id of the shown transcript that leads nowhere.
    QStringList personReferenceWarnings() const;

    // Adds a person to the catalog and lists it at once, so that linking it right after finds it; a refusal of
    // the catalog goes to the error alert and gives none.
    std::optional<Person> createPerson(const QString &name, const std::optional<QString> &organization);
    bool updatePerson(const QUuid &personID, const QString &name, const std::optional<QString> &organization);
    void mergePeople(const QUuid &first, const QUuid &second, const QUuid &keeping);
    // Reads the catalog again off the window's thread; `catalogRead` follows.
    void refreshPeople();

    // ---- The shown transcript's speakers ----

    std::optional<Person> personAssigned(const QString &speakerLabel) const;
    // The people matching the query as the person picker lists them; none when the catalog cannot be read.
    QList<PersonRankingSection> personPickerSections(const QString &query) const;
    void assignPerson(const std::optional<QUuid> &personID, const QString &speakerLabel);
    // Writes the assigned person's name into the speaker's headings and lets go of the person.
    void useFreeMeetingLabel(const QString &speakerLabel);
    // Registers "Assign Person" on the stack given.
    void reassignSelectedTranscriptBlocks(const QUuid &personID, QUndoStack *undoManager);

signals:
    void peopleChanged();
    // Two people became one, the kept one `keeping`; sent before the list is read again.
    void peopleMerged(const QUuid &first, const QUuid &second, const QUuid &keeping);
    // The catalog was read: `people()` is what it holds now.
    void catalogRead();
    // A person was renamed, two were merged, or a speaker's person changed: whatever shows people by name
    // elsewhere is out of date.
    void peopleEdited();

private:
    // The label a person gets in the transcript's headings: the name, else the name with the first number that
    // no speaker of the transcript has yet.
    static QString uniqueLocalSpeakerLabel(const Person &person, const TranscriptDocument &transcript);
    // Shows and saves the shown transcript with the speakers' person links as edited, with the status given.
    void commitAssignment(TranscriptDocument edited, const QString &status);

    // What the id stands for in the catalog held here, kept until the catalog changes; missing while the catalog
    // cannot be read.
    PersonReferenceResolution resolutionOf(const QUuid &personID) const;
    // The workspace's clock to the whole second, as the file keeps times.
    QDateTime storedTime() const;
    // Tries the change on the catalog held here, which it may alter only for the people of the ids named (and those
    // it adds); when it takes, shows the changed catalog (after `beforeShown`) and writes the same change to the
    // file. Refused, with the alert saying why, when the change is, and while the catalog cannot be read (which
    // reads it again). The change's own outcome.
    template <typename Change>
    auto changeCatalog(const Change &change, const QList<QUuid> &named, const std::function<void()> &beforeShown = {})
        -> std::invoke_result_t<const Change &, PersonCatalog &, const PersonIdentityIndex *>;
    // Writes a change made here to the file (a change as the people store takes it). One the file cannot take (a
    // full disk) stays shown and is kept, with those kept before it, until a write of them all lands or the user
    // lets them go.
    void saveChange(std::function<VoidResult(PersonCatalog &)> change);
    void keepUnwrittenChange(std::function<VoidResult(PersonCatalog &)> change, const Error &error);
    // Writes the kept changes again, in the order made; ends once the write's outcome is taken in.
    QCoro::Task<> rewriteUnwrittenChanges();

    // The catalog shown when a write or a read of the file was queued, lent to its worker to tell whether the file
    // holds what the window shows, and which of the catalogs shown it was. The worker takes it out as it starts
    // and lets go of it on its own thread.
    struct LentCatalog {
        std::atomic<std::shared_ptr<const PersonCatalog>> catalog;
        quint64 shown = 0;
    };
    // What the file held: none when it was the catalog lent, else its listing; and which catalog shown was lent.
    struct FileCatalog {
        Result<std::optional<PersonCatalogListing>> listed;
        quint64 lentShown = 0;
    };
    std::shared_ptr<LentCatalog> lendCatalog();
    static FileCatalog fileCatalog(Result<PersonCatalog> read, LentCatalog &lent);
    // Takes back every catalog lent before the one shown is altered in place, which would otherwise copy the whole
    // catalog for as long as a worker shares it. The outcomes of those workers are let go anyway, since a change
    // is then still to be written.
    void takeBackLentCatalogs();

    // Takes the catalog as the file holds it, unless a change made here is still to be written.
    void adoptCatalog(FileCatalog read);
    void showListing(PersonCatalogListing listing);
    // Shows the people of the catalog held here.
    void showPeople();
    void showUnreadable();

    std::shared_ptr<PersonStore> m_store;
    ShownTranscriptController &m_shown;
    TranscriptSessionController &m_session;
    StatusReporting &m_statusAlerts;
    UnsavedWrites &m_unsavedWrites;
    std::function<QDateTime()> m_now;

    PersonCatalogListing m_listing;
    // Counts the catalogs shown, altered in place or replaced: a worker's word that the file holds the catalog lent
    // to it holds only while that one is still shown.
    quint64 m_catalogsShown = 0;
    QList<std::shared_ptr<LentCatalog>> m_lentCatalogs;
    // Why the catalog could not be read, while it cannot.
    std::optional<Error> m_unreadable;
    // Changes shown here whose writes are not over yet.
    int m_changesUnwritten = 0;
    // Changes shown here that the file could not take, in the order made.
    QList<std::function<VoidResult(PersonCatalog &)>> m_changesKept;
    // The catalog's answers for linked people, until the catalog changes.
    mutable QHash<QUuid, PersonReferenceResolution> m_resolutions;
};
