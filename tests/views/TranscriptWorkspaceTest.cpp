/*
 * Drives the transcript workspace widget through real controllers and checks what its header,
 * inspectors, empty pane and speaker repair bar show in return. A test changes state through the
 * view model, a widget click or an editor signal, then reads the widgets back through one fixture
 * helper that first runs the pending events. The controllers and the undo stack are shared between
 * the editing fixture and the widget, so an edit made on one side is visible on the other.
 * Playback goes to a fake player that records its seeks.
 */
#include "EditingWorkspace.h"
#include "FakeReviewMediaPlayer.h"
#include "MediaFixtures.h"
#include "QStringPrinting.h"
#include "RecordingBuilders.h"
#include "ShownTranscriptTestAccess.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/inspectors/SourceArtifactsView.h"
#include "views/inspectors/TranscriptDetailsView.h"
#include "views/inspectors/TranscriptReviewView.h"
#include "views/transcript/SpeakerRepairBar.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptWorkspaceHeader.h"
#include "views/widgets/ElidedLabel.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Member order matters here. Members are built from top to bottom, so the editing fixture must
// exist before the view model reference is bound to its controllers, and both before the widget
// takes references to them. Destruction runs in reverse, so the widget goes first, while the
// controllers it refers to are still alive.
class TranscriptWorkspaceTest : public ::testing::Test {
protected:
    TranscriptWorkspace &shown()
    {
        // Updates that were queued by an earlier change run here, before the caller looks at the
        // widget. Holding on to a child widget and reading it after a later change would skip this
        // step, so call the helper again for each fresh reading.
        QCoreApplication::processEvents();
        return workspace;
    }

    QToolButton *toggle(TranscriptInspector inspector) { return shown().header()->toggle(inspector); }

    // A transcript of a recording in another folder.
    TranscriptDocument otherRecordingsTranscript()
    {
        // Fills the fixture member as well as returning the transcript, so the recording and the
        // transcript built from it describe the same meeting. The body equals the default one:
        // only the recording tells this transcript from the one shown at the start.
        other = recordingIn(editing.fixture.whisper.homePath(QStringLiteral("Meetings/Monthly")),
                            {assetAt(editing.fixture.whisper.homePath(QStringLiteral("Meetings/Monthly/meeting.m4a")),
                                     RecordingAssetKind::audio)});
        return TranscriptDocument::fresh(other, WholeEditingWorkspace::defaultBody, editing.fixture.now);
    }

    bool headerShows(const QString &text)
    {
        const QList<QLabel *> labels = shown().header()->findChildren<QLabel *>();
        // Visibility is asked relative to the workspace, because most tests never show the window
        // and a plain visibility check would be false for each label. A label that exists but is
        // hidden does not count, and the text must match in full.
        return std::ranges::any_of(labels, [&](const QLabel *label) {
            return label->isVisibleTo(&workspace) && label->text() == text;
        });
    }

    WholeEditingWorkspace editing;
    RecordingWorkspaceViewModel &viewModel = *editing.controllers;
    MeetingRecording other;
    TranscriptWorkspace workspace{TranscriptWorkspace::Controllers{
                                      .shownTranscript = viewModel.shownTranscript(),
                                      .transcriptSession = viewModel.transcriptSession(),
                                      .peopleCatalog = viewModel.peopleCatalog(),
                                      .review = viewModel.review(),
                                      .playbackController = viewModel.playbackController(),
                                      .recordings = viewModel.recordings(),
                                      .statusAlerts = viewModel.statusAlerts(),
                                      .platformPort = viewModel.platformPort(),
                                      .sampleArchive = viewModel.sampleArchive(),
                                  },
                                  editing.undoStack};
};

