/*
 * Keeps one row per speaker label in step with the open transcript and the people catalog. Both
 * controllers' change signals go through m_refresh to refresh(), which matches rows to labels by
 * canonical name, reuses those that still apply and deletes the rest. Rows assign existing people
 * themselves but send requests to create, edit or merge a person up to this list, which opens the
 * sheet. The sheets write to the catalog, and the rows pick up the outcome at the next refresh.
 */
#include "views/inspectors/SpeakerIdentityList.h"

#include "views/inspectors/SpeakerIdentityRow.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/PersonEditorSheet.h"
#include "views/widgets/PersonMergeSheet.h"
#include "views/widgets/RefreshWhileShown.h"
#include "views/widgets/StyleScales.h"
#include "workspace/PeopleController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"

#include <QVBoxLayout>

#include <algorithm>

SpeakerIdentityList::SpeakerIdentityList(ShownTranscriptController &shownTranscript,
                                         TranscriptSessionController &transcriptSession,
                                         PeopleController &peopleCatalog, QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_transcriptSession(transcriptSession)
    , m_peopleCatalog(peopleCatalog)
    , m_layout(new QVBoxLayout(this))
{
    // Must be set before the connections below, which take it as their receiver.
    m_refresh = new DeferredRefresh(this, refreshWhileShown(this, [this] { refresh(); }));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(Style::Spacing::relaxed);
    connect(&m_shownTranscript, &ShownTranscriptController::transcriptChanged, m_refresh, &DeferredRefresh::request);
    connect(&m_peopleCatalog, &PeopleController::peopleChanged, m_refresh, &DeferredRefresh::request);
    refresh();
}

void SpeakerIdentityList::refresh()
{
    // Without a transcript the path is empty, which differs from the path of an open one, so
    // closing a transcript also drops its rows.
    const QString folderPath =
        m_shownTranscript.transcript() ? m_shownTranscript.transcript()->recordingFolderPath : QString();
    // Two transcripts can use the same label. A row keeps its folder path for life and refuses
    // renames for any other folder, so matching by name alone would carry over rows that no longer
    // accept a name.
    if (folderPath != m_transcriptFolderPath) {
        qDeleteAll(m_rows);
        m_rows.clear();
        m_transcriptFolderPath = folderPath;
    }

    QList<SpeakerIdentityRow *> rows;
    for (const TranscriptSessionController::SpeakerNameEntry &entry : m_transcriptSession.speakerNameEntries()) {
        // A matched row is the same widget as before, so a field being typed in keeps its focus
        // and text across the refresh.
        const auto kept = std::ranges::find(m_rows, entry.canonicalName, &SpeakerIdentityRow::canonicalName);
        SpeakerIdentityRow *row = kept != m_rows.end() ? *kept : nullptr;
        if (!row) {
            row = new SpeakerIdentityRow(m_shownTranscript, m_transcriptSession, m_peopleCatalog,
                                         m_transcriptFolderPath, entry.canonicalName, this);
            connect(row, &SpeakerIdentityRow::newPersonRequested, this, &SpeakerIdentityList::openNewPersonSheet);
            connect(row, &SpeakerIdentityRow::editPersonRequested, this, &SpeakerIdentityList::openEditPersonSheet);
            connect(row, &SpeakerIdentityRow::mergePersonRequested, this, &SpeakerIdentityList::openMergeSheet);
        }
        row->showSpeaker(entry.displayName, m_peopleCatalog.personAssigned(entry.canonicalName));
        // Rows already in place are not touched. With rows A, B, C and labels A, C, row A stays at
        // 0, C moves from 2 to 1, and B is pushed behind them and deleted below. A new row has
        // index -1, so it is always inserted.
        if (const int index = static_cast<int>(rows.size()); m_layout->indexOf(row) != index) {
            m_layout->removeWidget(row);
            m_layout->insertWidget(index, row);
        }
        rows.append(row);
    }
    // What is in the old list but not in the new one belongs to a label that is gone. This has to
    // happen before m_rows is replaced, or those widgets would stay in the layout with nothing
    // pointing to them.
    for (SpeakerIdentityRow *row : std::as_const(m_rows)) {
        if (!rows.contains(row))
            delete row;
    }
    m_rows = rows;
}

// Suggests a name for the sheet: the linked person's name first, then the display name in this
// meeting, and the bare label when the label is no longer listed.
QString SpeakerIdentityList::nameForNewPerson(const QString &canonicalName) const
{
    if (const std::optional<Person> person = m_peopleCatalog.personAssigned(canonicalName))
        return person->name;
    const QList<TranscriptSessionController::SpeakerNameEntry> entries = m_transcriptSession.speakerNameEntries();
    const auto entry
        = std::ranges::find(entries, canonicalName, &TranscriptSessionController::SpeakerNameEntry::canonicalName);
    return entry != entries.end() ? entry->displayName : canonicalName;
}

void SpeakerIdentityList::openNewPersonSheet(const QString &canonicalName)
{
    // The sheet's parent is the list, not the row that asked, because a refresh may delete that
    // row while the sheet is open.
    auto *sheet = new PersonEditorSheet(
        {QStringLiteral("New Person"),
         QStringLiteral("Create a reusable local identity and assign it to this meeting speaker."),
         QStringLiteral("Create and Assign")},
        nameForNewPerson(canonicalName), QString(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and saving comes later, so the label is captured by value.
    connect(sheet, &PersonEditorSheet::saveRequested, this,
            [this, sheet, canonicalName](const QString &name, const std::optional<QString> &organization) {
                const std::optional<Person> created = m_peopleCatalog.createPerson(name, organization);
                // When creation fails the sheet stays open, so the user keeps what was typed and
                // can try again.
                if (!created)
                    return;
                // Should the link fail, the view model says so; the new person stays in the catalog either way.
                m_peopleCatalog.assignPerson(created->id, canonicalName);
                sheet->accept();
            });
    sheet->open();
}

void SpeakerIdentityList::openEditPersonSheet(const Person &person)
{
    auto *sheet = new PersonEditorSheet(
        {QStringLiteral("Edit Person Everywhere"),
         QStringLiteral("The new name and organization will appear anywhere this Person is assigned or searched."),
         QStringLiteral("Save Everywhere")},
        person.name, person.organization.value_or(QString()), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Copies the id because the person is a reference that may not outlive this call. As with a
    // new person, a failed save leaves the sheet open.
    connect(sheet, &PersonEditorSheet::saveRequested, this,
            [this, sheet, id = person.id](const QString &name, const std::optional<QString> &organization) {
                if (m_peopleCatalog.updatePerson(id, name, organization))
                    sheet->accept();
            });
    sheet->open();
}

void SpeakerIdentityList::openMergeSheet(const Person &person)
{
    // The sheet gets the catalog itself, so there is no save signal to connect here.
    auto *sheet = new PersonMergeSheet(m_peopleCatalog, person, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}
