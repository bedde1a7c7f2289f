/*
 * Exercises the repair of speaker labels in a transcript: selecting blocks, giving the selected
 * ones another label, and merging one speaker into another. Each test builds a workspace from a
 * body, acts through the controllers, then parses the shown body again to see which label each
 * block carries. Blocks are addressed by their position in the parsed body, so a selection holds
 * only while the turns stay in place. An action that changes nothing must leave the document, the
 * saved file, the undo stack and the selection alone. Where a test passes nullptr instead of an
 * undo stack, the edit is made without being registered for undo.
 */
#include "EditingWorkspace.h"
#include "QStringPrinting.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Speakers = QList<std::optional<QString>>;

// Gives one entry per block in body order, so an index here is the block's ID in these tests. A
// block without a speaker yields an empty optional and not an empty string, and still takes its
// place in the list.
Speakers speakersOf(const QString &body)
{
    Speakers speakers;
    for (const TranscriptBlock &block : TranscriptBlockParser::parse(body))
        speakers.append(block.speaker);
    return speakers;
}

// Each ID is toggled, not set: one that is already selected, or is listed twice, ends up
// unselected.
void select(WorkspaceControllers &controllers, const QList<int> &blockIDs)
{
    for (const int id : blockIDs)
        controllers.shownTranscript().toggleTranscriptBlockSelection(id);
}

// A timed turn, a timed turn without a speaker, an untimed split turn without one, a section and a turn that
// already carries the label the tests give.
const QString mixedBody = QStringLiteral("[00:00] Speaker 1\nHello.\n\n[00:03]\nNo speaker here.\n\n"
                                         "## [Untimed split]\n\nSplit off.\n\n## Agenda\n\nBudget first.\n\n"
                                         "[00:09] Ana\nAlready Ana.");

} // namespace

TEST(BlockSelection, TogglesBlockByBlockAndClears)
{
    EditingWorkspace workspace;
    WorkspaceControllers &controllers = *workspace.controllers;
    // Traced: 0 is switched on, 2 is switched on, then 0 is switched off again, which leaves {2}.
    select(controllers, {0, 2, 0});
    EXPECT_EQ(controllers.shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{2});
    controllers.shownTranscript().clearTranscriptBlockSelection();
    EXPECT_TRUE(controllers.shownTranscript().selectedTranscriptBlockIDs().isEmpty());
}

// A timed turn without a speaker (every turn of a caption file without voice tags) takes the label too: it has a
// heading to carry one.
TEST(SpeakerReassignment, RelabelsEverySelectedTurnThatCarriesAnotherSpeakerOrNone)
{
    EditingWorkspace workspace(mixedBody);
    WorkspaceControllers &controllers = *workspace.controllers;
    workspace.tick();
    // The blocks of mixedBody in order: 0 is Speaker 1, 1 the timed turn without a speaker, 2 the
    // untimed split, 3 the Agenda section, 4 the turn that is already Ana's.
    select(controllers, {0, 1, 2, 3, 4});

    // The blanks and the line break around the name are trimmed, so the label written is "Ana".
    controllers.transcriptSession().reassignSelectedTranscriptBlocks(QStringLiteral("  Ana \n"), &workspace.undoStack);
    workspace.finishWrites();

    // The section heading is relabelled as well: "Agenda" counts as a speaker label here, not as a
    // title to be spared.
    EXPECT_EQ(speakersOf(workspace.shown().body),
              (Speakers{QStringLiteral("Ana"), QStringLiteral("Ana"), QStringLiteral("Ana"), QStringLiteral("Ana"),
                        QStringLiteral("Ana")}));
    EXPECT_EQ(controllers.statusAlerts().statusText(), QStringLiteral("Selected transcript blocks reassigned"));
    EXPECT_TRUE(controllers.shownTranscript().selectedTranscriptBlockIDs().isEmpty());
    EXPECT_EQ(workspace.shown().updatedAt, workspace.fixture.now);
    // Palette slots follow the labels in the body. "Speaker 1" and "Agenda" no longer occur, so
    // just the slot of "Ana" is left.
    EXPECT_EQ(workspace.shown().speakerPaletteSlots.keys(), QStringList{QStringLiteral("Ana")});
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Reassign Speaker"));
    ASSERT_TRUE(workspace.savedRecordingTranscript());
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, workspace.shown().body);
}

// The tab becomes one blank, and so does the pair \r\n, although it is two characters.
TEST(SpeakerReassignment, InnerLineBreaksAndTabsOfTheTypedLabelBecomeOneBlank)
{
    EditingWorkspace workspace;
    select(*workspace.controllers, {1});

    workspace.controllers->transcriptSession().reassignSelectedTranscriptBlocks(QStringLiteral("Ana\tMaría\r\nLópez"),
                                                                              nullptr);

    EXPECT_EQ(speakersOf(workspace.shown().body).at(1), QStringLiteral("Ana María López"));
    // A heading is a single line, so a line break kept in the label would cut it short. The count
    // of three shows that the turns are still read as before.
    EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body).size(), 3);
}