TEST_F(TranscriptWorkspaceTest, TheHeaderNamesTheTranscriptItsLengthAndTheStatus)
{
    EXPECT_EQ(shown().header()->titleLabel()->text(), QStringLiteral("Weekly Sync"));
    EXPECT_FALSE(headerShows(QStringLiteral("0s"))) << "no stored duration, no timer";
    EXPECT_TRUE(headerShows(QStringLiteral("Quorvane transcript")));
    EXPECT_FALSE(headerShows(QStringLiteral("Included Sample")));
    EXPECT_FALSE(shown().header()->sampleMenuButton()->isVisibleTo(&workspace));

    TranscriptDocument timed = editing.transcriptWithBody(WholeEditingWorkspace::defaultBody);
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds; the header is expected to
    // drop the seconds and read "1h 2m".
    timed.audioDurationSeconds = 3725;
    editing.showAsRecording(timed);
    EXPECT_TRUE(headerShows(QStringLiteral("1h 2m")));
    // The row is announced as one phrase in the order duration, kind, status. The status part is
    // read from the controller, so the check does not depend on which status happens to be
    // current.
    EXPECT_EQ(shown().header()->detailsRow()->accessibleName(),
              QStringLiteral("1h 2m, Quorvane transcript, ") + viewModel.statusAlerts().statusText());

    TranscriptDocument sample = timed;
    // Only the origin changes and the transcript is shown from the archive, so the sample badge
    // must appear beside the ordinary kind label, not replace it.
    sample.origin = TranscriptDocument::Origin::sample;
    editing.showFromArchive(sample);
    EXPECT_TRUE(headerShows(QStringLiteral("Included Sample")));
    EXPECT_TRUE(headerShows(QStringLiteral("Quorvane transcript")));
    EXPECT_TRUE(shown().header()->sampleMenuButton()->isVisibleTo(&workspace));
    EXPECT_EQ(shown().header()->sampleMenuButton()->toolTip(), QStringLiteral("Manage the included sample"));
    const QList<QAction *> items = shown().header()->sampleMenuButton()->menu()->actions();
    // Asserted, not merely expected, because the lines below index into the list. The separator is
    // an action too, which makes three entries for two commands.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Reset Sample"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Remove Sample"));
}

TEST_F(TranscriptWorkspaceTest, TheSampleMenuActsAtOnceAfterClearingTheEditsThatCouldBeUndone)
{
    TranscriptDocument sample = editing.transcriptWithBody(WholeEditingWorkspace::defaultBody);
    sample.origin = TranscriptDocument::Origin::sample;
    editing.showFromArchive(sample);
    for (const QString &item : {QStringLiteral("Reset Sample"), QStringLiteral("Remove Sample")}) {
        // Pushed anew in each round, since triggering the previous item has emptied the stack;
        // without it the second count check would prove nothing.
        editing.undoStack.push(new QUndoCommand(QStringLiteral("Split Turn")));
        const QList<QAction *> items = shown().header()->sampleMenuButton()->menu()->actions();
        const auto action = std::ranges::find(items, item, &QAction::text);
        ASSERT_NE(action, items.end());
        // The spy must exist before the trigger. A status change emitted during the trigger itself
        // is then already recorded, and only a later one needs the wait of up to ten seconds.
        QSignalSpy statusChanges(&viewModel.statusAlerts(), &StatusAlertsController::statusTextChanged);
        (*action)->trigger();
        // No events are processed between the trigger and this check, so the stack has to be
        // cleared within the trigger itself.
        EXPECT_EQ(editing.undoStack.count(), 0) << item.toStdString();
        // It ran at once, with no question first, and said how it went once the sample it reopens was read.
        EXPECT_TRUE(!statusChanges.isEmpty() || statusChanges.wait(10000)) << item.toStdString();
    }
}

TEST_F(TranscriptWorkspaceTest, WithoutATranscriptTheTitleFallsBackToTheRecordingThenToSavedTranscript)
{
    // A recording with no transcript: the title can come only from the recording. The next call
    // removes that as well, which leaves the fixed fallback text.
    ShownTranscriptTestAccess::show(viewModel, editing.recording, std::nullopt);
    EXPECT_EQ(shown().header()->titleLabel()->text(), QStringLiteral("Weekly Sync"));
    EXPECT_FALSE(headerShows(QStringLiteral("0s")));
    ShownTranscriptTestAccess::show(viewModel, std::nullopt, std::nullopt);
    EXPECT_EQ(shown().header()->titleLabel()->text(), QStringLiteral("Saved Transcript"));
}

