// The Review inspector over the review, built alone, showing a transcript saved in a real archive, reviewed against
// real speech made with espeak-ng: with the fake player where a test needs exact positions, with the desktop's media
// framework where it plays.

#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "MediaFixtures.h"
#include "QStringPrinting.h"
#include "SessionControllers.h"
#include "ShownTranscriptTestAccess.h"
#include "TranscriptBuilders.h"
#include "WorkspaceFixture.h"
#include "models/PlaybackTime.h"
#include "platform/FileContents.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "views/inspectors/ReviewBookmarkCard.h"
#include "views/inspectors/ReviewBookmarksSection.h"
#include "views/inspectors/ReviewPlaybackSection.h"
#include "views/inspectors/ReviewSourceSection.h"
#include "views/inspectors/TranscriptReviewView.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/GrowingTextEdit.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewMediaPlayer.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Owns the controllers, one inspector and the path of the saved transcript. Tests act on widgets
// or on the player, then read the outcome from the widgets or, through stored(), from the file.
// Members are destroyed in reverse order, so the view goes before the controllers it refers to,
// and these go before the fixture.
class TranscriptReviewViewTest : public ::testing::Test {
protected:
    // The speech is made once and shared by the whole suite.
    static void SetUpTestSuite()
    {
        // Held by pointer so that the directory is removed when the suite ends, not when the
        // program exits.
        s_media = new QTemporaryDir;
        makeSpeechFile(s_media->filePath(QStringLiteral("speech.wav")),
                       QStringLiteral("We should look at the quarterly budget again before the planning review."));
    }

    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }

    static QString speech() { return s_media->filePath(QStringLiteral("speech.wav")); }

    // Saves a transcript reviewed against these files, shows it as opened from the archive, and makes the
    // inspector, which is then chosen: the window prepares review playback.
    void openSaved(const QStringList &mediaFiles, std::optional<double> savedDuration = std::nullopt)
    {
        // Starts without media. The saved duration is what the slider and the clock fall back on
        // when no media supplies a length.
        TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/Weekly"), QStringLiteral("Weekly"));
        transcript.audioDurationSeconds = savedDuration;
        for (const QString &file : mediaFiles)
            transcript.reviewMediaSources.append(audioReviewSource(file, QFileInfo(file).fileName()));
        // Saving comes before showing: the returned path is the file that later edits are written
        // to and that stored() reads back.
        const Result<QString> saved = controllers->store().transcripts().save(transcript);
        ASSERT_TRUE(saved);
        savedFile = *saved;
        ShownTranscriptTestAccess::show(*controllers, std::nullopt, transcript);
        makeView();
        controllers->review().prepareReviewPlayback();
        // Delivers what showing and preparing have queued, so the widgets are up to date when the
        // test reads them.
        QCoreApplication::processEvents();
    }

    void makeView()
    {
        // An assignment builds the new view before it destroys the old one. A test that already
        // has a view resets it first, so two never watch the same controllers.
        view = std::make_unique<TranscriptReviewView>(controllers->shownTranscript(), controllers->review(),
                                                      controllers->playbackController(), controllers->recordings());
        // The view really is shown, because the tests ask isVisible(), which is false for children
        // of a hidden window.
        view->resize(350, 800);
        view->show();
        QCoreApplication::processEvents();
    }

    // Reads the transcript back from disk rather than from memory, so a test that uses it proves
    // that an edit was saved. Pending writes are finished first; otherwise the file could still
    // hold the state before the edit.
    TranscriptDocument stored() const
    {
        // Review edits are written off the window's thread.
        controllers->transcriptSession().finishTypedTextSaving();
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. On
        // failure an empty transcript is returned and the caller goes on.
        const Result<QJsonObject> object = readJsonObject(savedFile);
        EXPECT_TRUE(object);
        return TranscriptDocument::fromJson(object.value_or(QJsonObject())).value_or(TranscriptDocument());
    }

    // Returns a copy, since the iterator points into a list that ends with this function. An
    // unknown id fails the test and gives a default bookmark.
    ReviewBookmark storedBookmark(const QUuid &id) const
    {
        const QList<ReviewBookmark> bookmarks = stored().reviewBookmarks;
        const auto found = std::ranges::find(bookmarks, id, &ReviewBookmark::id);
        EXPECT_NE(found, bookmarks.end());
        return found != bookmarks.end() ? *found : ReviewBookmark();
    }

    ReviewPlaybackController &player() const { return controllers->playbackController(); }
    // Takes the first push button found in the section, so another one placed ahead of it would be
    // returned instead.
    QPushButton *playButton() const { return view->playbackSection()->findChild<QPushButton *>(); }
    QSlider *slider() const { return view->playbackSection()->findChild<QSlider *>(); }
    // The section has several labels, so the clock is told apart by its accessible name. Without a
    // match the text is empty and the caller's comparison fails.
    QString timeText() const
    {
        for (QLabel *label : view->playbackSection()->findChildren<QLabel *>())
            if (label->accessibleName() == QStringLiteral("Playback position"))
                return label->text();
        return QString();
    }
    QPushButton *addButton() const { return view->bookmarksSection()->addButton(); }
    // Cards follow bookmark changes, so events are processed first. Call this again after adding
    // or deleting a bookmark instead of using an older list, which may hold cards that are gone.
    QList<ReviewBookmarkCard *> cards() const
    {
        QCoreApplication::processEvents();
        return view->bookmarksSection()->cards();
    }
    // Matches the start of the text and gives null if no label has it. A hidden label is found
    // too, so callers check visibility themselves.
    SymbolLabel *sourceLabel(const QString &symbolText) const
    {
        for (SymbolLabel *label : view->sourceSection()->findChildren<SymbolLabel *>())
            if (label->text().startsWith(symbolText))
                return label;
        return nullptr;
    }
    // Null when no button has this text. The button may also exist but be hidden, which is why the
    // tests check both.
    QPushButton *locateButton() const
    {
        for (QPushButton *button : view->sourceSection()->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Locate Media…"))
                return button;
        return nullptr;
    }

    WorkspaceFixture fixture;
    // A pointer, so a test can replace the whole set, as the one with the real media player does.
    std::unique_ptr<ReviewControllers> controllers = std::make_unique<ReviewControllers>(fixture);
    std::unique_ptr<TranscriptReviewView> view;
    QString savedFile;
    static inline QTemporaryDir *s_media = nullptr;
};

