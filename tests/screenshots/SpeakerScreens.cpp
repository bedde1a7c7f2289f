// The speaker views: the Speakers inspector with its merge section open and two labels chosen, and the
// repair bar under the editor with turns selected and a label typed.

#include "DetailArea.h"
#include "MainWindow.h"
#include "RecordingWorkspaceViewModel.h"
#include "ScreenRegistry.h"
#include "SpeakerMergeControls.h"
#include "SpeakerRepairBar.h"
#include "TranscriptDetailsView.h"
#include "TranscriptWorkspace.h"
#include "TranscriptWorkspaceHeader.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

void choose(QComboBox &picker, int index)
{
    picker.setCurrentIndex(index);
    emit picker.activated(index);
}

const ScreenRegistration speakersMerge{{
    .name = QStringLiteral("speakers-inspector-merge"),
    .stage = [](ScreenshotStage &stage) {
        stage.openRecording(QStringLiteral("Weekly Sync"));
        TranscriptWorkspace &workspace = *stage.window().detailArea()->transcriptWorkspace();
        workspace.header()->toggle(TranscriptInspector::speakers)->click();
        stage.settle();
        TranscriptDetailsView &inspector = *stage.window().findChild<TranscriptDetailsView *>();
        inspector.mergeDisclosure()->click();
        choose(*inspector.mergeControls()->sourcePicker(), 1);
        choose(*inspector.mergeControls()->targetPicker(), 1);
    },
}};

const ScreenRegistration repairBar{{
    .name = QStringLiteral("speaker-repair-bar"),
    .stage = [](ScreenshotStage &stage) {
        stage.openRecording(QStringLiteral("Weekly Sync"));
        stage.viewModel().toggleTranscriptBlockSelection(0);
        stage.viewModel().toggleTranscriptBlockSelection(1);
        stage.settle();
        TranscriptWorkspace &workspace = *stage.window().detailArea()->transcriptWorkspace();
        if (SpeakerRepairBar *bar = workspace.repairBar())
            bar->speakerField()->setText(QStringLiteral("Alice Moreau"));
    },
}};

} // namespace