// A transcript with no speech in it is no blank page: the pane says that no speech was found.
TEST_F(TranscriptWorkspaceTest, ATranscriptWithoutSpeechSaysSoInPlaceOfTheEditor)
{
    workspace.show();
    const auto saysNoSpeech = [&] {
        // Searches the whole workspace by object name, not just the header, since the message
        // stands where the editor would be.
        const QList<QLabel *> labels = shown().findChildren<QLabel *>(QStringLiteral("title"));
        return std::ranges::any_of(labels, [&](const QLabel *label) {
            return label->isVisibleTo(&workspace) && label->text() == QStringLiteral("No Speech Found");
        });
    };
    EXPECT_FALSE(saysNoSpeech());
    EXPECT_TRUE(shown().editor()->isVisibleTo(&workspace));

    // The body is a lone newline, so it is blank once trimmed although the string is not empty.
    ShownTranscriptTestAccess::show(viewModel, editing.recording,
                                    TranscriptDocument::fresh(editing.recording, QStringLiteral("\n"), editing.fixture.now));
    EXPECT_TRUE(saysNoSpeech());
    EXPECT_FALSE(shown().editor()->isVisibleTo(&workspace));

    // Text without headings is one turn: deleting all of it is an edit, not a transcription that heard nothing,
    // and the editor stays where the user types.
    editing.showAsRecording(editing.transcriptWithBody(QStringLiteral("Notes taken without any heading.")));
    EXPECT_FALSE(saysNoSpeech());
    // Block 0 is the whole text here, so this leaves no words in the transcript.
    viewModel.transcriptSession().updateTranscriptBlock(0, QString());
    // Guards the point of the test: the body is now as blank as in the earlier case, yet the
    // outcome must differ. A blank body alone therefore cannot be what brings up the message.
    ASSERT_TRUE(editing.shown().body.trimmed().isEmpty());
    EXPECT_FALSE(saysNoSpeech());
    EXPECT_TRUE(shown().editor()->isVisibleTo(&workspace));
}

TEST_F(TranscriptWorkspaceTest, OneInspectorAtATimeWithTogglesThatSayWhatTheyWouldDo)
{
    // One row of expectations for both changing toggles. The supporting files toggle has no fields
    // because its tooltip is the same whether it is open or closed.
    struct Expected {
        std::optional<TranscriptInspector> open;
        QString speakersHelp;
        QString speakersValue;
        QString reviewHelp;
        QString reviewValue;
    };
    const auto check = [&](const Expected &expected) {
        EXPECT_EQ(shown().activeInspector(), expected.open);
        // An empty optional equals no inspector, so with nothing open these comparisons expect all
        // three toggles to be unchecked.
        EXPECT_EQ(toggle(TranscriptInspector::speakers)->isChecked(), expected.open == TranscriptInspector::speakers);
        EXPECT_EQ(toggle(TranscriptInspector::review)->isChecked(), expected.open == TranscriptInspector::review);
        EXPECT_EQ(toggle(TranscriptInspector::supportingFiles)->isChecked(),
                  expected.open == TranscriptInspector::supportingFiles);
        EXPECT_EQ(toggle(TranscriptInspector::speakers)->toolTip(), expected.speakersHelp);
        EXPECT_EQ(toggle(TranscriptInspector::speakers)->accessibleDescription(), expected.speakersValue);
        EXPECT_EQ(toggle(TranscriptInspector::review)->toolTip(), expected.reviewHelp);
        EXPECT_EQ(toggle(TranscriptInspector::review)->accessibleDescription(), expected.reviewValue);
        EXPECT_EQ(toggle(TranscriptInspector::supportingFiles)->toolTip(),
                  QStringLiteral("Inspect detected caption, chat, and text files"));
    };
    // The tooltip names what a click would do, while the accessible description gives the present
    // state, so an open inspector pairs "Hide" with "Shown".
    const QString showSpeakers = QStringLiteral("Show speaker inspector");
    const QString showReview = QStringLiteral("Show playback and bookmarks");
    const QString hidden = QStringLiteral("Hidden");
    const QString shownValue = QStringLiteral("Shown");

    check({std::nullopt, showSpeakers, hidden, showReview, hidden});
    EXPECT_EQ(shown().inspectorView(), nullptr);
    toggle(TranscriptInspector::speakers)->click();
    check({TranscriptInspector::speakers, QStringLiteral("Hide speaker inspector"), shownValue, showReview, hidden});
    EXPECT_TRUE(qobject_cast<TranscriptDetailsView *>(shown().inspectorView()));
    // Clicked while speakers is still open: the switch happens in one step, and the first toggle
    // must uncheck itself.
    toggle(TranscriptInspector::review)->click();
    check({TranscriptInspector::review, showSpeakers, hidden, QStringLiteral("Hide review controls"), shownValue});
    EXPECT_TRUE(qobject_cast<TranscriptReviewView *>(shown().inspectorView()));
    toggle(TranscriptInspector::supportingFiles)->click();
    check({TranscriptInspector::supportingFiles, showSpeakers, hidden, showReview, hidden});
    EXPECT_TRUE(qobject_cast<SourceArtifactsView *>(shown().inspectorView()));
    // A second click on the open inspector's own toggle closes it and leaves no inspector view
    // behind.
    toggle(TranscriptInspector::supportingFiles)->click();
    check({std::nullopt, showSpeakers, hidden, showReview, hidden});
    EXPECT_EQ(shown().inspectorView(), nullptr);
}

