/*
 * Drives the people catalog of an editing workspace and checks what each change does to the shown
 * transcript, the files, the status and error texts, the picker and the archive search. A typical
 * test creates a person, links a speaker label to that person's id and reads the outcome back
 * through the controllers. The transcript stores the id, and the name on its blocks is looked up
 * in the catalog, following merges. Changes show in memory first and reach the files later, so
 * tests call finishWrites before they read a file.
 */
#include "EditingWorkspace.h"
#include "EventLoopWaiting.h"
#include "FailingWrites.h"
#include "HeldStoreLock.h"
#include "QStringPrinting.h"
#include "models/UuidText.h"
#include "platform/FileContents.h"
#include "services/PersonStore.h"
#include "services/TranscriptPersonLinks.h"
#include "services/TranscriptStore.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/PeopleController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspaceControllers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

const QString missingPerson = QStringLiteral("That Person no longer exists in the local People catalog.");

// GoogleTest constructs the fixture anew for each test, so each one works on its own workspace
// object with its own controllers.
class People : public testing::Test {
protected:
    PeopleController &catalog() { return workspace.controllers->peopleCatalog(); }

    // A refused creation records a failure without ending the test: the caller goes on with a
    // default Person, so later expectations may fail as a consequence.
    Person create(const QString &name, const std::optional<QString> &organization = std::nullopt)
    {
        const std::optional<Person> person = catalog().createPerson(name, organization);
        EXPECT_TRUE(person);
        // In the file too, before the test changes it behind the catalog's back.
        workspace.finishWrites();
        return person.value_or(Person());
    }

    // The ASSERT needs a function returning void, and on failure it leaves this helper but not the
    // test that called it. An error message still standing from an earlier step fails it too, so
    // call it with no alert pending.
    void merge(const Person &first, const Person &second, const Person &keeping)
    {
        catalog().mergePeople(first.id, second.id, keeping.id);
        ASSERT_EQ(workspace.controllers->statusAlerts().errorMessage(), std::nullopt);
    }

    // Puts a transcript with the given body in the window in place of the default one. The palette
    // slots are reconciled after the names and links are set, so they are worked out from the
    // transcript as it will be shown.
    void showWith(const QString &body, const QMap<QString, QString> &speakerNames,
                  const QMap<QString, QUuid> &speakerPersonIDs)
    {
        TranscriptDocument transcript = workspace.transcriptWithBody(body);
        transcript.speakerNames = speakerNames;
        transcript.speakerPersonIDs = speakerPersonIDs;
        transcript.reconcileSpeakerPaletteSlots();
        workspace.showAsRecording(transcript);
    }

    // Gives one entry per block in block order, so a speaker with two blocks appears twice. A
    // block without a speaker adds an empty string, which keeps the index here equal to the
    // block's index.
    QStringList speakersShown() const
    {
        QStringList speakers;
        for (const TranscriptBlock &block : workspace.controllers->transcriptSession().transcriptBlocks())
            speakers.append(block.speaker.value_or(QString()));
        return speakers;
    }

    EditingWorkspace workspace;
};

// Adds a parameter to the fixture, so the same test body runs once for each way of making writes
// fail.
class PeopleOnAFailingDisk : public People, public testing::WithParamInterface<FailingWrites::Way> {};

} // namespace