TEST_F(TranscriptReviewViewTest, WithoutTranscriptOrMediaNothingPlaysAndTheSavedLengthSpansTheSlider)
{
    makeView();
    EXPECT_TRUE(sourceLabel(QStringLiteral("No review media"))->isVisible());
    EXPECT_FALSE(view->sourceSection()->findChild<QComboBox *>()->isVisible());
    EXPECT_FALSE(playButton()->isEnabled());
    EXPECT_EQ(playButton()->text(), QStringLiteral("Play"));
    EXPECT_FALSE(slider()->isEnabled());
    // With no known length the slider spans one second instead of an empty range.
    EXPECT_EQ(slider()->maximum(), 1 * ReviewPlaybackSection::sliderStepsPerSecond);
    EXPECT_FALSE(addButton()->isEnabled());
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add at 0:00"));

    // The first view has to go before openSaved() makes another.
    view.reset();
    // 3725 seconds are one hour (3600), two minutes (120) and five seconds, shown as 1:02:05. The
    // slider takes the same length in its own steps, although it stays disabled without media.
    openSaved({}, 3725);
    EXPECT_TRUE(sourceLabel(QStringLiteral("No review media"))->isVisible());
    EXPECT_EQ(timeText(), QStringLiteral("0:00 / 1:02:05"));
    EXPECT_FALSE(slider()->isEnabled());
    EXPECT_EQ(slider()->maximum(), 3725 * ReviewPlaybackSection::sliderStepsPerSecond);
    ASSERT_TRUE(addButton()->isEnabled()) << "bookmarks need no media";
    QTest::mouseClick(addButton(), Qt::LeftButton);
    ASSERT_EQ(stored().reviewBookmarks.size(), 1);
    // Nothing has moved the position, so the bookmark lands at the start.
    EXPECT_EQ(stored().reviewBookmarks.first().timeSeconds, 0);
}

