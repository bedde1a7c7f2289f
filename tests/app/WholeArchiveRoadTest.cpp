/*
 * Drives the application's own window through one user's day with an archive of three meetings,
 * then quits, starts it again and checks that the second run shows what the first one left. The
 * steps run in one fixed order, each from the screen and the data its predecessor left, so none
 * can be moved or run alone. Controls are found by the name on screen, and results are read partly
 * from the widgets and partly from the view model. The application object and the snapshot taken
 * before quitting are the state the steps share.
 */
#include "EndToEndApplication.h"
#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "QStringPrinting.h"
#include "WindowDriving.h"
#include "platform/FileContents.h"
#include "views/frame/MainWindow.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptionController.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WholeArchiveRoadTest : public ::testing::Test {
protected:
    // Leaves the recordings list on screen with one row for each of the three folders. The later
    // steps find their meetings by these row titles, so a renamed folder has to be renamed in them
    // and in meetingNames too.
    void importMeetings()
    {
        const QDateTime monday(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        // A failed read becomes an empty array, so the one assertion below covers both a missing
        // and an empty speech file.
        const QByteArray speech = readFileContents(folders().speech()).value_or(QByteArray());
        ASSERT_FALSE(speech.isEmpty());
        // Two recordings, one for Alice and one for Bob: the rename, reassign and link steps look
        // for exactly these two speakers in this meeting.
        folders().meeting(QStringLiteral("Meetings/Design Review"), monday,
                          {{QStringLiteral("audio record/Alice_1.m4a"), speech}, {QStringLiteral("audio record/Bob_2.m4a"), speech}});
        // Both cues say "budget", which the word search relies on, and the first says "quarterly
        // budget", which is looked for again after the restart.
        folders().meeting(QStringLiteral("Meetings/Customer Call"), monday.addDays(1),
                          {{QStringLiteral("Customer Call.vtt"),
                            "WEBVTT\n\n00:00:00.000 --> 00:00:02.000\n<v Dana>We reviewed the quarterly budget.\n\n"
                            "00:00:02.000 --> 00:00:04.000\n<v Eli>The budget looks fine to me.\n"}});
        // No single-meeting step opens Planning, so it is what remains for the batch to
        // transcribe.
        folders().meeting(QStringLiteral("Meetings/Planning"), monday.addDays(2));
        // The answer is queued before the shortcut is pressed, so it is already there when the
        // application asks for a folder.
        e2e.platform->folderAnswers.append(folders().path(QStringLiteral("Meetings")));
        QTest::keyClick(&e2e.window(), Qt::Key_O, Qt::ControlModifier);
        QListView *list = e2e.recordingList();
        ASSERT_TRUE(list);
        // Waiting for all three rows, not just the first, keeps the next step from opening a list
        // that is still filling.
        ASSERT_TRUE(waitUntil([&] { return rowShowing(*list, QStringLiteral("Planning")) >= 0
                                           && rowShowing(*list, QStringLiteral("Customer Call")) >= 0
                                           && rowShowing(*list, QStringLiteral("Design Review")) >= 0; }));
    }

    // Leaves Design Review open, which is why the next step begins by going back to the
    // recordings.
    void transcribeByHand()
    {
        ASSERT_NO_FATAL_FAILURE(e2e.openFromInbox(QStringLiteral("Design Review")));
        ASSERT_TRUE(clickButton(QStringLiteral("Transcribe")));
        ASSERT_TRUE(e2e.waitForTranscriptOf(QStringLiteral("Design Review")));
    }

    // Turns the meeting's own caption file into its transcript instead of transcribing audio. The
    // choice takes effect only after the confirmation is accepted.
    void promoteCaptions()
    {
        ASSERT_NO_FATAL_FAILURE(e2e.backToRecordings());
        ASSERT_NO_FATAL_FAILURE(e2e.openFromInbox(QStringLiteral("Customer Call")));
        ASSERT_TRUE(clickButton(QStringLiteral("Use Customer Call.vtt as transcript")));
        auto *confirmation = waitForShown<QMessageBox>(QStringLiteral("promotion-confirmation"));
        ASSERT_TRUE(confirmation);
        // The search is confined to the confirmation, so a button of the same name in the main
        // window could not take the click.
        ASSERT_TRUE(clickButton(QStringLiteral("Use as Transcript"), confirmation));
        ASSERT_TRUE(e2e.waitForTranscriptOf(QStringLiteral("Customer Call")));
    }

    void batchTheRest()
    {
        ASSERT_NO_FATAL_FAILURE(e2e.backToRecordings());
        ASSERT_TRUE(clickButton(QStringLiteral("Transcribe Remaining")));
        RecordingWorkspaceViewModel &viewModel = e2e.app().viewModel();
        // The start is awaited before the end. Before the batch has begun the flag is false as
        // well, so the next wait alone could succeed at once.
        ASSERT_TRUE(waitUntil([&] { return viewModel.transcription().isBatchTranscribing(); }));
        ASSERT_TRUE(waitUntil([&] { return !viewModel.transcription().isBatchTranscribing(); }, 60000));
        // All three are checked, so this also shows that the batch kept the transcripts made by
        // hand and from captions.
        for (const QString &name : meetingNames)
            EXPECT_TRUE(waitUntil([&] { return statusShownFor(name) == QStringLiteral("Transcript saved"); }))
                << name.toStdString() << " shows " << statusShownFor(name).toStdString();
    }

    // The status on the inbox card of the folder: the last line a screen reader is told about it.
    QString statusShownFor(const QString &folderName) const
    {
        QListView *list = e2e.recordingList();
        // The row is looked up afresh on each call, so polling stays right when the list is
        // reordered or refilled. No list or no row gives an empty string, which matches no status
        // and lets the wait go on.
        const int row = list ? rowShowing(*list, folderName) : -1;
        if (row < 0)
            return QString();
        return list->model()->index(row, 0).data(Qt::AccessibleTextRole).toString().split(QLatin1Char('\n')).last();
    }

    // Gives Alice a label for this meeting only and checks that it reaches the transcript's text.
    // The panel is left open for the steps that follow.
    void renameSpeaker()
    {
        ASSERT_NO_FATAL_FAILURE(e2e.openFromInbox(QStringLiteral("Design Review")));
        ASSERT_TRUE(e2e.waitForTranscriptOf(QStringLiteral("Design Review")));
        // Speakers is pressed only when the field does not show within half a second, so a panel
        // that is already open is left alone.
        if (!waitForShown<QLineEdit>(QStringLiteral("Meeting-only label for Alice"), 500)) {
            ASSERT_TRUE(clickButton(QStringLiteral("Speakers")));
        }
        auto *label = waitForShown<QLineEdit>(QStringLiteral("Meeting-only label for Alice"));
        ASSERT_TRUE(label);
        typeInto(label, QStringLiteral("Alice Chen"));
        // A block starts with its time and speaker on one line, so the start of the body is enough
        // to see the new label on the first block.
        EXPECT_TRUE(waitUntil([&] { return body().startsWith(QStringLiteral("[00:00] Alice Chen\n")); })) << body().toStdString();
    }

    // Needs the renamed transcript open. The body before the change is kept whole, so the undo has
    // to restore all of it and not only the first speaker.
    void reassignATurnAndUndo()
    {
        const QString before = body();
        QList<QAbstractButton *> toggles = shownWidgets<QAbstractButton>(QStringLiteral("Select transcript block"));
        // One toggle per block, all answering to the same name. The exact count guards the use of
        // the first one and fails early if the transcript is divided differently.
        ASSERT_EQ(toggles.size(), 4);
        click(toggles.first());
        auto *speaker = waitForShown<QLineEdit>(QStringLiteral("Speaker for selected blocks"));
        ASSERT_TRUE(speaker);
        // Return is left out here because the Reassign button is what submits the name.
        typeInto(speaker, QStringLiteral("Bob"), false);
        ASSERT_TRUE(clickButton(QStringLiteral("Reassign")));
        ASSERT_TRUE(waitUntil([&] { return body().startsWith(QStringLiteral("[00:00] Bob\n")); })) << body().toStdString();
        ASSERT_TRUE(clickButton(QStringLiteral("Undo")));
        EXPECT_TRUE(waitUntil([&] { return body() == before; })) << body().toStdString();
    }

    void linkSpeakerToNewPerson()
    {
        auto *menu = waitForShown<QAbstractButton>(QStringLiteral("Use a reusable Person for Bob"));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(chooseFromMenu(menu, QStringLiteral("New Person…")));
        auto *name = waitForShown<QLineEdit>(QStringLiteral("Person name"));
        ASSERT_TRUE(name);
        typeInto(name, QStringLiteral("Bob Marsh"), false);
        ASSERT_TRUE(clickButton(QStringLiteral("Create and Assign")));
        EXPECT_TRUE(waitForShown(QStringLiteral("Assigned Person: Bob Marsh")));
        // The only person any step creates is this one. The size is asserted before the first
        // entry is read, since an empty list has none.
        ASSERT_EQ(e2e.app().viewModel().peopleCatalog().people().size(), 1);
        EXPECT_EQ(e2e.app().viewModel().peopleCatalog().people().first().name, QStringLiteral("Bob Marsh"));
    }

    void bookmarkAndEdit()
    {
        ASSERT_TRUE(clickButton(QStringLiteral("Review")));
        ASSERT_TRUE(clickButton(QStringLiteral("Add review bookmark at current playback position")));
        auto *label = waitForShown<QLineEdit>(QStringLiteral("Optional label"));
        ASSERT_TRUE(label);
        typeInto(label, QStringLiteral("Budget follow-up"), false);
        // Asked for as a plain widget, so the step holds whether the note is a one-line or a
        // many-line editor.
        auto *note = waitForShown<QWidget>(QStringLiteral("Optional note"));
        ASSERT_TRUE(note);
        typeInto(note, QStringLiteral("Ask Bob"), false);
        // Read without a wait: both texts have to be in the model by the time typeInto returns.
        const QList<ReviewBookmark> bookmarks = e2e.app().viewModel().review().reviewBookmarks();
        ASSERT_EQ(bookmarks.size(), 1);
        EXPECT_EQ(bookmarks.first().label, QStringLiteral("Budget follow-up"));
        EXPECT_EQ(bookmarks.first().note, QStringLiteral("Ask Bob"));
    }

    void searchByWordAndPerson()
    {
        ASSERT_TRUE(clickButton(QStringLiteral("Transcripts")));
        auto *field = waitForShown<QLineEdit>(QStringLiteral("Search saved transcripts"));
        ASSERT_TRUE(field);
        typeInto(field, QStringLiteral("budget"), false);
        auto *results = waitForShown<QListView>(QStringLiteral("Archive search results"));
        ASSERT_TRUE(results);
        // One result per matching passage, each in the captions that mention the word.
        EXPECT_TRUE(waitUntil([&] {
            const QStringList titles = shownTitles(*results);
            // The list must not be empty, since zero matches out of zero results would pass. Two
            // results both titled Customer Call pass; one of them from another meeting fails.
            return !titles.isEmpty() && titles.count(QStringLiteral("Customer Call")) == titles.size();
        })) << shownTitles(*results).join(", ").toStdString();

        // Typing nothing clears the field, so the person filter alone decides the next results.
        typeInto(field, QString(), false);
        ASSERT_TRUE(clickButton(QStringLiteral("Person filter: All People")));
        // A list also answers to the text of its rows, so this finds the filter's list by the
        // person in it.
        auto *people = waitForShown<QListView>(QStringLiteral("Bob Marsh"));
        ASSERT_TRUE(people);
        ASSERT_TRUE(clickRow(people, QStringLiteral("Bob Marsh")));
        EXPECT_TRUE(waitForShown(QStringLiteral("Person filter: Bob Marsh")));
        EXPECT_TRUE(waitUntil([&] {
            const QStringList titles = shownTitles(*results);
            return !titles.isEmpty() && titles.count(QStringLiteral("Design Review")) == titles.size();
        })) << shownTitles(*results).join(", ").toStdString();
    }

    // Starts from the results the person filter left, where Design Review has a row to click.
    void exportHtmlAndMarkdown()
    {
        auto *results = waitForShown<QListView>(QStringLiteral("Archive search results"));
        ASSERT_TRUE(results);
        ASSERT_TRUE(clickRow(results, QStringLiteral("Design Review")));
        ASSERT_TRUE(e2e.waitForTranscriptOf(QStringLiteral("Design Review")));
        for (const auto &[item, fileName] : {std::pair{QStringLiteral("Export HTML…"), QStringLiteral("Design Review.html")},
                                             std::pair{QStringLiteral("Export Markdown…"), QStringLiteral("Design Review.md")}}) {
            const QString target = folders().path(fileName);
            // Queued anew on each pass and before the menu is opened, so each export takes the
            // path meant for it.
            e2e.platform->saveAnswers.append(target);
            auto *share = waitForShown<QAbstractButton>(QStringLiteral("Share"));
            ASSERT_TRUE(share);
            ASSERT_TRUE(chooseFromMenu(share, item));
            ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(target); })) << target.toStdString();
            const QByteArray exported = readFileContents(target).value_or(QByteArray());
            // Each text comes from an earlier step: the meeting label, the linked person and the
            // bookmark. An export that ignored one of them fails here.
            for (const char *shown : {"Alice Chen", "Bob Marsh", "Budget follow-up"})
                EXPECT_TRUE(exported.contains(shown)) << shown << " in " << exported.constData();
            EXPECT_TRUE(exported.contains("Hello from the meeting.")) << exported.constData();
        }
        // Compares the whole list in order, so an extra save prompt would fail as well as a wrong
        // name.
        EXPECT_EQ(e2e.platform->proposedSaveNames(),
                  (QStringList{QStringLiteral("Design Review.html"), QStringLiteral("Design Review.md")}));
    }

    void checkArchiveHealth()
    {
        ASSERT_TRUE(clickButton(QStringLiteral("Back to Search")));
        ASSERT_TRUE(clickButton(QStringLiteral("Health")));
        // Each tile is found by its full spoken name, count included. The three records are the
        // one made by hand, the one from captions and the one from the batch.
        for (const QString &tile : {QStringLiteral("Transcript records, 3, Every saved record found"),
                                    QStringLiteral("Invalid, 0, Records left unchanged"),
                                    QStringLiteral("Missing media, 0, Readable transcript may still be available")})
            EXPECT_TRUE(waitForShown(tile)) << tile.toStdString();
        for (const QString &name : meetingNames)
            EXPECT_TRUE(waitForShown(name)) << "a record row for " << name.toStdString();
    }

    // A setting kept in the user's settings file: the language chosen in the toolbar.
    void chooseLanguage()
    {
        // The button answers to the language it shows, so after the choice it can no longer be
        // found as English. The pointer is kept to read its new text.
        auto *language = waitForShown<QAbstractButton>(QStringLiteral("English"));
        ASSERT_TRUE(language);
        ASSERT_TRUE(chooseFromMenu(language, QStringLiteral("Auto-detect")));
        EXPECT_TRUE(waitUntil([&] { return language->text() == QStringLiteral("Auto-detect"); }));
    }

    // The state a run leaves, as the window shows it and as the next run must find it.
    struct LeftState {
        QString designReviewBody;
        QString customerCallBody;
        // Stays empty when the meeting has no bookmark, which keeps a lost bookmark apart from one
        // with empty texts.
        std::optional<ReviewBookmark> bookmark;
        QList<Person> people;

        // Defaulted, so a member added here is compared without further change, as long as its own
        // type can be compared.
        bool operator==(const LeftState &) const = default;
    };

    // Called once before the quit and once after, from the recordings list both times. A
    // transcript that never comes leaves its body empty and shows up as a difference. Design
    // Review is opened last because it carries the bookmark, and because findEverythingAsLeft goes
    // on from there.
    LeftState leftState()
    {
        LeftState state;
        RecordingWorkspaceViewModel &viewModel = e2e.app().viewModel();
        state.people = viewModel.peopleCatalog().people().toList();
        e2e.openFromInbox(QStringLiteral("Customer Call"));
        if (e2e.waitForTranscriptOf(QStringLiteral("Customer Call")))
            state.customerCallBody = body();
        e2e.backToRecordings();
        e2e.openFromInbox(QStringLiteral("Design Review"));
        if (e2e.waitForTranscriptOf(QStringLiteral("Design Review")))
            state.designReviewBody = body();
        if (!viewModel.review().reviewBookmarks().isEmpty())
            state.bookmark = viewModel.review().reviewBookmarks().first();
        return state;
    }

    void quitAndStartAgain()
    {
        ASSERT_TRUE(clickButton(QStringLiteral("Recordings")));
        ASSERT_TRUE(e2e.recordingList());
        // Taken while the first run is still up, since its view model is what the snapshot reads.
        left = leftState();
        e2e.quit();
        e2e.start();
        ASSERT_TRUE(e2e.recordingList());
    }

    void findEverythingAsLeft()
    {
        for (const QString &name : meetingNames)
            EXPECT_TRUE(waitUntil([&] { return statusShownFor(name) == QStringLiteral("Transcript saved"); }))
                << name.toStdString() << " shows " << statusShownFor(name).toStdString();
        EXPECT_TRUE(waitForShown(QStringLiteral("Auto-detect")));
        // An empty queue shows that the new run did not take the finished meetings for new work.
        EXPECT_TRUE(e2e.app().viewModel().autoTranscriptionQueue().snapshot().items.isEmpty());
        const LeftState found = leftState();
        // Two empty states would be equal too, so the next two checks make sure the snapshot held
        // real text.
        EXPECT_EQ(found, left);
        EXPECT_TRUE(left.designReviewBody.startsWith(QStringLiteral("[00:00] Alice Chen\n"))) << left.designReviewBody.toStdString();
        EXPECT_TRUE(left.customerCallBody.contains(QStringLiteral("quarterly budget"))) << left.customerCallBody.toStdString();
        // The speaker is still linked, the bookmark still labelled, the person still offered as a filter.
        if (!waitForShown(QStringLiteral("Assigned Person: Bob Marsh"), 500)) {
            ASSERT_TRUE(clickButton(QStringLiteral("Speakers")));
        }
        EXPECT_TRUE(waitForShown(QStringLiteral("Assigned Person: Bob Marsh")));
        ASSERT_TRUE(clickButton(QStringLiteral("Review")));
        auto *label = waitForShown<QLineEdit>(QStringLiteral("Optional label"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QStringLiteral("Budget follow-up"));
        ASSERT_TRUE(clickButton(QStringLiteral("Transcripts")));
        // The first run ended with the filter on Bob Marsh; the new one is expected to start with
        // all people.
        ASSERT_TRUE(clickButton(QStringLiteral("Person filter: All People")));
        EXPECT_TRUE(waitForShown<QListView>(QStringLiteral("Bob Marsh")));
    }

    static QStringList shownTitles(const QListView &list)
    {
        QStringList titles;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            titles.append(list.model()->index(row, 0).data(Qt::DisplayRole).toString());
        return titles;
    }

    // The text of the transcript now open, or an empty string when there is none, so callers can
    // poll it while one loads.
    QString body() const
    {
        const std::optional<TranscriptDocument> &transcript = e2e.app().viewModel().shownTranscript().transcript();
        return transcript ? transcript->body : QString();
    }

    // Written by quitAndStartAgain and read by findEverythingAsLeft.
    LeftState left;
    const QStringList meetingNames{QStringLiteral("Design Review"), QStringLiteral("Customer Call"), QStringLiteral("Planning")};

    MeetingFolders &folders() { return e2e.folders; }

    // One object serves both runs, so the folders made for the first are still there for the
    // second.
    EndToEndApplication e2e;
};