TEST_F(People, LinkKeepsTheChosenIdAndResolvesThroughMerges)
{
    const Person ana = create(QStringLiteral("Ana"));
    const Person anna = create(QStringLiteral("Anna"));
    // Ana is merged into Anna: ana.id stops being a person of its own but still leads to Anna,
    // which is what the link below relies on.
    merge(ana, anna, anna);

    catalog().assignPerson(ana.id, QStringLiteral("Speaker 1"));
    workspace.finishWrites();

    // The transcript keeps the very id it was given, ana.id. The merge is followed only when the
    // link is looked up, so personAssigned answers with anna.id and the blocks read "Anna".
    EXPECT_EQ(workspace.shown().speakerPersonIDs.value(QStringLiteral("Speaker 1")), ana.id);
    ASSERT_TRUE(catalog().personAssigned(QStringLiteral("Speaker 1")));
    EXPECT_EQ(catalog().personAssigned(QStringLiteral("Speaker 1"))->id, anna.id);
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Person assigned locally"));
    EXPECT_EQ(workspace.savedRecordingTranscript()->speakerPersonIDs, workspace.shown().speakerPersonIDs);
    // The default body has three blocks, the first and last by Speaker 1, so one link renames both
    // and leaves Speaker 2 between them alone.
    EXPECT_EQ(speakersShown(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Speaker 2"), QStringLiteral("Anna")}));

    // No person in place of an id removes the label's link, and the lookup then finds nobody.
    catalog().assignPerson(std::nullopt, QStringLiteral("Speaker 1"));
    workspace.finishWrites();
    EXPECT_TRUE(workspace.shown().speakerPersonIDs.isEmpty());
    EXPECT_FALSE(catalog().personAssigned(QStringLiteral("Speaker 1")));
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Person assignment removed"));
}

// A typed character reads the blocks from the edit's own reading of the body instead of parsing it again:
// the linked speakers must still show as their people, and the typed text must be there.
TEST_F(People, LinkedSpeakersStillShowAsTheirPeopleAfterEachKeystroke)
{
    const Person ana = create(QStringLiteral("Ana"));
    catalog().assignPerson(ana.id, QStringLiteral("Speaker 1"));
    // Block 1 belongs to Speaker 2, who has no link; the linked speaker's blocks stand on both
    // sides of the edited one.
    const QString typed = workspace.controllers->transcriptSession().transcriptBlocks().at(1).text.toString() + QLatin1Char('!');

    workspace.controllers->transcriptSession().updateTranscriptBlock(1, typed);

    // Read before finishWrites, so these are the blocks as the keystroke itself left them.
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().at(1).text, typed);
    EXPECT_EQ(speakersShown(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Speaker 2"), QStringLiteral("Ana")}));
    workspace.finishWrites();
    // After the writes, the blocks the session holds must equal those built afresh from the body
    // with the links resolved. If the two ways of getting blocks drifted apart, the window would
    // show something other than the transcript it saves.
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks(),
              workspace.shown().materializedBlocks(workspace.controllers->store().personLinks().personResolutions(workspace.shown())));
}

TEST_F(People, LinkToAPersonNotInTheCatalogIsRefused)
{
    const TranscriptDocument before = workspace.shown();
    // A fresh random id belongs to nobody in the catalog. The refusal must leave the transcript
    // equal to the copy taken before, and no recording transcript may have been saved either.
    catalog().assignPerson(QUuid::createUuid(), QStringLiteral("Speaker 1"));
    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(), missingPerson);
    EXPECT_EQ(workspace.shown(), before);
    EXPECT_FALSE(workspace.savedRecordingTranscript());
}

TEST_F(People, MeetingOnlyLabelWritesThePersonsNameIntoTheHeadingsAndDropsTheLink)
{
    const Person ana = create(QStringLiteral("Ana"));
    catalog().assignPerson(ana.id, QStringLiteral("Speaker 1"));

    // Turns a linked speaker into a plain one for this transcript: the person's current name is
    // written out as text, and the link that used to supply it goes away.
    catalog().useFreeMeetingLabel(QStringLiteral("Speaker 1"));
    workspace.finishWrites();

    EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body).at(0).speaker, QStringLiteral("Ana"));
    // The headings now say "Ana", but the names and the palette slots are still keyed by "Speaker
    // 1". Re-keying them to the new heading would give the speaker a different slot entry.
    EXPECT_EQ(workspace.shown().speakerNames.value(QStringLiteral("Speaker 1")), QStringLiteral("Ana"));
    EXPECT_TRUE(workspace.shown().speakerPersonIDs.isEmpty());
    EXPECT_EQ(workspace.shown().speakerPaletteSlots.keys(), (QStringList{QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2")}));
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Using meeting-only speaker label"));
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, workspace.shown().body);
}

TEST_F(People, MeetingOnlyLabelOfASpeakerAlreadyNamedLikeThePersonOnlyDropsTheLink)
{
    const Person ana = create(QStringLiteral("Ana"));
    // The label and the person's name are both "Ana" here, so there is no heading to rewrite and
    // no entry to add to the names; dropping the link is all that is left to do.
    showWith(QStringLiteral("[00:00] Ana\nHi."), {}, {{QStringLiteral("Ana"), ana.id}});

    catalog().useFreeMeetingLabel(QStringLiteral("Ana"));

    EXPECT_EQ(workspace.shown().body, QStringLiteral("[00:00] Ana\nHi."));
    EXPECT_TRUE(workspace.shown().speakerNames.isEmpty());
    EXPECT_TRUE(workspace.shown().speakerPersonIDs.isEmpty());
}

TEST_F(People, MeetingOnlyLabelIsRefusedWhenAnotherSpeakerShowsThePersonsName)
{
    const Person ana = create(QStringLiteral("Ana"));
    // Writing "Ana" into Speaker 1's heading would give it the same label as the second block, and
    // the two speakers could no longer be told apart in the body. The change is refused as a
    // whole, link included.
    showWith(QStringLiteral("[00:00] Speaker 1\nHi.\n\n[00:02] Ana\nHello."), {}, {{QStringLiteral("Speaker 1"), ana.id}});
    const TranscriptDocument before = workspace.shown();

    catalog().useFreeMeetingLabel(QStringLiteral("Speaker 1"));

    EXPECT_EQ(workspace.shown(), before);
    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(),
              QStringLiteral("Another speaker is already shown as “Ana”. Merge the two speakers to combine them."));
}

