// The open recording's summary before it has a transcript: its facts, the running transcription's line, the
// search for existing transcript files, and the confirmation before one of them becomes the transcript.

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "RecordingBuilders.h"
#include "TranscriptionWorkspaceTest.h"
#include "views/inbox/ExistingTranscriptIntakeView.h"
#include "views/inbox/RecordingReadyView.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/RecordingsController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptionController.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

const QByteArray timedCaptions("WEBVTT\n\n00:00:01.000 --> 00:00:03.000\n<v Ana>Hello everyone\n");

// Each accessor is called once to fill the view's struct. The fixture's constructor runs this for
// the calls alone and drops the result, while controllers() hands the result to the view, so a
// controller added here reaches both uses.
RecordingReadyView::Controllers readyControllers(WorkspaceControllersOnDemand &workspace)
{
    return RecordingReadyView::Controllers{
        .archiveSearch = workspace.archiveSearch(),
        .existingTranscriptIntake = workspace.existingTranscriptIntake(),
        .recordings = workspace.recordings(),
        .shownTranscript = workspace.shownTranscript(),
        .statusAlerts = workspace.statusAlerts(),
        .transcription = workspace.transcription(),
    };
}

// The view's controllers with the import that brings the test's meetings in and opens them.
class RecordingReadyViewTest : public TranscriptionWorkspaceTest {
protected:
    // The callback is handed to the base fixture before this class's own members exist, so it
    // works only with its argument and a free function, not with view or controllers().
    RecordingReadyViewTest()
        : TranscriptionWorkspaceTest(ViewControllers([](WorkspaceControllersOnDemand &workspace) {
            readyControllers(workspace);
            workspace.recordingImport();
        }))
    {
    }

    // Runs the events already queued and waits for nothing. Background work has to be awaited
    // first, which is why tests call waitUntil() before this.
    static void refreshed() { QCoreApplication::processEvents(); }

    // A meeting with a timed caption file and an untimed transcript beside its audio, opened.
    MeetingRecording openWeekly()
    {
        // With the meeting's own audio these two files make three, of which two are text: the
        // numbers the summary test expects.
        const MeetingRecording weekly = parsed(folders.meeting(
            QStringLiteral("Inbox/Weekly"), at(9),
            {{QStringLiteral("captions.vtt"), timedCaptions}, {QStringLiteral("notes.txt"), "Ana: the plan stands\n"}}));
        importAndWait(folders.path(QStringLiteral("Inbox")));
        // The import also opens the meeting, so it has to be the current recording. ASSERT macros
        // return without a value and cannot be used in a function that returns one.
        EXPECT_EQ(workspace->recordings().recording(), weekly);
        return weekly;
    }

    RecordingReadyView::Controllers controllers() const { return readyControllers(*workspace); }

    // Without show(), isVisible() would be false for every child and shownLines() would come back
    // empty. Build the view before calling any helper that searches it.
    void showView()
    {
        view = std::make_unique<RecordingReadyView>(controllers());
        view->resize(900, 700);
        view->show();
        refreshed();
    }

    // The texts of the visible facts and lines, top to bottom.
    QStringList shownLines() const
    {
        // Labels inside the intake are left out: its file rows use the same class and would mix
        // with the facts that tests read by position. Hidden facts are skipped too, so an index
        // counts visible lines only.
        QStringList lines;
        const auto *intake = view->findChild<ExistingTranscriptIntakeView *>();
        for (SymbolLabel *label : view->findChildren<SymbolLabel *>()) {
            if (label->isVisible() && !intake->isAncestorOf(label))
                lines.append(label->text());
        }
        return lines;
    }

    // The accessible name tells one row's button from another: for notes 14.txt it is “Use notes
    // 14.txt as transcript”. Without a match a failure is recorded and null comes back.
    QPushButton *useButton(const QString &fileName) const
    {
        const QString name = QStringLiteral("Use ") + fileName + QStringLiteral(" as transcript");
        for (QPushButton *button : view->findChildren<QPushButton *>()) {
            if (button->accessibleName() == name)
                return button;
        }
        ADD_FAILURE() << "no button " << name.toStdString();
        return nullptr;
    }

    QMessageBox *confirmation() const { return view->findChild<QMessageBox *>(QStringLiteral("promotion-confirmation")); }

    // ASSERT_TRUE and FAIL leave this helper only, not the test that called it, which runs on with
    // the failure recorded.
    void answer(const QString &buttonText) const
    {
        QMessageBox *box = confirmation();
        ASSERT_TRUE(box);
        for (QAbstractButton *button : box->buttons()) {
            // An ampersand in a button's text marks its shortcut letter, so “&Cancel” has to match
            // “Cancel”. The button itself keeps its text.
            if (button->text().remove(QLatin1Char('&')) == buttonText) {
                button->click();
                refreshed();
                return;
            }
        }
        FAIL() << "no button " << buttonText.toStdString();
    }