TEST_F(TranscriptWorkspaceTest, TheInspectorOutlivesEditsButNotTheTranscriptOfItsRecording)
{
    toggle(TranscriptInspector::review)->click();
    viewModel.transcriptSession().updateTranscriptBlock(0, QStringLiteral("Good morning, all."));
    ASSERT_TRUE(viewModel.shownTranscript().transcript()->body.contains(QStringLiteral("Good morning, all.")));
    EXPECT_EQ(shown().activeInspector(), TranscriptInspector::review) << "an edit keeps it open";

    // The recording is taken away but the transcript stays the same. The inspector must survive
    // this, so its lifetime follows the recording the transcript belongs to, not the separately
    // passed recording.
    ShownTranscriptTestAccess::show(viewModel, std::nullopt, viewModel.shownTranscript().transcript());
    EXPECT_EQ(shown().activeInspector(), TranscriptInspector::review) << "the same recording's transcript";

    ShownTranscriptTestAccess::show(viewModel, other, otherRecordingsTranscript());
    EXPECT_EQ(shown().activeInspector(), std::nullopt) << "another recording's transcript";
    EXPECT_FALSE(toggle(TranscriptInspector::review)->isChecked());

    // The previous step closed the inspector, so one is opened again; otherwise the last check
    // would pass without the closing transcript having done anything.
    toggle(TranscriptInspector::speakers)->click();
    ShownTranscriptTestAccess::show(viewModel, std::nullopt, std::nullopt);
    EXPECT_EQ(shown().activeInspector(), std::nullopt) << "the transcript closed";
}

TEST_F(TranscriptWorkspaceTest, ATimestampOpensReviewPreparesPlaybackAndSeeks)
{
    // Puts a file at the path of the recording's first asset, which is the source the playback
    // controller is expected to take up. Its content does not matter to the fake player.
    writeTextFile(editing.recording.assets.first().path, "stands in for audio");
    ASSERT_EQ(viewModel.playbackController().sourceURL(), std::nullopt);

    // Emitting the editor's signal exercises the workspace's connection without finding and
    // clicking a timestamp in the text. Reading the inspector next also runs pending events before
    // playback is checked.
    emit shown().editor()->timestampActivated(12);
    EXPECT_EQ(shown().activeInspector(), TranscriptInspector::review);
    EXPECT_EQ(viewModel.playbackController().sourceURL(), editing.recording.assets.first().path);
    FakeReviewMediaPlayer *player = editing.fixture.players.latest();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->seeks.last(), 12);

    // Media loaded and the inspector open: it only seeks, on the same player.
    emit shown().editor()->timestampActivated(5);
    // Comparing the pointers shows that no second player was made for the later seek.
    EXPECT_EQ(editing.fixture.players.latest(), player);
    EXPECT_EQ(player->seeks.last(), 5);
}

TEST_F(TranscriptWorkspaceTest, ABookmarkOpensReviewAndIsNavigatedTo)
{
    const ReviewBookmark bookmark{QUuid::createUuid(), 6, QStringLiteral("Budget"), QString(), editing.fixture.now};
    TranscriptDocument marked = editing.transcriptWithBody(WholeEditingWorkspace::defaultBody);
    // The bookmark belongs to the shown transcript before it is activated, and its random id is
    // what the navigation request is matched against.
    marked.reviewBookmarks = {bookmark};
    editing.showAsRecording(marked);

    emit shown().editor()->bookmarkActivated(bookmark);
    EXPECT_EQ(shown().activeInspector(), TranscriptInspector::review);
    ASSERT_TRUE(viewModel.review().reviewBookmarkNavigationRequest());
    EXPECT_EQ(viewModel.review().reviewBookmarkNavigationRequest()->bookmarkID, bookmark.id);
}

TEST_F(TranscriptWorkspaceTest, AChosenSupportingFileOpensItsInspector)
{
    // The choice is made on the controller, not through a widget, so the workspace has to react to
    // the controller's change by itself.
    viewModel.review().setSelectedSourceArtifactID(QStringLiteral("captions:meeting.vtt"));
    EXPECT_EQ(shown().activeInspector(), TranscriptInspector::supportingFiles);
    // Closes the inspector while the file is still chosen, so the next line tests clearing the
    // choice from a closed state.
    toggle(TranscriptInspector::supportingFiles)->click();
    viewModel.review().setSelectedSourceArtifactID(std::nullopt);
    EXPECT_EQ(shown().activeInspector(), std::nullopt) << "clearing the choice opens nothing";
}

