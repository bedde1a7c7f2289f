// The window's frame: the first launch, the recording list, a recording and a transcript open, each
// inspector beside the transcript, and a window too narrow for the sidebar.

#include "ScreenRegistry.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/transcript/TranscriptWorkspaceHeader.h"

#include <QToolButton>

namespace {

void openWeeklySyncWithInspector(ScreenshotStage &stage, TranscriptInspector inspector)
{
    stage.openRecording(QStringLiteral("Weekly Sync"));
    // As the user opens it: with the header's toggle.
    stage.window().detailArea()->transcriptWorkspace()->header()->toggle(inspector)->click();
}

const ScreenRegistration firstLaunch{{
    .name = QStringLiteral("first-launch"),
    .stage = [](ScreenshotStage &) {},
    .contents = FixtureArchive::Contents::empty,
}};

const ScreenRegistration recordingList{{
    .name = QStringLiteral("recording-list"),
    .stage = [](ScreenshotStage &) {},
}};

const ScreenRegistration recordingOpen{{
    .name = QStringLiteral("recording-open"),
    .stage = [](ScreenshotStage &stage) { stage.openRecording(QStringLiteral("Design Review")); },
}};

const ScreenRegistration transcriptOpen{{
    .name = QStringLiteral("transcript-open"),
    .stage = [](ScreenshotStage &stage) { stage.openRecording(QStringLiteral("Weekly Sync")); },
}};

const ScreenRegistration transcriptSpeakers{{
    .name = QStringLiteral("transcript-speakers-inspector"),
    .stage = [](ScreenshotStage &stage) { openWeeklySyncWithInspector(stage, TranscriptInspector::speakers); },
}};

const ScreenRegistration transcriptReview{{
    .name = QStringLiteral("transcript-review-inspector"),
    .stage = [](ScreenshotStage &stage) { openWeeklySyncWithInspector(stage, TranscriptInspector::review); },
}};

const ScreenRegistration transcriptSupportingFiles{{
    .name = QStringLiteral("transcript-supporting-files-inspector"),
    .stage = [](ScreenshotStage &stage) { openWeeklySyncWithInspector(stage, TranscriptInspector::supportingFiles); },
}};

const ScreenRegistration compactWindow{{
    .name = QStringLiteral("compact-window"),
    .stage = [](ScreenshotStage &stage) { stage.openRecording(QStringLiteral("Weekly Sync")); },
    // Narrower than the collapse width: the sidebar gives way.
    .sizes = {QSize(740, 640)},
}};

} // namespace