    std::unique_ptr<RecordingReadyView> view;
};

} // namespace

TEST_F(RecordingReadyViewTest, TheSummaryCountsTheFilesAndOffersTheExistingTranscripts)
{
    const MeetingRecording weekly = openWeekly();
    showView();
    const QStringList lines = shownLines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.at(0), QStringLiteral("Weekly"));
    EXPECT_EQ(lines.at(1), weekly.folderPath);
    EXPECT_EQ(lines.at(2), QStringLiteral("3 recording files indexed"));
    // Only the start is compared, because the length after the dot depends on the audio the
    // meeting was made with.
    EXPECT_TRUE(lines.at(4).startsWith(QStringLiteral("1 audio source ready · "))) << lines.at(4).toStdString();
    EXPECT_EQ(lines.at(5), QStringLiteral("2 text files found"));
    EXPECT_FALSE(lines.contains(QStringLiteral("Saved Quorvane transcript in the archive")));

    ASSERT_TRUE(waitUntil([&] { return !workspace->existingTranscriptIntake().isDiscovering(); }));
    refreshed();
    auto *intake = view->findChild<ExistingTranscriptIntakeView *>();
    ASSERT_TRUE(intake->isVisible());
    QStringList names;
    QStringList states;
    for (SymbolLabel *name : intake->findChildren<SymbolLabel *>(QStringLiteral("intake-file-name")))
        names.append(name->text());
    for (SymbolLabel *state : intake->findChildren<SymbolLabel *>(QStringLiteral("intake-file-state")))
        states.append(state->text());
    EXPECT_EQ(names, (QStringList{QStringLiteral("captions.vtt"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(states, (QStringList{QStringLiteral("Media timestamps recognized"),
                                   QStringLiteral("No media timestamps; seeking will be unavailable")}));

    // Saved behind the screen's back: the next lookup of the saved files says so, without the file's meaningless
    // name.
    saveTranscript(weekly);
    workspace->recordings().refreshSavedTranscriptFiles();
    // The lookup answers later, so each poll first runs the queued events and then reads the lines
    // afresh.
    EXPECT_TRUE(waitUntil([&] {
        refreshed();
        return shownLines().contains(QStringLiteral("Saved Quorvane transcript in the archive"));
    })) << shownLines().join(QLatin1Char('|')).toStdString();
}

TEST_F(RecordingReadyViewTest, ManyExistingTranscriptsKeepTheirRowsWholeAndScroll)
{
    QMap<QString, QByteArray> files;
    // The number is padded to two digits, from notes 01.txt to notes 14.txt, so that sorting by
    // name also sorts by number; unpadded, notes 10.txt would come before notes 2.txt.
    for (int index = 1; index <= 14; ++index)
        files.insert(QStringLiteral("notes %1.txt").arg(index, 2, 10, QLatin1Char('0')), "Ana: the plan stands\n");
    folders.meeting(QStringLiteral("Inbox/Weekly"), at(9), files);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    // All fourteen must be found before the view is built, or it could be measured with part of
    // the rows.
    ASSERT_TRUE(waitUntil([&] { return workspace->existingTranscriptIntake().candidates().size() == 14; }));
    view = std::make_unique<RecordingReadyView>(controllers());
    view->resize(800, 600);
    view->show();
    refreshed();

    auto *intake = view->findChild<ExistingTranscriptIntakeView *>();
    const QList<SymbolLabel *> names = intake->findChildren<SymbolLabel *>(QStringLiteral("intake-file-name"));
    ASSERT_EQ(names.size(), 14);
    // heightForWidth() gives the height a row needs at its present width, wrapped text included; a
    // lower row has been pressed together.
    for (const SymbolLabel *name : names) {
        const QWidget *row = name->parentWidget();
        EXPECT_GE(row->height(), row->heightForWidth(row->width())) << name->text().toStdString() << " is squeezed";
    }
    QPushButton *last = useButton(QStringLiteral("notes 14.txt"));
    ASSERT_TRUE(last);
    EXPECT_GT(intake->scrollArea()->verticalScrollBar()->maximum(), 0);
    intake->scrollArea()->ensureWidgetVisible(last);
    EXPECT_TRUE(intake->scrollArea()->viewport()->rect().contains(
        last->mapTo(intake->scrollArea()->viewport(), last->rect().center())));
}

TEST_F(RecordingReadyViewTest, AFileBecomesTheTranscriptOnlyOnceTheUserConfirms)
{
    openWeekly();
    showView();
    ASSERT_TRUE(waitUntil([&] { return !workspace->existingTranscriptIntake().candidates().isEmpty(); }));
    refreshed();

    // The box has to exist as soon as the click returns, so the view must open it without
    // blocking; a modal exec() would hold this line until someone answered.
    QTest::mouseClick(useButton(QStringLiteral("captions.vtt")), Qt::LeftButton);
    ASSERT_TRUE(confirmation());
    EXPECT_EQ(confirmation()->text(), QStringLiteral("Use this file as the transcript?"));
    EXPECT_EQ(confirmation()->informativeText(),
              QStringLiteral("Quorvane will import a copy of captions.vtt. The original snapshot remains a Supporting "
                             "File, and Quorvane will record that it did not generate this transcript. Recognized "
                             "timestamps will support media navigation."));
    answer(QStringLiteral("Cancel"));
    // An import started in spite of Cancel would run in the background. Letting that work finish
    // first keeps the two checks below from passing merely because they came too early.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_FALSE(workspace->existingTranscriptIntake().isPromoting());
    EXPECT_EQ(workspace->shownTranscript().transcript(), std::nullopt);

    QTest::mouseClick(useButton(QStringLiteral("captions.vtt")), Qt::LeftButton);
    answer(QStringLiteral("Use as Transcript"));
    ASSERT_TRUE(waitUntil([&] { return workspace->shownTranscript().transcript().has_value(); }));
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Existing transcript imported with timestamps"));
}

TEST_F(RecordingReadyViewTest, WhileTheSearchRunsOnlyTheCheckingLineShows)
{
    const MeetingRecording weekly = openWeekly();
    // The first search must have found the files. Then the intake's absence below is due to the
    // search in progress and not to a lack of candidates.
    ASSERT_TRUE(waitUntil([&] { return !workspace->existingTranscriptIntake().candidates().isEmpty(); }));
    showView();
    {
        // Holds the background workers until the block ends, so the new search stays unfinished
        // while the view is examined. The wait after the block counts on the release.
        const HeldWorkers held;
        workspace->existingTranscriptIntake().discoverCandidates(weekly);
        refreshed();
        EXPECT_TRUE(std::ranges::any_of(view->findChildren<QLabel *>(), [](QLabel *label) {
            return label->isVisible() && label->text() == QStringLiteral("Checking existing transcript files…");
        }));
        EXPECT_FALSE(view->findChild<ExistingTranscriptIntakeView *>()->isVisible());
    }
    ASSERT_TRUE(waitUntil([&] { return !workspace->existingTranscriptIntake().isDiscovering(); }));
    refreshed();
    EXPECT_TRUE(view->findChild<ExistingTranscriptIntakeView *>()->isVisible());
}

TEST_F(RecordingReadyViewTest, ARunningTranscriptionShowsItsProgressAndAFailureItsDetail)
{
    const MeetingRecording weekly = openWeekly();
    showView();
    auto *progress = view->findChild<QLabel *>(QStringLiteral("transcription-progress"));
    EXPECT_FALSE(progress->isVisible());
    {
        // The 60000 milliseconds keep the run going while its line is read. They also exceed the
        // 30000 allowed for stopping below, so that wait can only succeed through the cancel, not
        // through a run that ended by itself.
        const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "60000");
        workspace->transcription().transcribe();
        ASSERT_TRUE(waitUntil([&] { return workspace->transcription().isTranscribing(); }));
        refreshed();
        EXPECT_TRUE(progress->isVisible());
        // The run's step and its elapsed time; the step moves on by itself.
        EXPECT_TRUE(progress->text().endsWith(QStringLiteral(" elapsed"))) << progress->text().toStdString();
        EXPECT_TRUE(shownLines().contains(QStringLiteral("Transcribing")));
        workspace->transcription().cancelTranscription();
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, 30000));
        refreshed();
        EXPECT_FALSE(progress->isVisible());
    }

    workspace->recordings().saveStatus(RecordingStatus::needsAttention, weekly,
                                       QStringLiteral("The previous transcription was interrupted."));
    refreshed();
    EXPECT_TRUE(shownLines().contains(QStringLiteral("Needs attention: The previous transcription was interrupted.")));
}

