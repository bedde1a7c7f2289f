// The Supporting Files inspector with a file in each state, every card open, and the Review inspector whose
// media was moved away, beside the Weekly Sync transcript and its bookmarks.

#include "ScreenRegistry.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/inspectors/SourceArtifactCard.h"
#include "views/transcript/TranscriptWorkspaceHeader.h"

#include <QDir>
#include <QFile>
#include <QToolButton>

namespace {

// Only joins the path and does not check that the file exists, so a wrong name shows up in the
// caller's file operation, if that one is checked.
QString weeklySyncFile(const ScreenshotStage &stage, const QString &name)
{
    return FixtureArchive::meetingFolder(stage.home(), QStringLiteral("Weekly Sync")) + QLatin1Char('/') + name;
}

// Needs a recording already open, since the toggle it clicks sits in the transcript workspace's
// header. It clicks rather than sets a state, so call it once per inspector on a freshly opened
// recording.
void openInspector(ScreenshotStage &stage, TranscriptInspector inspector)
{
    stage.window().detailArea()->transcriptWorkspace()->header()->toggle(inspector)->click();
    stage.settle();
}

void openEverySupportingFile(ScreenshotStage &stage)
{
    openInspector(stage, TranscriptInspector::supportingFiles);
    // The list is taken once, after the inspector has settled: a card created later would be
    // neither waited for nor expanded. An empty list passes the wait at once.
    const QList<SourceArtifactCard *> cards = stage.window().findChildren<SourceArtifactCard *>();
    // Any judgement ends the wait, whichever state it reports, so changed and missing files do not
    // hold it up.
    stage.waitUntil([&] { return std::ranges::all_of(cards, [](auto *card) { return card->availability().has_value(); }); },
                    QStringLiteral("every supporting file judged"));
    for (SourceArtifactCard *card : cards)
        card->setExpanded(true);
}

const ScreenRegistration supportingFilesCurrent{{
    .name = QStringLiteral("supporting-files-current"),
    .stage = [](ScreenshotStage &stage) {
        stage.openRecording(QStringLiteral("Weekly Sync"));
        openEverySupportingFile(stage);
    },
}};

// The captions edited and the chat deleted after the transcript was opened no longer match their snapshots.
const ScreenRegistration supportingFilesChangedAndMissing{{
    .name = QStringLiteral("supporting-files-changed-and-missing"),
    .stage = [](ScreenshotStage &stage) {
        stage.openRecording(QStringLiteral("Weekly Sync"));
        QFile captions(weeklySyncFile(stage, QStringLiteral("Weekly Sync.vtt")));
        // Appending keeps the existing captions and adds one cue from 6 to 9 seconds, so the
        // file's size and content both change.
        if (!captions.open(QIODevice::Append) || captions.write("\n00:00:06.000 --> 00:00:09.000\nLet us begin.\n") < 0)
            qFatal("the captions could not be edited");
        // Closing flushes the buffered cue to disk before the inspector opens.
        captions.close();
        QFile::remove(weeklySyncFile(stage, QStringLiteral("chat.txt")));
        openEverySupportingFile(stage);
    },
}};

const ScreenRegistration reviewMediaMissing{{
    .name = QStringLiteral("review-inspector-media-missing"),
    .stage = [](ScreenshotStage &stage) {
        stage.openRecording(QStringLiteral("Weekly Sync"));
        const QString media = weeklySyncFile(stage, QStringLiteral("Weekly Sync.m4a"));
        // The new place is outside the meeting's folder. The rename fails if a file of that name
        // already exists, so the stage needs a home where it has not run before.
        if (!QFile::rename(media, stage.home() + QStringLiteral("/Weekly Sync moved.m4a")))
            qFatal("the media could not be moved");
        openInspector(stage, TranscriptInspector::review);
    },
}};

} // namespace