TEST_F(TranscriptReviewViewTest, PlaysPausesAndSeeksRealSpeech)
{
    // The old set is destroyed first. Assigning directly would build the new controllers while the
    // old ones still used the same fixture.
    controllers.reset();
    controllers =
        std::make_unique<ReviewControllers>(fixture, new ReviewPlaybackController(ReviewMediaPlayer::factory()));
    openSaved({speech()});

    EXPECT_EQ(view->sourceSection()->findChild<ElidedLabel *>(QStringLiteral("mediaPath"))->text(), speech());
    ASSERT_TRUE(playButton()->isEnabled());
    // The media framework reports the length some time after loading, so the clock's text is
    // compared only once a plausible length is known.
    ASSERT_TRUE(waitUntil([&] { return player().durationSeconds() > 3; }, 15000));
    EXPECT_EQ(timeText(), QStringLiteral("0:00 / ") + formatPlaybackTime(player().durationSeconds()));

    QTest::mouseClick(playButton(), Qt::LeftButton);
    EXPECT_TRUE(player().isPlaying());
    EXPECT_EQ(playButton()->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(waitUntil([&] { return player().positionSeconds() > 0.5; }, 15000)) << "the speech plays on";
    // No events run between reading the slider and reading the player, so both sides stand for the
    // same moment of the playing speech.
    EXPECT_EQ(slider()->value(), qRound(player().positionSeconds() * ReviewPlaybackSection::sliderStepsPerSecond));

    QTest::mouseClick(playButton(), Qt::LeftButton);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(playButton()->text(), QStringLiteral("Play"));

    // The slider's keys move it as a drag does, and the player follows each value.
    slider()->setFocus();
    // Starting from zero makes one page step the whole of the expected position.
    slider()->setValue(0);
    QTest::keyClick(slider(), Qt::Key_PageUp);
    EXPECT_EQ(player().positionSeconds(), double(slider()->pageStep()) / ReviewPlaybackSection::sliderStepsPerSecond);
    EXPECT_TRUE(timeText().startsWith(formatPlaybackTime(player().positionSeconds())));
}

TEST_F(TranscriptReviewViewTest, BookmarksAreAddedAtThePositionEditedAsTypedNavigatedAndRemoved)
{
    openSaved({speech()});
    // The later bookmark is added first and the earlier one second, so the order of the cards
    // cannot simply be the order of adding.
    player().seek(12);
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add at 0:12"));
    QTest::mouseClick(addButton(), Qt::LeftButton);
    player().seek(3);
    QTest::mouseClick(addButton(), Qt::LeftButton);

    QList<ReviewBookmarkCard *> shown = cards();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]->timeButton()->text(), QStringLiteral("0:03")) << "in time order";
    EXPECT_EQ(shown[1]->timeButton()->text(), QStringLiteral("0:12"));
    EXPECT_EQ(shown[1]->timeButton()->accessibleName(),
              QStringLiteral("Seek to bookmark at 0:12 and reveal nearby transcript text"));
    EXPECT_EQ(shown[1]->deleteButton()->accessibleName(), QStringLiteral("Delete bookmark at 0:12"));
    // The id identifies this bookmark from here on, whatever happens to the list positions.
    const QUuid later = shown[1]->bookmark().id;

    // Each keystroke is saved as typed, and the cursor stays where the user left it.
    QLineEdit *label = shown[1]->labelField();
    label->setFocus();
    QTest::keyClicks(label, QStringLiteral("Hi"));
    EXPECT_EQ(storedBookmark(later).label, QStringLiteral("Hi"));
    // The cursor stands after the H of "Hi". Two blanks typed there give "H  i" and move it from 1
    // to 3. A field refilled from the saved text would be likely to lose this place.
    label->setCursorPosition(1);
    QTest::keyClick(label, Qt::Key_Space);
    QTest::keyClick(label, Qt::Key_Space);
    EXPECT_EQ(storedBookmark(later).label, QStringLiteral("H  i")) << "blanks kept";
    EXPECT_EQ(label->cursorPosition(), 3);
    // Compares the widgets themselves: a rebuilt card would show the same text but lose the focus
    // and the cursor.
    EXPECT_EQ(cards()[1], shown[1]) << "the card being typed in stays";

    GrowingTextEdit *note = shown[1]->noteField();
    note->setFocus();
    // Taken while the note is empty, to compare with its height once it has two lines.
    const int oneLine = note->height();
    QTest::keyClicks(note, QStringLiteral("Ask finance"));
    EXPECT_EQ(storedBookmark(later).note, QStringLiteral("Ask finance"));
    QTextCursor cursor = note->textCursor();
    // Position 3 is just after "Ask". Return splits the line, Backspace joins it again and the
    // second Return splits it for good, leaving the blank at the start of line two and the cursor
    // at 3 + 1 = 4.
    cursor.setPosition(3);
    note->setTextCursor(cursor);
    QTest::keyClick(note, Qt::Key_Return);
    QTest::keyClick(note, Qt::Key_Backspace);
    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_EQ(storedBookmark(later).note, QStringLiteral("Ask\n finance"));
    EXPECT_EQ(note->textCursor().position(), 4);
    EXPECT_GT(note->height(), oneLine) << "the note grows with its lines";
    note->selectAll();
    QTest::keyClick(note, Qt::Key_Delete);
    EXPECT_EQ(storedBookmark(later).note, QString()) << "an emptied field stores the empty text";

    // The time seeks and asks the editor to reveal the text there.
    player().seek(40);
    // The player was moved to 40 beforehand, so a position of 12 can only come from this click.
    QTest::mouseClick(cards()[1]->timeButton(), Qt::LeftButton);
    EXPECT_EQ(player().positionSeconds(), 12);
    ASSERT_TRUE(controllers->review().reviewBookmarkNavigationRequest());
    EXPECT_EQ(controllers->review().reviewBookmarkNavigationRequest()->bookmarkID, later);

    // Removes the bookmark at 0:03, so the one edited above must survive with its text.
    QTest::mouseClick(cards()[0]->deleteButton(), Qt::LeftButton);
    shown = cards();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->bookmark().id, later);
    EXPECT_EQ(stored().reviewBookmarks.size(), 1);
    EXPECT_EQ(shown[0]->labelField()->text(), QStringLiteral("H  i"));
}