// Opened during a batch, the recording the batch works on shows the run; another recording does not.
TEST_F(RecordingReadyViewTest, ABatchShowsItsRunOnThePageOfTheRecordingItWorksOn)
{
    folders.meeting(QStringLiteral("Inbox/Monday"), at(9));
    folders.meeting(QStringLiteral("Inbox/Tuesday"), at(10));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();
    auto *progress = view->findChild<QLabel *>(QStringLiteral("transcription-progress"));
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "60000");
    workspace->transcription().transcribeAllRecordings();
    std::optional<MeetingRecording> working;
    std::optional<MeetingRecording> waiting;
    // Which recording the batch takes first is not assumed. Before it starts, neither is in
    // progress and only waiting is set. Once one is, that same pass sets working to it and waiting
    // to the other, overwriting what an earlier poll left.
    ASSERT_TRUE(waitUntil([&] {
        for (const MeetingRecording &recording : workspace->recordings().recordingChoices()) {
            if (workspace->recordings().recordingStatuses().value(recording.recordingID())
                == RecordingStatus::inProgress)
                working = recording;
            else
                waiting = recording;
        }
        return working && waiting;
    }));

    workspace->recordingOpening().selectRecording(*working);
    refreshed();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(progress->text().endsWith(QStringLiteral(" elapsed"))) << progress->text().toStdString();
    EXPECT_TRUE(shownLines().contains(QStringLiteral("Transcribing")));

    // The batch is still running here; the line goes away only because the opened recording is not
    // the one being worked on.
    workspace->recordingOpening().selectRecording(*waiting);
    refreshed();
    EXPECT_FALSE(progress->isVisible());

    // Cancelling has to end the whole batch, not just the current recording: moving on to the
    // other one, with its own 60000 milliseconds, would outlast the 30000 of the wait.
    workspace->transcription().cancelTranscription();
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isBatchTranscribing(); }, 30000));
}