TEST_F(People, SelectedBlocksGetANewLabelWhenThePersonsNameIsTaken)
{
    const Person ana = create(QStringLiteral("Ana"));
    // "Ana" and "Ana 2" are both in use by speakers without a link, so the numbering goes past
    // them and the selected block becomes "Ana 3".
    showWith(QStringLiteral("[00:00] Ana\nHi.\n\n[00:02] Speaker 2\nHello.\n\n[00:04] Ana 2\nYes."), {}, {});
    workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(1);

    catalog().reassignSelectedTranscriptBlocks(ana.id, &workspace.undoStack);
    workspace.finishWrites();

    EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body).at(1).speaker, QStringLiteral("Ana 3"));
    // Only the new label gets the link. The speaker who was already called "Ana" is not taken to
    // be this person just because the names match.
    EXPECT_EQ(workspace.shown().speakerPersonIDs, (QMap<QString, QUuid>{{QStringLiteral("Ana 3"), ana.id}}));
    // The message uses the person's name, not the numbered label written into the body.
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(),
              QStringLiteral("Selected transcript blocks assigned to Ana"));
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Assign Person"));
    // A reassignment that went through clears the selection; compare the refused one further down,
    // which keeps it.
    EXPECT_TRUE(workspace.controllers->shownTranscript().selectedTranscriptBlockIDs().isEmpty());
}

TEST_F(People, SelectedBlocksTakeTheFirstLabelAlreadyLinkedToThePerson)
{
    const Person ana = create(QStringLiteral("Ana"));
    const Person anna = create(QStringLiteral("Anna"));
    // Here Anna is merged into Ana, so a link to either id leads to Ana.
    merge(anna, ana, ana);
    // Both linked labels lead to Ana. "Speaker 10" comes before "Speaker 2" in the body and also
    // in plain string order, yet "Speaker 2" is the label taken, so neither of those orders may be
    // used to pick it.
    showWith(QStringLiteral("[00:00] Speaker 10\nHi.\n\n[00:02] Speaker 2\nHello.\n\n[00:04] Speaker 3\nYes."), {},
             {{QStringLiteral("Speaker 10"), ana.id}, {QStringLiteral("Speaker 2"), anna.id}});
    workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(2);

    // The id passed is the merged one, and no undo stack is given; the reassignment has to work
    // without one.
    catalog().reassignSelectedTranscriptBlocks(anna.id, nullptr);
    workspace.finishWrites();

    EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body).at(2).speaker, QStringLiteral("Speaker 2"));
    // The label's link now names the person the merges lead to.
    EXPECT_EQ(workspace.shown().speakerPersonIDs.value(QStringLiteral("Speaker 2")), ana.id);
    // Asked for with anna.id, the assignment is still reported under the name the merge leads to.
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(),
              QStringLiteral("Selected transcript blocks assigned to Ana"));
}