// An ASSERT leaves only the function it stands in. The wrapper around each step ends the test
// there, so no step runs on a screen its predecessor never reached.
TEST_F(WholeArchiveRoadTest, AUsersWholeDayWithTheArchiveIsFoundAsLeftByTheNextRun)
{
    e2e.start();
    ASSERT_NO_FATAL_FAILURE(importMeetings());
    ASSERT_NO_FATAL_FAILURE(transcribeByHand());
    ASSERT_NO_FATAL_FAILURE(promoteCaptions());
    ASSERT_NO_FATAL_FAILURE(batchTheRest());
    ASSERT_NO_FATAL_FAILURE(renameSpeaker());
    ASSERT_NO_FATAL_FAILURE(reassignATurnAndUndo());
    ASSERT_NO_FATAL_FAILURE(linkSpeakerToNewPerson());
    ASSERT_NO_FATAL_FAILURE(bookmarkAndEdit());
    ASSERT_NO_FATAL_FAILURE(searchByWordAndPerson());
    ASSERT_NO_FATAL_FAILURE(exportHtmlAndMarkdown());
    ASSERT_NO_FATAL_FAILURE(checkArchiveHealth());
    ASSERT_NO_FATAL_FAILURE(chooseLanguage());
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
    ASSERT_NO_FATAL_FAILURE(findEverythingAsLeft());
}

} // namespace