// A reassignment that must leave the transcript alone, either because it has nothing to do or
// because the label is refused.
struct UnchangedReassignment {
    const char *name;
    QString label;
    // A list of its own: an initializer list would end with the expression that made the case.
    QList<int> selection;
    // Tells the two outcomes apart: true expects an error message about the length, false expects
    // no message at all.
    bool refused;
};

// Lets GoogleTest name the case in a failure message; it has to share the namespace of the type to
// be found.
void PrintTo(const UnchangedReassignment &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class SpeakerReassignmentWithoutChange : public testing::TestWithParam<UnchangedReassignment> {};

// The selection must survive so that the user can try another label without picking the blocks
// again.
TEST_P(SpeakerReassignmentWithoutChange, SavesNothingRegistersNothingAndKeepsTheSelection)
{
    EditingWorkspace workspace(mixedBody);
    const TranscriptDocument before = workspace.shown();
    select(*workspace.controllers, GetParam().selection);
    const QSet<int> selection = workspace.controllers->shownTranscript().selectedTranscriptBlockIDs();

    workspace.controllers->transcriptSession().reassignSelectedTranscriptBlocks(GetParam().label, &workspace.undoStack);

    EXPECT_EQ(workspace.shown(), before);
    // The workspace starts without a saved transcript, so a file found here could only come from
    // the reassignment.
    EXPECT_FALSE(workspace.savedRecordingTranscript());
    EXPECT_EQ(workspace.undoStack.count(), 0);
    EXPECT_EQ(workspace.controllers->shownTranscript().selectedTranscriptBlockIDs(), selection);
    if (GetParam().refused)
        EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(),
                  QStringLiteral("A speaker name can have at most 60 characters."));
    else
        EXPECT_FALSE(workspace.controllers->statusAlerts().errorMessage());
}

// The blank label is empty once trimmed, and block 4 of mixedBody already belongs to Ana. The last
// label has 61 characters, one more than the limit; LabelOfSixtyCharactersIsTaken covers the other
// side of that limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeakerReassignmentWithoutChange,
    testing::Values(UnchangedReassignment{"BlankLabel", QStringLiteral(" \t\n "), {0}, false},
                    UnchangedReassignment{"NothingSelected", QStringLiteral("Bob"), {}, false},
                    UnchangedReassignment{"AlreadyCarriesTheLabel", QStringLiteral("Ana"), {4}, false},
                    UnchangedReassignment{"LabelLongerThanTheListsShow", QString(61, u'x'), {0}, true}),
    [](const testing::TestParamInfo<UnchangedReassignment> &info) { return info.param.name; });

// The limit is inclusive: 60 characters are accepted, 61 are refused.
TEST(SpeakerReassignment, LabelOfSixtyCharactersIsTaken)
{
    EditingWorkspace workspace;
    select(*workspace.controllers, {0});
    workspace.controllers->transcriptSession().reassignSelectedTranscriptBlocks(QString(60, u'x'), nullptr);
    EXPECT_EQ(speakersOf(workspace.shown().body).at(0), QString(60, u'x'));
}

// A selection stores block positions. Once the turns have moved, a kept position would point at a
// different turn, so the selection is dropped instead.
TEST(SpeakerReassignment, SelectionIsClearedWhenAnEditChangesTheTurns)
{
    EditingWorkspace workspace;
    WorkspaceControllers &controllers = *workspace.controllers;
    select(controllers, {2});

    // A change of text alone leaves the turns where they were.
    controllers.transcriptSession().updateTranscriptBlock(0, QStringLiteral("Good morning, all."));
    EXPECT_EQ(controllers.shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{2});

    // A heading typed into a turn stays text of that turn, so the turns stay where they were too.
    controllers.transcriptSession().updateTranscriptBlock(0,
                                                        QStringLiteral("Good morning.\n[00:02] Speaker 2\nMorning."));
    EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body).size(), 3);
    EXPECT_EQ(controllers.shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{2});

    // A turn put before the others moves them: the old block 2 is block 3 now.
    controllers.transcriptSession().updateTranscriptBody(QStringLiteral("[00:00] Speaker 3\nFirst.\n\n")
                                                       + workspace.shown().body);
    EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body).size(), 4);
    EXPECT_TRUE(controllers.shownTranscript().selectedTranscriptBlockIDs().isEmpty());

    // With nothing selected, the reassignment has no effect. Had {2} been kept, it would now have
    // relabelled the turn that used to be block 1.
    const TranscriptDocument before = workspace.shown();
    controllers.transcriptSession().reassignSelectedTranscriptBlocks(QStringLiteral("Ana"), nullptr);
    EXPECT_EQ(workspace.shown(), before);
}