TEST_F(People, SelectedBlocksStayWhenThePersonCannotBeFound)
{
    workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(0);
    const TranscriptDocument before = workspace.shown();
    // An unknown id changes nothing and raises no error message here, unlike assignPerson, which
    // reports the missing person. The selection stays too, so the blocks need not be selected
    // again for another choice.
    catalog().reassignSelectedTranscriptBlocks(QUuid::createUuid(),
                                                                              &workspace.undoStack);
    EXPECT_EQ(workspace.shown(), before);
    EXPECT_EQ(workspace.controllers->shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{0});
    EXPECT_FALSE(workspace.controllers->statusAlerts().errorMessage());
}

TEST_F(People, DamagedCatalogEmptiesThePeopleAndThePickerAndBlocksAssignment)
{
    const Person ana = create(QStringLiteral("Ana"));
    // Breaks the file directly, without going through the catalog, which goes on showing Ana until
    // refreshPeople reads the file again.
    ASSERT_TRUE(writeFileAtomically(workspace.fixture.archive + QStringLiteral("/People.json"), "{not json"));
    workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(0);
    const TranscriptDocument before = workspace.shown();

    catalog().refreshPeople();
    workspace.finishWrites();
    // A file that cannot be read empties the list instead of leaving the earlier people standing,
    // and the picker, which is filled from them, has no sections.
    EXPECT_TRUE(catalog().people().isEmpty());
    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(), describe(PersonStoreError::corruptCatalog));
    EXPECT_TRUE(catalog().personPickerSections(QString()).isEmpty());

    // With the catalog empty, ana.id leads nowhere although it was valid a moment ago: the block
    // reassignment does nothing, and assignPerson replaces the damage message with the one for a
    // missing person.
    catalog().reassignSelectedTranscriptBlocks(ana.id, &workspace.undoStack);
    EXPECT_EQ(workspace.shown(), before);
    catalog().assignPerson(ana.id, QStringLiteral("Speaker 2"));
    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(), missingPerson);
    EXPECT_EQ(workspace.shown(), before);
}

TEST_F(People, PickerListsThePeopleOfTheShownTranscript)
{
    const Person ana = create(QStringLiteral("Ana"), QStringLiteral("Acme"));
    const Person bob = create(QStringLiteral("Bob"), QStringLiteral("Acme"));
    const Person carl = create(QStringLiteral("Carl"));
    // Only Ana is linked, and her organization, Acme, becomes that of the meeting. Bob has no link
    // but shares Acme, so he joins her in the first section; Carl has no organization and falls
    // into the second.
    catalog().assignPerson(ana.id, QStringLiteral("Speaker 1"));

    const QList<PersonRankingSection> sections = catalog().personPickerSections(QString());

    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections.at(0).title, QStringLiteral("Same organization as this meeting"));
    EXPECT_EQ(sections.at(0).people, (QList<Person>{ana, bob}));
    EXPECT_EQ(sections.at(1).people, QList<Person>{carl});
}

TEST_F(People, CreatedPersonIsListedAtOnceOnTheWorkspacesClockAndADuplicateIsRefused)
{
    const std::optional<Person> ana = catalog().createPerson(QStringLiteral("Ana"), QStringLiteral("Acme"));

    ASSERT_TRUE(ana);
    // The creation time comes from the fixture's fixed clock. No finishWrites stands before these
    // checks, so the list must hold the person without waiting for the file.
    EXPECT_EQ(ana->createdAt, workspace.fixture.now);
    ASSERT_EQ(catalog().people().size(), 1);
    EXPECT_EQ(catalog().people().at(0).id, ana->id);

    // Name and organization are compared without regard to case: "ana" at "ACME" is the same
    // identity as "Ana" at "Acme". Nothing is returned and the list keeps its one person.
    EXPECT_EQ(catalog().createPerson(QStringLiteral("ana"), QStringLiteral("ACME")), std::nullopt);
    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(), describe(PersonStoreError::duplicateIdentity));
    EXPECT_EQ(catalog().people().size(), 1);
}

