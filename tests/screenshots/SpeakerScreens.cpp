// The speaker views: the Speakers inspector with its merge section open and two labels chosen, the repair bar
// under the editor with turns selected and a label typed, and the sheets that edit and merge a person.

#include "ScreenRegistry.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/inspectors/SpeakerIdentityList.h"
#include "views/inspectors/SpeakerIdentityRow.h"
#include "views/inspectors/SpeakerMergeControls.h"
#include "views/inspectors/TranscriptDetailsView.h"
#include "views/transcript/SpeakerRepairBar.h"
#include "views/transcript/TranscriptWorkspaceHeader.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ShownTranscriptController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

// setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by the user,
// so the signal is sent by hand for whatever listens to it.
void choose(QComboBox &picker, int index)
{
    picker.setCurrentIndex(index);
    emit picker.activated(index);
}

void openSpeakersInspector(ScreenshotStage &stage)
{
    stage.openRecording(QStringLiteral("Weekly Sync"));
    stage.window().detailArea()->transcriptWorkspace()->header()->toggle(TranscriptInspector::speakers)->click();
    // openRecording() has already settled once; this second wait is for what the click on the
    // toggle set going.
    stage.settle();
}

// Chooses the action in the more-actions menu of Alice Moreau's row, whose speaker is linked to a person.
void chooseForLinkedSpeaker(ScreenshotStage &stage, const QString &actionText)
{
    // The inspector comes first, because the list of rows is then looked up among the window's
    // children.
    openSpeakersInspector(stage);
    const QList<SpeakerIdentityRow *> &rows = stage.window().findChild<SpeakerIdentityList *>()->rows();
    const auto alice = std::ranges::find(rows, QStringLiteral("Alice Moreau"), &SpeakerIdentityRow::canonicalName);
    // The end check has to stay on the left, as the right side dereferences the iterator. A row
    // without the button stops the run here rather than giving a picture without its sheet.
    if (alice == rows.end() || !(*alice)->moreActionsButton())
        qFatal("Alice Moreau's row shows no linked person");
    for (QAction *action : (*alice)->moreActionsButton()->menu()->actions()) {
        // The text must match the menu's exactly, including the single "…" character, which three
        // dots would not equal.
        if (action->text() == actionText) {
            // Triggering runs the action without opening the menu, so no popup has to be closed
            // before the picture.
            action->trigger();
            return;
        }
    }
    qFatal("the linked row's menu has no \"%s\"", qPrintable(actionText));
}

const ScreenRegistration personEditor{{
    .name = QStringLiteral("person-editor-sheet"),
    .stage = [](ScreenshotStage &stage) { chooseForLinkedSpeaker(stage, QStringLiteral("Edit Person Everywhere…")); },
}};

const ScreenRegistration personMerge{{
    .name = QStringLiteral("person-merge-sheet"),
    .stage = [](ScreenshotStage &stage) { chooseForLinkedSpeaker(stage, QStringLiteral("Merge with Another Person…")); },
}};

const ScreenRegistration speakersMerge{{
    .name = QStringLiteral("speakers-inspector-merge"),
    .stage = [](ScreenshotStage &stage) {
        openSpeakersInspector(stage);
        TranscriptDetailsView &inspector = *stage.window().findChild<TranscriptDetailsView *>();
        inspector.mergeDisclosure()->click();
        // Index 1 is the second entry of each picker, as the indexes count from 0. The merge
        // section is opened before either picker is touched.
        choose(*inspector.mergeControls()->sourcePicker(), 1);
        choose(*inspector.mergeControls()->targetPicker(), 1);
    },
}};

// The first window's width with an inspector open leaves the repair bar a narrow row.
const ScreenRegistration repairBarBesideInspector{{
    .name = QStringLiteral("speaker-repair-bar-beside-inspector"),
    .stage = [](ScreenshotStage &stage) {
        openSpeakersInspector(stage);
        // Each call flips one block, so calling it once for block 0 and once for block 1 selects
        // the first two turns; a second call for the same block would undo the choice.
        stage.viewModel().shownTranscript().toggleTranscriptBlockSelection(0);
        stage.viewModel().shownTranscript().toggleTranscriptBlockSelection(1);
    },
    .sizes = {QSize(960, 720)},
}};

const ScreenRegistration repairBar{{
    .name = QStringLiteral("speaker-repair-bar"),
    .stage = [](ScreenshotStage &stage) {
        stage.openRecording(QStringLiteral("Weekly Sync"));
        stage.viewModel().shownTranscript().toggleTranscriptBlockSelection(0);
        stage.viewModel().shownTranscript().toggleTranscriptBlockSelection(1);
        // The selection has to settle before the bar is asked for, since repairBar() may return
        // null and the label would then not be typed.
        stage.settle();
        TranscriptWorkspace &workspace = *stage.window().detailArea()->transcriptWorkspace();
        if (SpeakerRepairBar *bar = workspace.repairBar())
            bar->speakerField()->setText(QStringLiteral("Alice Moreau"));
    },
}};

} // namespace
