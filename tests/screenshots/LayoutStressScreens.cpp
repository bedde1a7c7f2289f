// Screens that press the layout: outside names that look like markup, a recording folder with many text files
// to take in, long names, and the window on a small display.

#include "FixtureArchive.h"
#include "MediaFixtures.h"
#include "ScreenRegistry.h"
#include "services/TranscriptStore.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/transcript/TranscriptBlockTextView.h"
#include "views/transcript/TranscriptWorkspaceHeader.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/RecordingWorkspaceViewModel.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

// A meeting whose folder and caption file are named like markup, opened with the confirmation that names the
// file asked for.
const ScreenRegistration markupNames{{
    .name = QStringLiteral("outside-names-with-markup"),
    .stage = [](ScreenshotStage &stage) {
        const QString folder = FixtureArchive::meetingFolder(stage.home(), QStringLiteral("Planning <b>draft &amp; notes"));
        QDir().mkpath(folder);
        QFile::copy(FixtureArchive::meetingFolder(stage.home(), QStringLiteral("Customer Call"))
                        + QStringLiteral("/Customer Call.m4a"),
                    folder + QStringLiteral("/<i>call &amp; more.m4a"));
        writeTextFile(folder + QStringLiteral("/<b>notes &amp; minutes.vtt"),
                      "WEBVTT\n\n00:00:00.000 --> 00:00:05.000\nGood morning, everyone.\n");
        stage.relistMeetings();
        stage.openRecording(QStringLiteral("Planning <b>draft &amp; notes"));
        stage.waitUntil([&] { return !stage.viewModel().existingTranscriptIntake().candidates().isEmpty(); },
                        QStringLiteral("the existing transcript file"));
        stage.settle();
        for (QPushButton *button : stage.window().detailArea()->findChildren<QPushButton *>())
            if (button->isVisible() && button->text() == QStringLiteral("Use as Transcript"))
                return button->click();
    },
}};

const ScreenRegistration manyTextFiles{{
    .name = QStringLiteral("existing-transcript-many-files"),
    .stage = [](ScreenshotStage &stage) {
        const QString folder = FixtureArchive::meetingFolder(stage.home(), QStringLiteral("Customer Call"));
        for (int index = 1; index <= 14; ++index)
            writeTextFile(folder + QStringLiteral("/notes %1.txt").arg(index, 2, 10, QLatin1Char('0')),
                          "Customer call notes\nThey asked about the export format.\n");
        stage.relistMeetings();
        stage.openRecording(QStringLiteral("Customer Call"));
        stage.waitUntil([&] { return stage.viewModel().existingTranscriptIntake().candidates().size() == 14; },
                        QStringLiteral("the fourteen text files"));
        stage.settle();
    },
}};

// A meeting of a long name whose transcript names a speaker at length, open with the Speakers inspector: the
// sidebar's heading, the turn's header and the inspector's rows shorten what does not fit, with an ellipsis.
const ScreenRegistration longNames{{
    .name = QStringLiteral("long-names"),
    .stage = [](ScreenshotStage &stage) {
        const QString name =
            QStringLiteral("Quarterly planning review with the Northwind partners and the whole design team");
        const QString folder = FixtureArchive::meetingFolder(stage.home(), name);
        QDir().mkpath(folder);
        QFile::copy(FixtureArchive::meetingFolder(stage.home(), QStringLiteral("Customer Call"))
                        + QStringLiteral("/Customer Call.m4a"),
                    folder + QStringLiteral("/call.m4a"));
        stage.relistMeetings();
        const MeetingRecording recording = stage.recording(name);
        const TranscriptDocument transcript = TranscriptDocument::fresh(
            recording,
            QStringLiteral("[00:00] Maximilian Alexander Fitzgerald-Worthington of Northwind Traders\n"
                           "Good morning, everyone. Let us go through the plan for the quarter.\n\n"
                           "[00:09] Bob Chen\nThe numbers are in the shared folder."),
            FixtureArchive::clock());
        if (!stage.viewModel().store().transcripts().persistAssociatedTranscript(transcript, recording))
            qFatal("the long-named transcript could not be saved");
        stage.openRecording(name);
        stage.window().detailArea()->transcriptWorkspace()->header()->toggle(TranscriptInspector::speakers)->click();
    },
}};

// A turn taller than its cap, its own text scrolled to its last lines: the turn's scroll bar stands beside the
// wrapped lines, over none of their letters.
const ScreenRegistration tallTurn{{
    .name = QStringLiteral("tall-turn"),
    .stage = [](ScreenshotStage &stage) {
        const MeetingRecording recording = stage.recording(QStringLiteral("Customer Call"));
        QString said;
        for (int sentence = 0; sentence < 40; ++sentence)
            said += QStringLiteral("We went through the installer, the release notes and the schedule for week %1. ")
                        .arg(sentence + 1);
        const TranscriptDocument transcript = TranscriptDocument::fresh(
            recording, QStringLiteral("[00:00] Alice Moreau\n") + said.trimmed(), FixtureArchive::clock());
        if (!stage.viewModel().store().transcripts().persistAssociatedTranscript(transcript, recording))
            qFatal("the tall turn could not be saved");
        stage.openRecording(QStringLiteral("Customer Call"));
        stage.settle();
        for (TranscriptBlockTextView *text : stage.window().findChildren<TranscriptBlockTextView *>())
            text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
    },
}};

// The window as it first opens on an 800x600 display, with a transcript open and the status line below.
const ScreenRegistration smallDisplay{{
    .name = QStringLiteral("small-display"),
    .stage = [](ScreenshotStage &stage) { stage.openRecording(QStringLiteral("Weekly Sync")); },
    .display = QSize(800, 600),
}};

} // namespace