TEST_F(People, UpdatedPersonReachesTheTranscriptAndTheSearch)
{
    const Person ana = create(QStringLiteral("Ana"));
    catalog().assignPerson(ana.id, QStringLiteral("Speaker 1"));
    // The link has to be in the saved transcript before the filter is set, or the archive search
    // could run without finding it.
    workspace.finishWrites();
    workspace.controllers->archiveSearch().updateArchiveSearchPersonID(ana.id);
    // The search follows a count of the changed files on a worker.
    ASSERT_TRUE(waitUntil([&] { return workspace.controllers->archiveSearch().archiveSearchResults().size() == 1; }));
    const QString statusBefore = workspace.controllers->statusAlerts().statusText();

    EXPECT_TRUE(catalog().updatePerson(ana.id, QStringLiteral("Ana María"), QStringLiteral("Acme")));
    workspace.finishWrites();

    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Person updated everywhere"));
    EXPECT_NE(statusBefore, workspace.controllers->statusAlerts().statusText());
    EXPECT_EQ(catalog().people().at(0).name, QStringLiteral("Ana María"));
    // The link was not touched by the update. The new name shows because the blocks look it up
    // through the id.
    EXPECT_EQ(speakersShown().at(0), QStringLiteral("Ana María"));
    EXPECT_TRUE(waitUntil([&] { return workspace.controllers->archiveSearch().archiveSearchResults().size() == 1; }));

    create(QStringLiteral("Bob"), QStringLiteral("Acme"));
    // An update is held to the same identity rule as a creation: Ana cannot become "bob" at "ACME"
    // while Bob at Acme exists, and the call returns false.
    EXPECT_FALSE(catalog().updatePerson(ana.id, QStringLiteral("bob"), QStringLiteral("ACME")));
    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(), describe(PersonStoreError::duplicateIdentity));
}

TEST_F(People, MergedPeopleMoveTheSearchFilterAndTheLinkedSpeakers)
{
    const Person ana = create(QStringLiteral("Ana"));
    const Person bob = create(QStringLiteral("Bob"));
    catalog().assignPerson(bob.id, QStringLiteral("Speaker 2"));
    workspace.finishWrites();
    workspace.controllers->archiveSearch().updateArchiveSearchPersonID(bob.id);
    // The filter's own search, counted first on a worker, is over before the merge.
    ASSERT_TRUE(waitUntil([&] { return workspace.controllers->archiveSearch().archiveSearchResults().size() == 1; }));

    // The third id names the survivor, so Bob is merged into Ana while both the filter and Speaker
    // 2's link still point at Bob.
    catalog().mergePeople(ana.id, bob.id, ana.id);
    workspace.finishWrites();

    // The filter moves to the survivor by itself. Left on bob.id, it would name somebody the list
    // no longer offers.
    EXPECT_EQ(workspace.controllers->archiveSearch().archiveSearchPersonID(), ana.id);
    // Comparing the list with its own first entry holds only when exactly one person is left; the
    // next line checks that it is Ana.
    EXPECT_EQ(catalog().people().toList(), QList<Person>{catalog().people().at(0)});
    EXPECT_EQ(catalog().people().at(0).id, ana.id);
    EXPECT_EQ(speakersShown().at(1), QStringLiteral("Ana"));
    // The search follows a count of the changed files on a worker.
    EXPECT_TRUE(waitUntil([&] { return workspace.controllers->archiveSearch().archiveSearchResults().size() == 1; }));
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("People merged across the archive"));
}

TEST_F(People, MergeKeepingNeitherPersonIsRefused)
{
    const Person ana = create(QStringLiteral("Ana"));
    const Person bob = create(QStringLiteral("Bob"));
    const Person carl = create(QStringLiteral("Carl"));
    const QList<Person> people = catalog().people().toList();

    // The person to keep must be one of the two being merged. Carl exists, but he is neither of
    // them, so the call is refused with the message for a missing person.
    catalog().mergePeople(ana.id, bob.id, carl.id);

    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(), missingPerson);
    EXPECT_EQ(catalog().people().toList(), people);
    workspace.finishWrites();
    // Reads the store after the writes to make sure that the refused merge did not reach the file
    // either, with all three people still in it.
    EXPECT_EQ(workspace.controllers->store().personStore()->activePeople(QString()), people);
}

