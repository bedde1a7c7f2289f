#include "SpeakerViewTesting.h"

#include "platform/FileContents.h"
#include "workspace/PeopleController.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

SpeakerViewTest::SpeakerViewTest(const QString &body)
    : workspace(body)
{
}

Person SpeakerViewTest::createPerson(const QString &name, const std::optional<QString> &organization)
{
    const std::optional<Person> person = controllers().peopleCatalog().createPerson(name, organization);
    EXPECT_TRUE(person);
    return person.value_or(Person());
}

void SpeakerViewTest::showWith(const QMap<QString, QString> &speakerNames, const QMap<QString, QUuid> &speakerPersonIDs)
{
    TranscriptDocument transcript = workspace.transcriptWithBody(workspace.shown().body);
    transcript.speakerNames = speakerNames;
    transcript.speakerPersonIDs = speakerPersonIDs;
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
    for (const Person &person : people.value_or(QList<Person>()))
        names.append(person.name);
    return names;
}

void SpeakerViewTest::damageCatalog()
{
    ASSERT_TRUE(writeFileAtomically(workspace.fixture.archive + QStringLiteral("/People.json"), "{not json"));
    workspace.controllers->peopleCatalog().refreshPeople();
    workspace.finishWrites();
    workspace.controllers->statusAlerts().setErrorMessage(std::nullopt);
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QStringList menuEntries(QMenu &menu)
{
    emit menu.aboutToShow();
    QStringList entries;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            entries.append(action->text().isEmpty() ? QStringLiteral("---") : QLatin1Char('[') + action->text() + QLatin1Char(']'));
        else if (!action->icon().isNull() && action->text() != QStringLiteral("New Person…"))
            entries.append(QStringLiteral("✓ ") + action->text());
        else
            entries.append(action->text());
    }
    return entries;
}

void pickMenuItem(QMenu &menu, const QString &text)
{
    emit menu.aboutToShow();
    for (QAction *action : menu.actions()) {
        if (action->text() == text && !action->isSeparator()) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
}
