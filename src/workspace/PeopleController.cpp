#include "workspace/PeopleController.h"

#include "models/DateForms.h"
#include "models/NaturalSort.h"
#include "models/TranscriptBlock.h"
#include "services/PersonStore.h"
#include "services/TranscriptPersonLinks.h"
#include "workspace/BackgroundWork.h"
#include "workspace/SerialFileWrite.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusReporting.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/UnsavedWrites.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

// Names the catalog's writes among the unsaved writes.
const QString peoplePlace = QStringLiteral("People catalog");
const QString notSavedStatus = QStringLiteral("People not saved");

} // namespace

PeopleController::PeopleController(std::shared_ptr<PersonStore> store, ShownTranscriptController &shown,
                                   TranscriptSessionController &session, StatusReporting &statusAlerts,
                                   UnsavedWrites &unsavedWrites, std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_shown(shown)
    , m_session(session)
    , m_statusAlerts(statusAlerts)
    , m_unsavedWrites(unsavedWrites)
    , m_now(std::move(now))
{
}

PersonReferenceResolution PeopleController::resolutionOf(const QUuid &personID) const
{
    // Showing a transcript must not fail on the catalog: while it cannot be read, links show as missing.
    if (m_unreadable)
        return PersonReferenceResolution::missing(personID);
    auto resolution = m_resolutions.constFind(personID);
    if (resolution == m_resolutions.constEnd())
        resolution = m_resolutions.insert(personID, m_listing.resolution(personID));
    return *resolution;
}

std::optional<Person> PeopleController::resolvedPerson(const QUuid &personID) const
{
    const PersonReferenceResolution resolution = resolutionOf(personID);
    if (!resolution.resolvedPerson())
        return std::nullopt;
    return *resolution.resolvedPerson();
}

QHash<QUuid, PersonReferenceResolution> PeopleController::linkedPeople() const
{
    if (!m_shown.hasTranscript())
        return {};
    QHash<QUuid, PersonReferenceResolution> linked;
    // Asked for at every key: the transcript's body, never made whole for typing, is not needed.
    const QMap<QString, QUuid> personIDs = m_shown.transcriptWithoutBody()->speakerPersonIDs;
    for (const QUuid &id : personIDs)
        linked.insert(id, resolutionOf(id));
    return linked;
}

QDateTime PeopleController::storedTime() const
{
    // As the file keeps it, so that the catalog shown is the one written.
    return toWholeSecond(m_now());
}

template <typename Change>
auto PeopleController::changeCatalog(const Change &change, const QList<QUuid> &named,
                                     const std::function<void()> &beforeShown)
    -> std::invoke_result_t<const Change &, PersonCatalog &, const PersonIdentityIndex *>
{
    using Outcome = std::invoke_result_t<const Change &, PersonCatalog &, const PersonIdentityIndex *>;
    if (m_unreadable) {
        // A repaired file is found by the next try.
        m_statusAlerts.setErrorMessage(m_unreadable->message);
        refreshPeople();
        return Outcome(std::unexpected(*m_unreadable));
    }
    takeBackLentCatalogs();
    // The list shown before may be the last share of the block of people the change replaces.
    BlockList<Person> listedBefore = m_listing.activePeople();
    // A change the catalog refuses leaves it as it was.
    Outcome outcome = m_listing.change(change, named);
    releaseInBackground(std::move(listedBefore));
    if (!outcome) {
        m_statusAlerts.setErrorMessage(outcome.error().message);
        return outcome;
    }
    if (beforeShown)
        beforeShown();
    showPeople();
    // The file is read anew for the write, with no index of its identities to go by.
    saveChange([change](PersonCatalog &catalog) -> VoidResult {
        if (const Outcome again = change(catalog, nullptr); !again)
            return std::unexpected(again.error());
        return {};
    });
    return outcome;
}

std::optional<Person> PeopleController::createPerson(const QString &name, const std::optional<QString> &organization)
{
    const QUuid id = QUuid::createUuid();
    const QDateTime now = storedTime();
    const Result<Person> created = changeCatalog(
        [=](PersonCatalog &catalog, const PersonIdentityIndex *identities) {
            return catalog.create(id, name, organization, now, identities);
        },
        {id});
    return created ? std::optional(*created) : std::nullopt;
}

bool PeopleController::updatePerson(const QUuid &personID, const QString &name,
                                    const std::optional<QString> &organization)
{
    const QDateTime now = storedTime();
    const Result<Person> updated = changeCatalog(
        [=](PersonCatalog &catalog, const PersonIdentityIndex *identities) {
            return catalog.update(personID, name, organization, now, identities);
        },
        {personID});
    if (!updated)
        return false;
    // Transcripts hold only the id, so the new name reaches every linked speaker without a rewrite.
    emit peopleEdited();
    m_statusAlerts.setStatusText(QStringLiteral("Person updated everywhere"));
    return true;
}

void PeopleController::mergePeople(const QUuid &first, const QUuid &second, const QUuid &keeping)
{
    if (const VoidResult choice = PersonCatalog::checkMergeChoice(first, second, keeping); !choice) {
        m_statusAlerts.setErrorMessage(choice.error().message);
        return;
    }
    const QDateTime now = storedTime();
    const VoidResult merged = changeCatalog(
        [=](PersonCatalog &catalog, const PersonIdentityIndex *) { return catalog.merge(first, second, keeping, now); },
        {first, second},
        // Before the list changes, so that whoever followed the person not kept can move to the kept one instead
        // of finding it gone.
        [&] { emit peopleMerged(first, second, keeping); });
    if (!merged)
        return;
    emit peopleEdited();
    m_statusAlerts.setStatusText(QStringLiteral("People merged across the archive"));
}

std::shared_ptr<PeopleController::LentCatalog> PeopleController::lendCatalog()
{
    auto lent = std::make_shared<LentCatalog>();
    lent->catalog = std::make_shared<const PersonCatalog>(m_listing.catalog());
    lent->shown = m_catalogsShown;
    m_lentCatalogs.append(lent);
    return lent;
}

PeopleController::FileCatalog PeopleController::fileCatalog(Result<PersonCatalog> read, LentCatalog &lent)
{
    // Taken out at once, so that a change made in the window meanwhile finds it gone rather than shared, and let go
    // here: it is the last share of a catalog the window replaced meanwhile.
    const std::shared_ptr<const PersonCatalog> shown = lent.catalog.exchange(nullptr);
    if (!read)
        return {std::unexpected(read.error()), lent.shown};
    // The file holds what the window shows, as it does after each change made there: the window neither lists nor
    // frees a second catalog.
    if (shown && *read == *shown)
        return {std::optional<PersonCatalogListing>(), lent.shown};
    return {std::optional(PersonCatalogListing(std::move(*read))), lent.shown};
}

void PeopleController::takeBackLentCatalogs()
{
    for (const std::shared_ptr<LentCatalog> &lent : std::as_const(m_lentCatalogs)) {
        std::shared_ptr<const PersonCatalog> taken = lent->catalog.exchange(nullptr);
        // One lent from an earlier catalog shown may be the last share of a whole catalog to free.
        if (taken && lent->shown != m_catalogsShown)
            releaseInBackground(std::move(taken));
    }
    m_lentCatalogs.clear();
}

void PeopleController::saveChange(PersonStore::Change change)
{
    // The changes the file could not take go first, in the order made, so that the file never holds a later change
    // without them.
    if (!m_changesKept.isEmpty()) {
        QList<PersonStore::Change> changes = std::exchange(m_changesKept, {});
        changes.append(std::move(change));
        change = [changes](PersonCatalog &catalog) -> VoidResult {
            for (const PersonStore::Change &each : changes) {
                if (VoidResult changed = each(catalog); !changed)
                    return changed;
            }
            return {};
        };
    }
    ++m_changesUnwritten;
    // What the file holds afterwards, and why it refused the change when it did.
    struct Written {
        std::optional<Error> refusal;
        // The file could not take a change the catalog takes: the change stays to be written.
        bool isUnwritten = false;
        FileCatalog held;
    };
    m_session.writeInOrder(SerialFileWrite(
        [store = m_store, change, lent = lendCatalog()] {
            bool took = false;
            Result<PersonCatalog> written = store->change([&](PersonCatalog &catalog) {
                VoidResult changed = change(catalog);
                took = changed.has_value();
                return changed;
            });
            std::optional<Error> refusal;
            if (!written) {
                refusal = written.error();
                written = store->catalog();
            }
            // Neither the change's own refusal nor a damaged file: the catalog took the change, or the file could
            // not be locked for it (a lock file that a full disk or a folder closed to writes cannot make).
            const bool isUnwritten = refusal && (took || refusal->kind == Error::Kind::FileSystem);
            return Written{std::move(refusal), isUnwritten, fileCatalog(std::move(written), *lent)};
        },
        [self = QPointer<PeopleController>(this), change](Result<Written> written) {
            if (!self)
                return;
            --self->m_changesUnwritten;
            // Work that threw may have written the change or not: what the file holds is read again.
            if (!written) {
                self->m_statusAlerts.addErrorMessage(written.error().message);
                self->refreshPeople();
                return;
            }
            if (written->isUnwritten) {
                self->keepUnwrittenChange(change, *written->refusal);
                releaseInBackground(std::move(written->held));
                return;
            }
            // Whatever the outcome, nothing kept before went unwritten unless a later change was kept meanwhile.
            if (self->m_changesKept.isEmpty())
                self->m_unsavedWrites.written(peoplePlace);
            // The status line said the change was made, and the file's catalog shown now lacks it.
            if (written->refusal)
                self->m_statusAlerts.reportFailure(written->refusal->message, notSavedStatus);
            self->adoptCatalog(std::move(written->held));
        }));
}

void PeopleController::keepUnwrittenChange(PersonStore::Change change, const Error &error)
{
    m_changesKept.append(std::move(change));
    const bool isNewlyKept = m_unsavedWrites.keep(
        peoplePlace, UnsavedWrites::Kind::people, QStringLiteral("Changes to the People catalog"), error,
        [this] { return rewriteUnwrittenChanges(); },
        [this] {
            m_changesKept.clear();
            refreshPeople();
        });
    if (isNewlyKept)
        m_statusAlerts.addErrorMessage(UnsavedWrites::keptMessage(error.message));
    // The status line said the change was made.
    m_statusAlerts.setStatusText(notSavedStatus);
}

QCoro::Task<> PeopleController::rewriteUnwrittenChanges()
{
    if (m_changesKept.isEmpty())
        co_return;
    // A change of nothing, which the kept ones go before.
    saveChange([](PersonCatalog &) -> VoidResult { return {}; });
    const QFuture<void> writing = m_session.typedTextWritten();
    co_await writing;
}

void PeopleController::refreshPeople()
{
    m_session.writeInOrder(SerialFileWrite(
        [store = m_store, lent = lendCatalog()] { return fileCatalog(store->catalog(), *lent); },
        [self = QPointer<PeopleController>(this)](Result<FileCatalog> read) {
            if (!self)
                return;
            if (read)
                self->adoptCatalog(std::move(*read));
            else
                self->adoptCatalog({std::unexpected(read.error()), 0});
        }));
}

void PeopleController::adoptCatalog(FileCatalog read)
{
    // The change still to be written is shown already, and its own outcome brings what the file holds then; one the
    // file could not take stays shown until it is written or let go.
    if (m_changesUnwritten > 0 || !m_changesKept.isEmpty()) {
        releaseInBackground(std::move(read));
        return;
    }
    if (!read.listed) {
        m_statusAlerts.addErrorMessage(read.listed.error().message);
        if (!m_unreadable)
            showUnreadable();
        m_unreadable = read.listed.error();
    } else if (*read.listed) {
        showListing(std::move(**read.listed));
    } else if (read.lentShown != m_catalogsShown) {
        // The file holds a catalog shown earlier, not the one shown now: what it holds is read again.
        refreshPeople();
        return;
    } else if (m_unreadable) {
        m_unreadable.reset();
        showPeople();
    }
    emit catalogRead();
}

void PeopleController::showUnreadable()
{
    releaseInBackground(std::exchange(m_listing, {}));
    ++m_catalogsShown;
    m_resolutions.clear();
    // Linked speakers show as missing now, even when nobody was listed before.
    emit peopleChanged();
}

void PeopleController::showListing(PersonCatalogListing listing)
{
    if (!m_unreadable && listing.catalog() == m_listing.catalog()) {
        releaseInBackground(std::move(listing));
        return;
    }
    m_unreadable.reset();
    // A hundred thousand people take longer to free than a frame lasts.
    releaseInBackground(std::exchange(m_listing, std::move(listing)));
    showPeople();
}

void PeopleController::showPeople()
{
    ++m_catalogsShown;
    m_resolutions.clear();
    // Told even when the active list stays as it was, since links to people merged away resolve anew; and never
    // compared with the list shown before, which for a hundred thousand people takes longer than the change.
    emit peopleChanged();
}

std::optional<Person> PeopleController::personAssigned(const QString &speakerLabel) const
{
    const std::optional<TranscriptDocument> &transcript = m_shown.transcript();
    if (!transcript)
        return std::nullopt;
    const auto link = transcript->speakerPersonIDs.constFind(speakerLabel);
    if (link == transcript->speakerPersonIDs.constEnd())
        return std::nullopt;
    // The person a link resolves to is the record listed for its id.
    return resolvedPerson(*link);
}

QList<PersonRankingSection> PeopleController::personPickerSections(const QString &query) const
{
    if (!m_shown.transcript() || m_unreadable)
        return {};
    return m_listing.rankedPeople(m_shown.transcript()->speakerPersonIDs, query);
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
    // The person's name goes into the headings, which the session refuses when another speaker shows it.
    const QPointer self(this);
    m_session.renameSpeakerInHeadings({
        .canonicalName = speakerLabel,
        .newName = person->name,
        .status = QStringLiteral("Using meeting-only speaker label"),
        .alongWith =
            [speakerLabel](TranscriptDocument &edited) {
                edited.speakerPersonIDs.remove(speakerLabel);
                edited.schemaVersion = TranscriptDocument::currentSchemaVersion;
            },
        .shown =
            [self] {
                if (self)
                    emit self->peopleEdited();
            },
    });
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