// Whole-archive work and other processes hold the catalog's lock; the window shows and changes people from the
// catalog it holds, and the file follows in order with the transcript that links them.
TEST_F(People, TheWindowNeverWaitsForTheCatalogsFile)
{
    const Person ana = create(QStringLiteral("Ana"));
    // Kept in an optional so that the lock can be let go in the middle of the test, once the time
    // is taken and before the writes have to finish.
    std::optional<HeldStoreLock> held(std::in_place, workspace.fixture.archive + QStringLiteral("/People.json"),
                                      std::chrono::seconds(1));

    QElapsedTimer elapsed;
    elapsed.start();
    const std::optional<Person> bea = catalog().createPerson(QStringLiteral("Bea"), std::nullopt);
    ASSERT_TRUE(bea);
    EXPECT_TRUE(catalog().updatePerson(ana.id, QStringLiteral("Ana Lee"), std::nullopt));
    catalog().assignPerson(bea->id, QStringLiteral("Speaker 1"));
    const QList<PersonRankingSection> picker = catalog().personPickerSections(QString());
    catalog().refreshPeople();
    // Taken before the lock is released, so it covers just the five catalog calls. Had one of them
    // waited for the lock, the time would go over the 200 ms allowed below.
    const qint64 blocked = elapsed.elapsed();
    held.reset();

    EXPECT_LT(blocked, 200);
    EXPECT_EQ(speakersShown(), (QStringList{QStringLiteral("Bea"), QStringLiteral("Speaker 2"), QStringLiteral("Bea")}));
    // Neither Ana Lee nor Bea has an organization, so the picker has nothing to split by and lists
    // both in one section, though Bea is linked to a speaker.
    ASSERT_EQ(picker.size(), 1);
    EXPECT_EQ(picker.first().people.size(), 2);
    workspace.finishWrites();
    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(), std::nullopt);
    // With the lock gone, the queued creation and update have to arrive in the file and leave it
    // equal to what the window shows.
    EXPECT_EQ(workspace.controllers->store().personStore()->activePeople(QString()), catalog().people().toList());
    EXPECT_EQ(catalog().people().size(), 2);
    EXPECT_EQ(workspace.savedRecordingTranscript()->speakerPersonIDs.value(QStringLiteral("Speaker 1")), bea->id);
}

// Another process may change the file between the catalog's last read and a change made here: the file's own
// rules refuse what it cannot take, the alert says so and the window shows the file as it is.
TEST_F(People, AChangeTheFileRefusesIsReportedAndTheFileIsShownAgain)
{
    create(QStringLiteral("Ana"));
    // A second store on the same folder stands in for the other process: Cy goes into the file
    // without the workspace's catalog hearing of it.
    ASSERT_TRUE(PersonStore(workspace.fixture.archive).create(QStringLiteral("Cy"), std::nullopt, workspace.fixture.now));

    // Succeeds at first, because the catalog in memory knows only Ana. The clash with "Cy" comes
    // to light when the change is applied to the file.
    ASSERT_TRUE(catalog().createPerson(QStringLiteral("cy"), std::nullopt));
    workspace.finishWrites();

    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(), describe(PersonStoreError::duplicateIdentity));
    QStringList names;
    for (const Person &person : catalog().people())
        names.append(person.name);
    // The list comes from the file again: it has "Cy" as the other store spelled it, and the "cy"
    // that was shown for a while is gone.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ana"), QStringLiteral("Cy")}));
}