// The source label occurs in a timed turn and in a section heading, and both must become "Bob".
TEST(SpeakerMerge, RelabelsEveryBlockOfTheSourceAndDropsItsDisplayNames)
{
    EditingWorkspace workspace(QStringLiteral("[00:00] Speaker 1\nHi.\n\n## Speaker 1\n\nSection.\n\n"
                                              "[00:05] Bob\nHello.\n\n[00:09] Speaker 2\nYes."));
    TranscriptDocument shown = workspace.shown();
    // The map goes from label to display name. Merging "Speaker 1" drops the entry with that key;
    // "Speaker 3" stays, although its display name equals the target's label, because entries are
    // matched by key and not by value.
    shown.speakerNames = {{QStringLiteral("Speaker 1"), QStringLiteral("Alice")},
                          {QStringLiteral("Speaker 3"), QStringLiteral("Bob")},
                          {QStringLiteral("Speaker 2"), QStringLiteral("Carol")}};
    workspace.showAsRecording(shown);
    // Selected just so that the test can see the merge clear the selection.
    workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(0);

    workspace.controllers->transcriptSession().mergeSpeaker(QStringLiteral("Speaker 1"), QStringLiteral("Bob"),
                                                          &workspace.undoStack);
    workspace.finishWrites();

    EXPECT_EQ(speakersOf(workspace.shown().body),
              (Speakers{QStringLiteral("Bob"), QStringLiteral("Bob"), QStringLiteral("Bob"), QStringLiteral("Speaker 2")}));
    EXPECT_EQ(workspace.shown().speakerNames,
              (QMap<QString, QString>{{QStringLiteral("Speaker 3"), QStringLiteral("Bob")},
                                      {QStringLiteral("Speaker 2"), QStringLiteral("Carol")}}));
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Speakers merged"));
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Merge Speakers"));
    EXPECT_TRUE(workspace.controllers->shownTranscript().selectedTranscriptBlockIDs().isEmpty());
}

// Which of the two merged speakers is linked to a person beforehand, and whose link the target
// must hold afterwards.
struct MergeLinkCase {
    const char *name;
    bool sourceLinked;
    bool targetLinked;
    // Which person the target ends up with: 's' the source's, 't' its own, '-' none.
    char targetPerson;
};

void PrintTo(const MergeLinkCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class SpeakerMergeLinks : public testing::TestWithParam<MergeLinkCase> {};

// Speaker 1 is merged into Speaker 2. Whatever the case, the source's link must go, since no block
// carries its label any more.
TEST_P(SpeakerMergeLinks, TargetKeepsItsOwnPersonElseTakesTheSources)
{
    EditingWorkspace workspace;
    // Two fresh IDs differ, so the one found on the target tells whose link it is.
    const QUuid sourcePerson = QUuid::createUuid();
    const QUuid targetPerson = QUuid::createUuid();
    TranscriptDocument shown = workspace.shown();
    if (GetParam().sourceLinked)
        shown.speakerPersonIDs.insert(QStringLiteral("Speaker 1"), sourcePerson);
    if (GetParam().targetLinked)
        shown.speakerPersonIDs.insert(QStringLiteral("Speaker 2"), targetPerson);
    workspace.showAsRecording(shown);

    workspace.controllers->transcriptSession().mergeSpeaker(QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2"),
                                                          nullptr);

    const QMap<QString, QUuid> &links = workspace.shown().speakerPersonIDs;
    EXPECT_FALSE(links.contains(QStringLiteral("Speaker 1")));
    switch (GetParam().targetPerson) {
    case 's':
        EXPECT_EQ(links.value(QStringLiteral("Speaker 2")), sourcePerson);
        break;
    case 't':
        EXPECT_EQ(links.value(QStringLiteral("Speaker 2")), targetPerson);
        break;
    // Covers '-': the key itself must be missing, as a null ID stored for the target would still
    // count as an entry.
    default:
        EXPECT_FALSE(links.contains(QStringLiteral("Speaker 2")));
    }
}

// The source's person moves over just where the target has none: (true, false) gives 's', while
// (true, true) keeps 't'. With no link on either side the merge must not create one.
INSTANTIATE_TEST_SUITE_P(Cases, SpeakerMergeLinks,
                         testing::Values(MergeLinkCase{"OnlySourceLinked", true, false, 's'},
                                         MergeLinkCase{"BothLinked", true, true, 't'},
                                         MergeLinkCase{"OnlyTargetLinked", false, true, 't'},
                                         MergeLinkCase{"NeitherLinked", false, false, '-'}),
                         [](const testing::TestParamInfo<MergeLinkCase> &info) { return info.param.name; });

// Two merges that have nothing to relabel: a speaker into itself, and "Speaker 9", which no block
// carries. Neither may save, register an undo or clear the selection.
TEST(SpeakerMerge, DoesNothingForTheSameLabelOrALabelNoBlockCarries)
{
    EditingWorkspace workspace;
    const TranscriptDocument before = workspace.shown();
    workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(1);

    workspace.controllers->transcriptSession().mergeSpeaker(QStringLiteral("Speaker 1"), QStringLiteral("Speaker 1"),
                                                          &workspace.undoStack);
    workspace.controllers->transcriptSession().mergeSpeaker(QStringLiteral("Speaker 9"), QStringLiteral("Speaker 1"),
                                                          &workspace.undoStack);

    EXPECT_EQ(workspace.shown(), before);
    EXPECT_FALSE(workspace.savedRecordingTranscript());
    EXPECT_EQ(workspace.undoStack.count(), 0);
    EXPECT_EQ(workspace.controllers->shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{1});
}