// One wording for the counts of the facts, whatever the count.
TEST_F(RecordingReadyViewTest, OneFileIsCountedInTheSingular)
{
    folders.meeting(QStringLiteral("Inbox/Solo"), at(9));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();
    EXPECT_TRUE(shownLines().contains(QStringLiteral("1 recording file indexed")))
        << shownLines().join(QLatin1Char('|')).toStdString();
}

TEST_F(RecordingReadyViewTest, MediaDeletedSinceTheFolderWasReadIsToldMissingNotReady)
{
    const MeetingRecording solo = parsed(folders.meeting(QStringLiteral("Inbox/Solo"), at(9)));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    // The path is taken from the parsed recording and the file removed after the import, so the
    // workspace still lists audio that is no longer on disk.
    const QString audio = solo.transcriptionCandidates().first().path;
    ASSERT_TRUE(QFile::remove(audio)) << audio.toStdString();
    showView();
    EXPECT_TRUE(waitUntil([&] { return shownLines().contains(QStringLiteral("Media missing")); }))
        << shownLines().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shownLines().join(QLatin1Char('|')).contains(QStringLiteral("source ready")));
}

// audioSummary() is static and works from the recording and the missing paths it is given, so
// made-up paths do and no view is built.
TEST(RecordingReadyViewTexts, TheAudioLineSaysHowManySourcesAndTheFirstOnesLengthOrWhatIsMissing)
{
    const auto track = [](const QString &name, std::optional<double> seconds) {
        RecordingAsset asset = assetAt(QStringLiteral("/m/W/Audio Record/") + name, RecordingAssetKind::participantAudio);
        asset.durationSeconds = seconds;
        return asset;
    };
    RecordingAsset video = assetAt(QStringLiteral("/m/W/call.mp4"), RecordingAssetKind::video);
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the expected “1h 2m” leaves the seconds
    // out.
    video.durationSeconds = 3725;
    const QString ana = QStringLiteral("/m/W/Audio Record/Ana_1.m4a");
    // The length comes from the first source: 1800 seconds give “30m 0s each” though the others
    // last 60 and 7, and when the first is unknown the 60 of the second is not used instead.
    // Missing paths count only against the sources: one of two gone gives “1 reachable · 1
    // missing”, and with the only source gone the line is just “Media missing”.
    const struct {
        QList<RecordingAsset> assets;
        QSet<QString> missing;
        const char *expected;
    } cases[] = {
        {{assetAt(QStringLiteral("/m/W/chat.txt"), RecordingAssetKind::chatText)}, {}, "No transcribable media found"},
        {{track(QStringLiteral("Ana_1.m4a"), std::nullopt)}, {}, "1 audio source ready"},
        {{video}, {}, "1 video source ready · 1h 2m"},
        {{track(QStringLiteral("Ana_1.m4a"), 1800), track(QStringLiteral("Ben_2.m4a"), 60), track(QStringLiteral("Cy_3.m4a"), 7)},
         {},
         "3 audio sources ready · 30m 0s each"},
        {{track(QStringLiteral("Ana_1.m4a"), std::nullopt), track(QStringLiteral("Ben_2.m4a"), 60)}, {}, "2 audio sources ready"},
        // Media gone since the folder was read is not called ready.
        {{track(QStringLiteral("Ana_1.m4a"), 1800)}, {ana}, "Media missing"},
        {{track(QStringLiteral("Ana_1.m4a"), 1800), track(QStringLiteral("Ben_2.m4a"), 60)}, {ana}, "1 reachable · 1 missing"},
        // A missing file the transcription would not read changes nothing.
        {{track(QStringLiteral("Ben_2.m4a"), std::nullopt)}, {ana}, "1 audio source ready"},
    };
    for (const auto &testCase : cases) {
        EXPECT_EQ(RecordingReadyView::audioSummary(recordingIn(QStringLiteral("/m/W"), testCase.assets), testCase.missing),
                  QString::fromUtf8(testCase.expected));
    }
}

