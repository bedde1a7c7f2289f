/*
 * Prepares transcripts and people for tests of the speaker views and works the views' menus as a
 * user would. SpeakerViewTest goes through the workspace's controllers, and reads people back from
 * the store only after pending writes are finished. settle() lets the views catch up with such
 * changes. menuEntries() and pickMenuItem() both announce the menu first and then walk its
 * actions, looking into any list embedded among them.
 */
#include "SpeakerViewTesting.h"

#include "platform/FileContents.h"
#include "services/PersonStore.h"
#include "services/TranscriptStore.h"
#include "workspace/PeopleController.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

SpeakerViewTest::SpeakerViewTest(const QString &body)
    : workspace(body)
{
}

Person SpeakerViewTest::createPerson(const QString &name, const std::optional<QString> &organization)
{
    const std::optional<Person> person = controllers().peopleCatalog().createPerson(name, organization);
    // Not an ASSERT, which needs a function returning void: a refusal is recorded as a failure and
    // the test goes on with a default Person.
    EXPECT_TRUE(person);
    return person.value_or(Person());
}

void SpeakerViewTest::showWith(const QMap<QString, QString> &speakerNames, const QMap<QString, QUuid> &speakerPersonIDs)
{
    // Starts from the body shown now, so edits made so far stay, while the names and links are
    // replaced as a whole.
    TranscriptDocument transcript = workspace.transcriptWithBody(workspace.shown().body);
    transcript.speakerNames = speakerNames;
    transcript.speakerPersonIDs = speakerPersonIDs;
    // The speaker names and links were set directly on the document, so its palette slots are
    // brought into line before it is shown.
    transcript.reconcileSpeakerPaletteSlots();
    workspace.showAsRecording(transcript);
    settle();
}

QStringList SpeakerViewTest::peopleNames()
{
    // As the file holds them once the changes asked for so far are written.
    workspace.finishWrites();
    const Result<QList<Person>> people = workspace.controllers->store().personStore()->activePeople(QString());
    QStringList names;
    // A failed read gives an empty list, the same as a catalog without people.
    for (const Person &person : people.value_or(QList<Person>()))
        names.append(person.name);
    return names;
}

void SpeakerViewTest::damageCatalog()
{
    // A failed ASSERT leaves only this helper; the calling test continues.
    ASSERT_TRUE(writeFileAtomically(workspace.fixture.archive + QStringLiteral("/People.json"), "{not json"));
    workspace.controllers->peopleCatalog().refreshPeople();
    workspace.finishWrites();
    // Comes after the pending work, so that an alert raised by the unreadable catalog is cleared
    // and the test sees only later ones.
    workspace.controllers->statusAlerts().setErrorMessage(std::nullopt);
}

void settle()
{
    QCoreApplication::processEvents();
    // processEvents() alone does not reliably carry out deleteLater() outside a running event
    // loop, so those deletions are sent explicitly. The pass before lets refreshes request them;
    // the pass after handles what they leave queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

namespace {

// The list a menu holds in place of items of its own, if it holds one.
QAbstractItemView *listIn(const QAction &action)
{
    const auto *widgetAction = qobject_cast<const QWidgetAction *>(&action);
    // Null also for a widget action whose widget is no item view.
    return widgetAction ? qobject_cast<QAbstractItemView *>(widgetAction->defaultWidget()) : nullptr;
}

// A row the user cannot choose is a heading.
QString rowEntry(const QModelIndex &row)
{
    const QString text = row.data(Qt::DisplayRole).toString();
    // Tested before the symbol, so a heading is bracketed and never ticked: "People" becomes
    // "[People]".
    if (!(row.flags() & Qt::ItemIsSelectable))
        return QLatin1Char('[') + text + QLatin1Char(']');
    return row.data(Qt::DecorationRole).isValid() ? QStringLiteral("✓ ") + text : text;
}

} // namespace

QStringList menuEntries(QMenu &menu)
{
    emit menu.aboutToShow();
    QStringList entries;
    for (const QAction *action : menu.actions()) {
        // The rows go in at the list's place among the actions, so the result keeps the order seen
        // on screen.
        if (const QAbstractItemView *list = listIn(*action)) {
            for (int row = 0; row < list->model()->rowCount(); ++row)
                entries.append(rowEntry(list->model()->index(row, 0)));
        } else if (action->isSeparator()) {
            entries.append(action->text().isEmpty() ? QStringLiteral("---") : QLatin1Char('[') + action->text() + QLatin1Char(']'));
        } else if (!action->icon().isNull() && action->text() != QStringLiteral("New Person…")) {
            entries.append(QStringLiteral("✓ ") + action->text());
        } else {
            entries.append(action->text());
        }
    }
    return entries;
}

void pickMenuItem(QMenu &menu, const QString &text)
{
    emit menu.aboutToShow();
    for (QAction *action : menu.actions()) {
        if (QAbstractItemView *list = listIn(*action)) {
            // Asks for one exact match from the first row on. If that row is a heading, the search
            // moves on to the next action.
            const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                               Qt::MatchExactly);
            if (!found.isEmpty() && (found.first().flags() & Qt::ItemIsSelectable)) {
                // Chosen as the user would: the row made current, then Return.
                list->setCurrentIndex(found.first());
                QTest::keyClick(list, Qt::Key_Return);
                // Stops here because a pick may rebuild the menu, and the actions still to be
                // walked might be gone.
                return;
            }
        } else if (action->text() == text && !action->isSeparator()) {
            action->trigger();
            return;
        }
    }
    // Recorded without ending the test, so the caller's own checks still run.
    ADD_FAILURE() << "no menu item " << text.toStdString();
}