TEST_F(TranscriptWorkspaceTest, TheRepairBarShowsWhileTurnsAreSelectedAndStartsAfreshForAnotherRecording)
{
    EXPECT_EQ(shown().repairBar(), nullptr);
    viewModel.shownTranscript().toggleTranscriptBlockSelection(0);
    // A guarded pointer turns null when the bar is destroyed, which lets the end of the test tell
    // a deleted bar from one that is merely out of use.
    const QPointer<SpeakerRepairBar> first = shown().repairBar();
    ASSERT_NE(first, nullptr);
    // Toggling the same turn again deselects it. The accessor then returns null, but the bar
    // itself is kept, as the next selection shows.
    viewModel.shownTranscript().toggleTranscriptBlockSelection(0);
    EXPECT_EQ(shown().repairBar(), nullptr);

    viewModel.shownTranscript().toggleTranscriptBlockSelection(1);
    ASSERT_EQ(shown().repairBar(), first.data()) << "the same transcript keeps its bar";
    ShownTranscriptTestAccess::show(viewModel, other, otherRecordingsTranscript());
    // Turn 1 was also selected when the transcript changed. Had that selection carried over, this
    // toggle would have cleared it and no bar would appear.
    viewModel.shownTranscript().toggleTranscriptBlockSelection(1);
    ASSERT_NE(shown().repairBar(), nullptr);
    EXPECT_NE(shown().repairBar(), first.data());
    EXPECT_TRUE(first.isNull()) << "the earlier bar and its half-made choices are gone";
}

// Every control of the bar stands wholly inside it, at the widths of the window's editor beside the sidebar and
// an inspector, also once a speaker edit brings its Undo: none is wrapped onto a line the bar has no room for.
TEST_F(TranscriptWorkspaceTest, TheRepairBarKeepsEveryControlWithinItAtEveryWidth)
{
    // The window is really shown here, unlike in most tests, because Qt does not lay out hidden
    // widgets and their geometry would mean nothing.
    workspace.show();
    const auto checkEveryWidth = [&](bool showsUndo) {
        for (const int width : {1400, 1100, 960, 700, 560, 420}) {
            // Adds the width to any failure message inside the loop.
            SCOPED_TRACE(width);
            workspace.resize(width, 600);
            SpeakerRepairBar *bar = shown().repairBar();
            ASSERT_NE(bar, nullptr);
            // Laying out can post further layout requests, so events run once more before
            // positions are measured.
            QCoreApplication::processEvents();
            // The bar and its controls are mapped into workspace coordinates so that their
            // rectangles can be compared, however deeply a control is nested.
            const QRect barArea(bar->mapTo(&workspace, QPoint()), bar->size());
            // Without this, a bar reaching past the workspace's edge could still hold its controls
            // and pass the checks below.
            ASSERT_TRUE(workspace.rect().contains(barArea));
            EXPECT_EQ(bar->undoButton()->isVisibleTo(bar), showsUndo);
            for (const QWidget *control : bar->findChildren<QWidget *>()) {
                // Only visible buttons and the speaker field are measured; a hidden control, such
                // as Undo before any speaker edit, may have a stale position.
                if (!control->isVisibleTo(bar)
                    || !(qobject_cast<const QAbstractButton *>(control) || control == bar->speakerField()))
                    continue;
                const QRect area(control->mapTo(&workspace, QPoint()), control->size());
                EXPECT_TRUE(barArea.contains(area)) << control->metaObject()->className() << ' '
                                                    << control->accessibleName().toStdString();
            }
        }
    };
    viewModel.shownTranscript().toggleTranscriptBlockSelection(0);
    checkEveryWidth(false);
    viewModel.transcriptSession().reassignSelectedTranscriptBlocks(QStringLiteral("Ana"), &editing.undoStack);
    // Confirms that the reassignment is the newest command on the shared stack, which the second
    // pass needs for the Undo button to show.
    ASSERT_EQ(editing.undoStack.undoText(), QStringLiteral("Reassign Speaker"));
    // Selects another turn so that a bar is on screen for the second pass, now with one more
    // button to fit at the same widths.
    viewModel.shownTranscript().toggleTranscriptBlockSelection(1);
    checkEveryWidth(true);
}

} // namespace