// Changes the disk cannot take stay shown, with the reason told once and the status line saying they were not
// saved; once the disk takes writes again they reach the file by themselves, in the order made, with the speaker
// linked to the person created meanwhile, and until then quitting has to ask first.
TEST_P(PeopleOnAFailingDisk, ChangesTheDiskCannotTakeStayShownAndAreWrittenOnceItCan)
{
    FailingWrites failing(GetParam(), workspace.fixture.archive);
    // Some ways of failing may not be available where the test runs, for the reason given here;
    // the test is then skipped rather than failed.
    if (!failing.unavailableReason().isEmpty())
        GTEST_SKIP() << failing.unavailableReason().toStdString();
    const Person ana = create(QStringLiteral("Ana"));
    const Person bob = create(QStringLiteral("Bob"));
    // Clears the alert after the setup, so the message read below can only come from what happens
    // once the writes fail.
    workspace.controllers->statusAlerts().setErrorMessage(std::nullopt);
    failing.stop();
    EXPECT_TRUE(catalog().updatePerson(ana.id, QStringLiteral("Ana María"), std::nullopt));
    workspace.finishWrites();
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("People not saved"));
    const QString error = workspace.controllers->statusAlerts().errorMessage().value_or(QString());
    // The message is checked in three parts: the file's name in front, the system's own text for
    // the error code in the middle, and the notice that the changes are kept at the end.
    EXPECT_TRUE(error.startsWith(QStringLiteral("“People.json”"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(failing.errorCode())))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(UnsavedWrites::keptNotice)) << error.toStdString();

    const std::optional<Person> cy = catalog().createPerson(QStringLiteral("Cy"), std::nullopt);
    ASSERT_TRUE(cy);
    catalog().assignPerson(cy->id, QStringLiteral("Speaker 1"));
    // Made while the disk still fails. Bob goes into Ana in memory, so with the new Cy two people
    // are shown, while the file still has the old two.
    catalog().mergePeople(ana.id, bob.id, ana.id);
    workspace.finishWrites();
    const QStringList shown{QStringLiteral("Ana María"), QStringLiteral("Cy")};
    const auto names = [](const QList<Person> &people) {
        QStringList named;
        for (const Person &person : people)
            named.append(person.name);
        return named;
    };
    EXPECT_EQ(names(catalog().people().toList()), shown);
    EXPECT_EQ(speakersShown().at(0), QStringLiteral("Cy"));
    // The last write to fail has the status line, a transcript's or the catalog's; neither says the change was made.
    EXPECT_TRUE((QStringList{QStringLiteral("People not saved"), QStringLiteral("Save failed")})
                    .contains(workspace.controllers->statusAlerts().statusText()))
        << workspace.controllers->statusAlerts().statusText().toStdString();
    EXPECT_TRUE(workspace.controllers->unsavedWrites().mustSettleBeforeQuitting());
    // Reading still works while writing fails. The file holds the state from before the failure,
    // Ana under her old name and Bob not yet merged, so none of the changes got through in part.
    EXPECT_EQ(names(workspace.controllers->store().personStore()->activePeople(QString()).value()),
              (QStringList{QStringLiteral("Ana"), QStringLiteral("Bob")}));

    failing.resume();
    // No finishWrites here: the kept changes must be retried without being asked for. The wait
    // ends when nothing unsaved would hold up quitting.
    ASSERT_TRUE(waitUntil([&] { return !workspace.controllers->unsavedWrites().mustSettleBeforeQuitting(); }, 10'000));
    EXPECT_EQ(names(workspace.controllers->store().personStore()->activePeople(QString()).value()), shown);
    // The saved transcript links Cy by the id given out while the disk was failing, so the delayed
    // creation must keep that id. A new one would leave the link pointing at nobody.
    EXPECT_EQ(workspace.savedRecordingTranscript()->speakerPersonIDs.value(QStringLiteral("Speaker 1")), cy->id);
    EXPECT_EQ(names(catalog().people().toList()), shown);
}

INSTANTIATE_TEST_SUITE_P(Ways, PeopleOnAFailingDisk,
                         ::testing::Values(FailingWrites::Way::fileSizeLimit, FailingWrites::Way::readOnlyFolder),
                         [](const ::testing::TestParamInfo<FailingWrites::Way> &info) {
                             // Becomes part of the test's name, where GoogleTest accepts only
                             // letters, digits and underscores and wants each parameter's name to
                             // be different.
                             return FailingWrites::name(info.param).toStdString();
                         });

TEST_F(People, WarningsNameEveryLinkThatLeadsNowhere)
{
    const QUuid gone = QUuid::createUuid();
    // Two labels link to the same missing id, and one warning is expected: missing people are
    // reported once per id, not once per speaker.
    showWith(EditingWorkspace::defaultBody, {}, {{QStringLiteral("Speaker 1"), gone}, {QStringLiteral("Speaker 2"), gone}});
    EXPECT_EQ(catalog().personReferenceWarnings(),
              QStringList{QStringLiteral("A speaker assignment references a missing Person (") + uuidText(gone)
                          + QStringLiteral(").")});
}