// A button needs entries and no parse error to be enabled. The intake stands alone here, fed
// through setArtifacts(), so no search or workspace is involved.
TEST(ExistingTranscriptIntakeView, FilesThatCannotBecomeTheTranscriptStayListedWithTheirButtonDisabled)
{
    // Every file gets the same kind, even the .txt, so the differences in state and button come
    // from the entries and the error alone.
    const auto artifact = [](const QString &name, QList<SourceArtifactEntry> entries, std::optional<QString> error) {
        SourceArtifact file;
        file.id = name;
        file.kind = SourceArtifactKind::captions;
        file.originalFileName = name;
        file.relativePath = QStringLiteral("Captions/") + name;
        file.entries = std::move(entries);
        file.parseError = std::move(error);
        return file;
    };
    // The two entries differ in the second field only; its value is what counts as a media
    // timestamp.
    const SourceArtifactEntry timed{QStringLiteral("1"), QStringLiteral("00:01"), std::nullopt, QStringLiteral("Hi")};
    const SourceArtifactEntry untimed{QStringLiteral("1"), std::nullopt, std::nullopt, QStringLiteral("Hi")};
    // broken.srt has a timed entry and an error: the error wins, both as the state text and in
    // disabling the button. empty.vtt shares its state text with untimed.txt, but having no
    // entries it cannot be used.
    const QList<SourceArtifact> files{
        artifact(QStringLiteral("timed.vtt"), {timed}, std::nullopt),
        artifact(QStringLiteral("untimed.txt"), {untimed}, std::nullopt),
        artifact(QStringLiteral("broken.srt"), {timed}, QStringLiteral("The file is not valid UTF-8.")),
        artifact(QStringLiteral("empty.vtt"), {}, std::nullopt),
    };
    ExistingTranscriptIntakeView intake;
    intake.setArtifacts(files);
    intake.show();

    QStringList states;
    for (SymbolLabel *state : intake.findChildren<SymbolLabel *>(QStringLiteral("intake-file-state")))
        states.append(state->text());
    EXPECT_EQ(states, (QStringList{QStringLiteral("Media timestamps recognized"),
                                   QStringLiteral("No media timestamps; seeking will be unavailable"),
                                   QStringLiteral("The file is not valid UTF-8."),
                                   QStringLiteral("No media timestamps; seeking will be unavailable")}));
    const QList<QPushButton *> buttons = intake.findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 4);
    // Asks the buttons fetched above each time, so setPromoting() has to change them in place and
    // not build new rows.
    const auto enabled = [&] {
        QList<bool> states;
        for (QPushButton *button : buttons)
            states.append(button->isEnabled());
        return states;
    };
    EXPECT_EQ(enabled(), (QList<bool>{true, true, false, false}));
    EXPECT_EQ(buttons.at(1)->accessibleName(), QStringLiteral("Use untimed.txt as transcript"));

    intake.setPromoting(true);
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false}));
    // Ending the promotion must bring back each button's own state; enabling all four would open
    // broken.srt and empty.vtt.
    intake.setPromoting(false);
    EXPECT_EQ(enabled(), (QList<bool>{true, true, false, false}));

    QList<QString> requested;
    QObject::connect(&intake, &ExistingTranscriptIntakeView::promotionRequested,
                     [&](const SourceArtifact &file) { requested.append(file.originalFileName); });
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    EXPECT_EQ(requested, QList<QString>{QStringLiteral("untimed.txt")});
    // empty.vtt has no entries, hence no timestamp, and so gets the ending that warns about
    // seeking.
    EXPECT_TRUE(RecordingReadyView::promotionConfirmation(files.at(3)).endsWith(
        QStringLiteral(". This file has no recognized media timestamps, so timestamp seeking will be unavailable.")));
}