TEST_F(TranscriptReviewViewTest, MissingMediaIsRelinkedOnlyToAReadableMediaFile)
{
    QTemporaryDir moved;
    // The directory is real but this file is never made in it, so the saved path leads nowhere.
    const QString gone = moved.filePath(QStringLiteral("call.wav"));
    openSaved({gone});
    ASSERT_TRUE(locateButton() && locateButton()->isVisible());
    EXPECT_TRUE(sourceLabel(QStringLiteral("The saved local media cannot be found."))->isVisible());
    EXPECT_EQ(sourceLabel(QStringLiteral("The saved local media cannot be found."))->tone(), SymbolLabel::Tone::warning);
    EXPECT_FALSE(playButton()->isEnabled());
    EXPECT_FALSE(view->sourceSection()->findChild<ElidedLabel *>(QStringLiteral("mediaPath"))->isVisible());

    const QString notes = moved.filePath(QStringLiteral("notes.txt"));
    // The file exists, so the refusal must come from its not being media, not from its being
    // absent.
    ASSERT_TRUE(writeFileAtomically(notes, "not audio"));
    // The fake platform answers the file dialog with this path.
    fixture.platform->fileAnswers = {notes};
    QTest::mouseClick(locateButton(), Qt::LeftButton);
    EXPECT_EQ(controllers->statusAlerts().errorMessage(),
              QStringLiteral("Choose a readable local audio or movie file. The saved transcript was not changed."));
    EXPECT_TRUE(locateButton()->isVisible()) << "the warning stays";
    EXPECT_EQ(stored().reviewMediaSources.first().originalPath, gone);

    fixture.platform->fileAnswers = {speech()};
    QTest::mouseClick(locateButton(), Qt::LeftButton);
    // Relinking also saves the transcript. The write is finished and its events are delivered
    // before the widgets are checked.
    controllers->transcriptSession().finishTypedTextSaving();
    QCoreApplication::processEvents();
    EXPECT_FALSE(locateButton()->isVisible());
    EXPECT_EQ(view->sourceSection()->findChild<ElidedLabel *>(QStringLiteral("mediaPath"))->text(), speech());
    EXPECT_TRUE(playButton()->isEnabled());
    EXPECT_TRUE(slider()->isEnabled());
    EXPECT_EQ(stored().reviewMediaSources.first().originalPath, speech());
}

TEST_F(TranscriptReviewViewTest, ThePickerChoosesTheSourceAndKeepsThePosition)
{
    QTemporaryDir moved;
    const QString gone = moved.filePath(QStringLiteral("screen.wav"));
    // The first source exists and the second does not, so changing the choice also switches
    // between playable and missing media.
    openSaved({speech(), gone});
    auto *picker = view->sourceSection()->findChild<QComboBox *>();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Review media source"));
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->currentIndex(), 0);

    player().seek(2);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(controllers->review().selectedReviewSourceID(),
              controllers->shownTranscript().transcript()->reviewMediaSources[1].id);
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_TRUE(locateButton()->isVisible()) << "the second file is missing";
    EXPECT_FALSE(playButton()->isEnabled());
    // Only the position is compared; the rest of the text is the length, which is not what this
    // test is about.
    EXPECT_EQ(timeText().left(4), QStringLiteral("0:02")) << "the clock keeps its time";

    QTest::keyClick(picker, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(playButton()->isEnabled());
    // The position survives the visit to the missing source and is still there when the media can
    // play again.
    EXPECT_EQ(player().positionSeconds(), 2);
}

} // namespace
