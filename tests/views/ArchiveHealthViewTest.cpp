// The archive health screen over a real health controller and a real archive: its record cards, badges and repairs,
// clicked and keyed as the user does, its figures, and when it asks for an inspection. The records it opens and
// relinks go to the application's navigation and review, built with only what they stand on.

#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "QStringPrinting.h"
#include "TranscriptBuilders.h"
#include "WorkspaceFixture.h"
#include "platform/FileContents.h"
#include "services/ArchiveHealthInspector.h"
#include "views/archive/ArchiveHealthListModel.h"
#include "views/archive/ArchiveHealthRecordList.h"
#include "views/archive/ArchiveHealthRowDelegate.h"
#include "views/archive/ArchiveHealthView.h"
#include "views/archive/ArchiveMetricTile.h"
#include "views/archive/HealthBadge.h"
#include "views/widgets/Style.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllersOnDemand.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QAtomicInt>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

// Found by the test framework beside the badge it prints.
void PrintTo(const HealthBadge &badge, std::ostream *out)
{
    *out << badge.title.toStdString() << " (" << badge.systemImage.toStdString() << ", tone " << int(badge.tone) << ")";
}

namespace {

using Tone = HealthBadge::Tone;
using Badge = HealthBadge;
using Action = ArchiveHealthRow::Action;

// Answers every inspection as the given inspector does, once the test lets that inspection go.
class GatedInspector : public ArchiveHealthInspecting {
public:
    // The permits are the inspections that may pass before one is held: 0 holds the first, 1 holds
    // the second, and 100 holds none in a test that makes only a few.
    GatedInspector(std::shared_ptr<const ArchiveHealthInspecting> source, int permits)
        : m_source(std::move(source))
        , released(permits)
    {
    }

    Result<ArchiveHealthSnapshot> inspect() const override
    {
        // Counted before the wait, so a test that sees the count rise knows this inspection has
        // begun and, without a permit, is still held.
        calls.fetchAndAddRelaxed(1);
        // Blocks the calling thread until a permit is there. The inspection must therefore run
        // away from the test's thread, which is the one that releases it.
        released.acquire();
        return m_source->inspect();
    }

private:
    std::shared_ptr<const ArchiveHealthInspecting> m_source;

public:
    // Mutable because inspecting is const, and atomic because the inspecting thread writes it
    // while the test's thread reads it.
    mutable QAtomicInt calls;
    // Each release lets one more inspection through, even when it comes before the inspection
    // asks.
    mutable QSemaphore released;
};

// Always finds the same.
class FixedInspector : public ArchiveHealthInspecting {
public:
    explicit FixedInspector(ArchiveHealthSnapshot snapshot)
        : m_snapshot(std::move(snapshot))
    {
    }

    // Hands out a copy, so no use of one snapshot can change what the next inspection finds.
    Result<ArchiveHealthSnapshot> inspect() const override { return m_snapshot; }

private:
    ArchiveHealthSnapshot m_snapshot;
};

// Holds an archive, a media folder and the controllers a screen needs. Most tests save records,
// let the controller inspect them and then show a screen. The screen keeps references to the
// controllers, so it must be gone before they are; as a local of the test, it is. The order of the
// members matters too, since the controllers are built from the fixture above them.
class ArchiveHealthViewTest : public ::testing::Test {
protected:
    // The screen, shown, once it has read the controllers.
    std::unique_ptr<ArchiveHealthView> showScreen()
    {
        // The health controller is passed through the pointer, so a test that wants another
        // inspector has to install it before it calls this.
        auto screen = std::make_unique<ArchiveHealthView>(*archiveHealth, controllers->navigation(), *fixture.platform,
                                                          controllers->review());
        screen->resize(1000, 800);
        screen->show();
        // Lets the events that showing has posted run before the list's height is looked at.
        QCoreApplication::processEvents();
        // The page takes the list's height a layout pass at a time, from the list up to the scrolled page.
        const ArchiveHealthRecordList *list = screen->recordList();
        // With no records the list is hidden and there is no height to wait for. Otherwise
        // positions are steady only once the height matches the one for its width, and clicks made
        // earlier could miss their button.
        EXPECT_TRUE(waitUntil([&] { return list->isHidden() || list->height() == list->heightForWidth(list->width()); }));
        return screen;
    }

    // The row of the record with that title.
    static int rowOf(const ArchiveHealthView &screen, const QString &title)
    {
        const QList<ArchiveHealthItem> &items = screen.recordList()->recordModel()->items();
        // The first match wins, so the records of one test need different titles.
        const auto found = std::ranges::find(items, title, &ArchiveHealthItem::title);
        EXPECT_NE(found, items.end()) << "no row " << title.toStdString();
        // A missing title fails the check above without ending the test, and the result is then
        // one past the last row.
        return int(found - items.begin());
    }

    // Read from the model anew at each call, so it reflects the latest snapshot and not the one
    // the screen was first shown with.
    static ArchiveHealthRow row(const ArchiveHealthView &screen, const QString &title)
    {
        return screen.recordList()->recordModel()->row(rowOf(screen, title));
    }

    // Turns the actions into the button texts the user reads, in the row's own order; click relies
    // on that order to find a button's place.
    static QStringList buttons(const ArchiveHealthRow &row)
    {
        QStringList texts;
        for (Action action : row.actions())
            texts.append(ArchiveHealthRow::actionText(action));
        return texts;
    }

    // A click where the card paints that button.
    static void click(const ArchiveHealthView &screen, const QString &title, const QString &button)
    {
        ArchiveHealthRecordList *list = screen.recordList();
        // The position among the row's actions is also the position the list wants: in a row with
        // Open and Reveal Media, the latter is at 1. A button that is not there gives -1.
        const int place = int(buttons(row(screen, title)).indexOf(button));
        // A fatal check here leaves only this function, so the test goes on without the click.
        ASSERT_GE(place, 0) << "no button " << button.toStdString();
        // The buttons are painted by the list and are no widgets of their own, so the click has to
        // go to a point of the viewport.
        const QRect painted = list->actionRect({rowOf(screen, title), place});
        ASSERT_FALSE(painted.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, painted.center());
    }

    static QStringList tileTexts(const QWidget &screen, ArchiveMetricTile::Kind kind)
    {
        QStringList texts;
        for (const ArchiveMetricTile *tile : screen.findChildren<ArchiveMetricTile *>()) {
            // The kind is told from the minimum height: a tile at 88 is a summary tile and one at
            // any other height a storage tile. The tile is taken when both sides agree, so asking
            // for storage picks those not at 88. A change of that height in the tile must be made
            // here too.
            if ((tile->minimumHeight() == 88) == (kind == ArchiveMetricTile::Kind::summary))
                texts.append(tile->title() + QStringLiteral(": ") + tile->value() + QStringLiteral(" / ") + tile->detail());
        }
        // The texts come in the order the tiles were found in, and the tests compare the whole
        // list, so a tile moved on the screen changes the result.
        return texts;
    }

    static bool isShown(const QWidget &screen, const QString &text)
    {
        // The first label with exactly this text decides. Being visible takes in the parents, so a
        // label on a hidden page counts as not shown.
        for (const QLabel *label : screen.findChildren<QLabel *>()) {
            if (label->text() == text)
                return label->isVisible();
        }
        // A text that no label carries counts as not shown, so a misspelt text would pass a check
        // that expects it to be absent.
        return false;
    }

    // The controllers the screen takes, built anew by the application's assembly with that inspection of the
    // archive.
    void useInspector(std::shared_ptr<const ArchiveHealthInspecting> inspector)
    {
        // The old controllers go before the new ones are built over the same archive. Until the
        // last line here the health pointer refers to one that is gone, and a screen made earlier
        // would be left with dead references, so this comes before showScreen.
        controllers.reset();
        controllers = makeControllers(std::move(inspector));
        archiveHealth = &controllers->archiveHealth();
    }

    // None: the application's own inspection.
    std::unique_ptr<WorkspaceControllersOnDemand> makeControllers(std::shared_ptr<const ArchiveHealthInspecting> inspector)
    {
        // Also runs while the members are being initialised, and so may use only the fixture,
        // which is declared before the controllers.
        WorkspaceCollaborators collaborators = fixture.collaborators();
        collaborators.archiveHealthInspector = std::move(inspector);
        return fixture.makeControllersFor(
            [](WorkspaceControllersOnDemand &view) {
                // Asking is what builds a controller. These three are the ones the screen's
                // constructor takes; the references they return are not needed here.
                view.archiveHealth();
                view.navigation();
                view.review();
            },
            std::move(collaborators));
    }

    WorkspaceNavigationController &navigation() const { return controllers->navigation(); }
    // The transcript the window shows; none while it shows none.
    const std::optional<TranscriptDocument> &shownTranscript() const { return controllers->shownTranscript().transcript(); }

    // A saved transcript of that title whose review sources point at these files of the media folder; its record,
    // opened, reads as it.
    TranscriptDocument save(const QString &title, const QStringList &mediaFiles = {})
    {
        // The title is part of the meeting's path, so two titles give two different meetings.
        TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/") + title, title);
        for (const QString &file : mediaFiles)
            transcript.reviewMediaSources.append(audioReviewSource(media.filePath(file), file));
        // Only the record is written. A media name that was never passed to mediaFile stays a
        // reference to a file that does not exist, which is how the tests get missing media.
        EXPECT_TRUE(store.transcripts().save(transcript));
        return transcript;
    }

    // An existing media file of that name.
    QString mediaFile(const QString &name)
    {
        // The content is no real audio: the tests ask only whether the file is there, and none of
        // them plays it.
        EXPECT_TRUE(writeFileAtomically(media.filePath(name), "audio"));
        return media.filePath(name);
    }

    WorkspaceFixture fixture;
    // Opened over the same archive folder as the controllers' own store, so records saved here are
    // found by their next inspection.
    TranscriptStore store{fixture.archive};
    QTemporaryDir media;
    std::unique_ptr<WorkspaceControllersOnDemand> controllers = makeControllers(nullptr);
    // Points into the controllers above and has to be set again whenever they are replaced.
    ArchiveHealthController *archiveHealth = &controllers->archiveHealth();
};

// One record for each state a card can be in: no media, all reachable, some missing, all missing,
// and a record that cannot be read. The checks read the row's data and not its pixels.
TEST_F(ArchiveHealthViewTest, EachRecordShowsItsBadgesExplanationAndRepairs)
{
    mediaFile(QStringLiteral("kept.m4a"));
    mediaFile(QStringLiteral("also kept.m4a"));
    save(QStringLiteral("Text only"));
    save(QStringLiteral("Reachable"), {QStringLiteral("kept.m4a"), QStringLiteral("also kept.m4a")});
    save(QStringLiteral("Partly missing"),
         {QStringLiteral("kept.m4a"), QStringLiteral("also kept.m4a"), QStringLiteral("gone.m4a")});
    save(QStringLiteral("All missing"), {QStringLiteral("gone.m4a"), QStringLiteral("gone too.m4a")});
    // Written straight into the archive's folder, since the store saves only whole transcripts.
    // The JSON breaks off in the middle of a string, so it cannot be parsed.
    ASSERT_TRUE(writeFileAtomically(QDir(fixture.archive).filePath(QStringLiteral("Transcripts/Broken.quorvane.json")),
                                    "{\"title\": \"half"));
    // Waited for before the screen is made, so the screen finds the records there from the start.
    QCoro::waitFor(archiveHealth->refresh());
    const auto screen = showScreen();

    // These badges are shared by several cards; the badge for the media differs from case to case
    // and is written out there.
    const Badge readable{QStringLiteral("Transcript readable"), QStringLiteral("checkmark.circle.fill"), Tone::positive};
    const Badge playable{QStringLiteral("Playback available"), QStringLiteral("play.circle.fill"), Tone::positive};
    const Badge unplayable{QStringLiteral("Playback unavailable"), QStringLiteral("play.slash"), Tone::neutral};
    struct Case {
        QString title;
        QList<Badge> badges;
        std::optional<QString> explanation;
        QStringList buttons;
    };
    // Playback needs only one reachable file. With two files kept and one gone the card counts 2
    // reachable and 1 missing, warns, and is still playable; with both files gone it is not. The
    // explanation follows the count: one file is missing, two files are missing.
    const Case cases[] = {
        {QStringLiteral("Text only"),
         {readable, {QStringLiteral("No media referenced"), QStringLiteral("minus.circle"), Tone::neutral}, unplayable},
         QStringLiteral("This readable transcript does not reference playback media. This is expected for text-only "
                        "transcripts."),
         {QStringLiteral("Open")}},
        {QStringLiteral("Reachable"),
         {readable, {QStringLiteral("Media reachable"), QStringLiteral("externaldrive.fill.badge.checkmark"), Tone::positive},
          playable},
         std::nullopt,
         {QStringLiteral("Open"), QStringLiteral("Reveal Media")}},
        {QStringLiteral("Partly missing"),
         {readable,
          {QStringLiteral("2 reachable · 1 missing"), QStringLiteral("externaldrive.fill.badge.checkmark"), Tone::warning},
          playable},
         QStringLiteral("The transcript is still readable. 1 referenced media file is missing; choose Locate Media to "
                        "relink one explicitly."),
         {QStringLiteral("Open"), QStringLiteral("Reveal Media"), QStringLiteral("Locate Media…")}},
        {QStringLiteral("All missing"),
         {readable, {QStringLiteral("Media missing"), QStringLiteral("externaldrive.badge.exclamationmark"), Tone::warning},
          unplayable},
         QStringLiteral("The transcript is still readable. 2 referenced media files are missing; choose Locate Media "
                        "to relink one explicitly."),
         {QStringLiteral("Open"), QStringLiteral("Locate Media…")}},
    };
    for (const Case &testCase : cases) {
        // Names the record in each failure below, as the checks are the same for all of them.
        SCOPED_TRACE(testCase.title.toStdString());
        const ArchiveHealthRow card = row(*screen, testCase.title);
        EXPECT_EQ(card.badges(), testCase.badges);
        // Where all the media is reachable there is nothing to explain, and the expected value is
        // empty and not a blank text.
        EXPECT_EQ(ArchiveHealthRow::explanation(card.item), testCase.explanation);
        EXPECT_EQ(buttons(card), testCase.buttons);
        EXPECT_FALSE(card.isInvalid());
        EXPECT_EQ(card.iconSymbol(), QStringLiteral("doc.text.fill"));
        // A card without the line becomes an empty text here, which then fails the checks instead
        // of ending the run.
        const QString updated = card.updatedLine().value_or(QString());
        // Only the month and the year are compared; the day and the time of day are left open.
        EXPECT_TRUE(updated.startsWith(QStringLiteral("Updated Mar "))) << updated.toStdString();
        EXPECT_TRUE(updated.contains(QStringLiteral(", 2026, "))) << updated.toStdString();
    }

    // An unreadable record has no title to read, so it is listed under its file name without the
    // ending: Broken.quorvane.json becomes Broken.
    const ArchiveHealthRow broken = row(*screen, QStringLiteral("Broken"));
    // Fatal, because the explanation is dereferenced further down.
    ASSERT_TRUE(broken.item.invalidExplanation);
    // Nothing is known of the media of a record that cannot be read, so it is neither reachable
    // nor missing.
    EXPECT_EQ(broken.badges(),
              (QList<Badge>{{QStringLiteral("Transcript invalid"), QStringLiteral("exclamationmark.triangle.fill"), Tone::warning},
                            {QStringLiteral("Media unknown"), QStringLiteral("questionmark.circle"), Tone::neutral},
                            unplayable}));
    EXPECT_EQ(ArchiveHealthRow::explanation(broken.item), broken.item.invalidExplanation);
    // Revealing is the only repair: there is no transcript to open and no reference to relink.
    EXPECT_EQ(buttons(broken), QStringList{QStringLiteral("Reveal Record")});
    EXPECT_TRUE(broken.isInvalid());
    EXPECT_EQ(broken.iconSymbol(), QStringLiteral("doc.badge.ellipsis"));
    EXPECT_EQ(ArchiveHealthRow::actionHelp(Action::revealRecord),
              QStringLiteral("Reveal the unchanged transcript record in the file manager"));
    // For assistive technology a card is named by its title and described by what it shows.
    const QModelIndex brokenIndex = screen->recordList()->recordModel()->index(rowOf(*screen, QStringLiteral("Broken")));
    EXPECT_EQ(brokenIndex.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Broken"));
    EXPECT_TRUE(brokenIndex.data(Qt::AccessibleDescriptionRole).toString().contains(*broken.item.invalidExplanation));
}

// The steps build on each other: the revealing comes first, while no transcript is shown, then the
// opening, then the relinking, which opens another record over the first.
TEST_F(ArchiveHealthViewTest, TheRepairsRevealOpenAndRelinkThroughTheControllers)
{
    const QString kept = mediaFile(QStringLiteral("kept.m4a"));
    save(QStringLiteral("Reachable"), {QStringLiteral("kept.m4a")});
    const TranscriptDocument partly = save(QStringLiteral("Partly missing"), {QStringLiteral("kept.m4a"), QStringLiteral("gone.m4a")});
    // Kept as a path, because the reveal must hand over this very file.
    const QString brokenFile = QDir(fixture.archive).filePath(QStringLiteral("Transcripts/Broken.quorvane.json"));
    ASSERT_TRUE(writeFileAtomically(brokenFile, "not json"));
    navigation().showArchiveHealth();
    // The test makes no refresh call of its own here; it waits for the one that going to the
    // screen has started.
    ASSERT_TRUE(waitUntil([&] { return !archiveHealth->isRefreshing(); }));
    const auto screen = showScreen();

    // Revealing changes nothing: the screen stays, and the invalid record is only handed to the file manager.
    click(*screen, QStringLiteral("Broken"), QStringLiteral("Reveal Record"));
    click(*screen, QStringLiteral("Reachable"), QStringLiteral("Reveal Media"));
    // The order is that of the clicks: the record's own file first, then the media file of the
    // reachable one.
    EXPECT_EQ(fixture.platform->revealedFiles, (QStringList{brokenFile, kept}));
    EXPECT_TRUE(navigation().isViewingArchiveHealth());
    EXPECT_FALSE(shownTranscript());

    // A press taken off the button before its release does nothing.
    ArchiveHealthRecordList *list = screen->recordList();
    const int reachable = rowOf(*screen, QStringLiteral("Reachable"));
    // The press lands in the middle of Open, at place 0. The release is at the card's lower left
    // corner, still on the same card but off the button, so only a check of the button itself can
    // tell the two apart.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->actionRect({reachable, 0}).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->recordModel()->index(reachable)).bottomLeft());
    EXPECT_FALSE(shownTranscript());

    click(*screen, QStringLiteral("Reachable"), QStringLiteral("Open"));
    // Opening loads the record without blocking, so the click returns before the transcript is
    // shown. The check is fatal, as the next line dereferences it.
    ASSERT_TRUE(waitUntil([&] { return shownTranscript().has_value(); }));
    EXPECT_EQ(shownTranscript()->title, QStringLiteral("Reachable"));
    // The opened record is a place of its own in the navigation: it counts as a result of the
    // health screen and no longer as the screen itself.
    EXPECT_TRUE(navigation().isViewingArchiveHealthResult());
    EXPECT_FALSE(navigation().isViewingArchiveHealth());
    // Opening alone must not ask for a file; only the relinking below may do that.
    EXPECT_TRUE(fixture.platform->fileChoosers.isEmpty());

    // The relinking, of the first missing reference of the opened record, is asked for once the record is open.
    click(*screen, QStringLiteral("Partly missing"), QStringLiteral("Locate Media…"));
    // Waits for the chooser and not for the transcript, since one is already shown from the step
    // before.
    ASSERT_TRUE(waitUntil([&] { return fixture.platform->fileChoosers.size() == 1; }));
    EXPECT_EQ(fixture.platform->fileChoosers.first().chooser.title, QStringLiteral("Locate Review Media"));
    ASSERT_TRUE(shownTranscript());
    EXPECT_EQ(shownTranscript()->title, QStringLiteral("Partly missing"));
    // The record refers to kept.m4a at 0 and gone.m4a at 1. The missing one is selected, so the
    // relinking passes over the reachable file before it.
    EXPECT_EQ(controllers->review().selectedReviewSourceID(), partly.reviewMediaSources.at(1).id);
}

// Forty cards are more than the page can show at once, so moving to the last one has to scroll.
TEST_F(ArchiveHealthViewTest, TheKeyboardMovesFromCardToCardAndButtonToButtonAndPressesTheFocusedOne)
{
    const QString kept = mediaFile(QStringLiteral("kept.m4a"));
    // The numbers are padded to two digits, from Meeting 00 to Meeting 39, which keeps the titles
    // different and equally long.
    for (int number = 0; number < 40; ++number)
        save(QStringLiteral("Meeting %1").arg(number, 2, 10, QLatin1Char('0')), {QStringLiteral("kept.m4a")});
    QCoro::waitFor(archiveHealth->refresh());
    const auto screen = showScreen();
    ArchiveHealthRecordList *list = screen->recordList();
    ASSERT_EQ(list->recordModel()->rowCount(), 40);
    auto *page = screen->findChild<QScrollArea *>();
    // The page starts at the top, so the scrolling seen later is the work of the End key.
    ASSERT_EQ(page->verticalScrollBar()->value(), 0);
    // The list is as tall as its cards: the page scrolls them, and the list itself never does.
    const QRect last = list->visualRect(list->recordModel()->index(39));
    // A rectangle's bottom is its last row of pixels, one less than top plus height: a card at 0
    // with a height of 100 has its bottom at 99, and the list is then 100 tall.
    EXPECT_EQ(list->height(), last.bottom() + 1);
    // A maximum of 0 leaves the list nothing to scroll.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);

    list->setFocus(Qt::TabFocusReason);
    // Gives the keys a known place to start from.
    list->setCurrentIndex(list->recordModel()->index(0));
    QTest::keyClick(list, Qt::Key_End);
    const int lastRow = list->currentIndex().row();
    // Fatal, because the steps below count back from the last row.
    ASSERT_EQ(lastRow, 39);
    // The page has brought the last card into sight.
    const QPoint lastTop = list->mapTo(page->viewport(), last.topLeft());
    // In the viewport's coordinates 0 is the upper edge. The card must begin at or below it and
    // end within the viewport's height, so a card only partly in sight fails.
    EXPECT_GE(lastTop.y(), 0);
    EXPECT_LE(lastTop.y() + last.height(), page->viewport()->height());

    // From row 39 this goes to 38. Its card has two buttons, Open at 0 and Reveal Media at 1, so
    // the second press to the right has nowhere further to go.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->focusedAction(), (ArchiveHealthRecordList::ActionPlace{38, 1})) << "the last button is as far as it goes";
    // Taken from the model before the record is opened: which meeting stands in row 38 depends on
    // the order of the records, which the test does not assume.
    const ArchiveHealthItem shown = list->recordModel()->row(38).item;
    QTest::keyClick(list, Qt::Key_Return);
    // Return presses the focused Reveal Media, and all forty records refer to the same file.
    EXPECT_EQ(fixture.platform->revealedFiles, QStringList{kept});
    EXPECT_FALSE(shownTranscript());

    // Back from place 1 to Open at 0, which Space presses just as Return did the other button.
    QTest::keyClick(list, Qt::Key_Left);
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return shownTranscript().has_value(); }));
    EXPECT_EQ(shownTranscript()->title, shown.title);
}

// Changing rows in place matters to a view: a reset makes it drop its current row, while a change
// only has it measure and paint that row again.
TEST_F(ArchiveHealthViewTest, TheRecordModelUpdatesTheSameRecordsInPlaceAndReplacesOthers)
{
    ArchiveHealthListModel model;
    // Watches the model's signals and indexes through the whole test and ends the run at the first
    // broken rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto item = [](const QString &title, ArchiveTranscriptHealth health) {
        ArchiveHealthItem made;
        // The title alone makes the identity, so two items of the same title stand for the same
        // record in different states.
        made.id = made.transcriptRecordURL = QStringLiteral("/archive/Transcripts/") + title + QStringLiteral(".quorvane.json");
        made.title = title;
        made.transcriptHealth = health;
        // Keeps the two states in step, as nothing can be known of the media of an invalid record.
        made.mediaHealth = health == ArchiveTranscriptHealth::invalid ? ArchiveMediaHealth::unknown
                                                                    : ArchiveMediaHealth::notReferenced;
        return made;
    };
    // Both spies are in place before the first items arrive, so the first filling is counted as
    // well.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setItems({item(QStringLiteral("A"), ArchiveTranscriptHealth::readable),
                    item(QStringLiteral("B"), ArchiveTranscriptHealth::readable)});
    // The empty model held none of these records, so the first list comes as a reset.
    EXPECT_EQ(resets.size(), 1);

    // The same records, one of them now unreadable: changed in place, the other row untouched.
    model.setItems({item(QStringLiteral("A"), ArchiveTranscriptHealth::readable),
                    item(QStringLiteral("B"), ArchiveTranscriptHealth::invalid)});
    // Still the one reset from the first filling.
    EXPECT_EQ(resets.size(), 1);
    ASSERT_EQ(changes.size(), 1);
    // The signal's first two arguments are the first and the last changed cell; both in row 1
    // means that A in row 0 was not announced.
    EXPECT_EQ(changes.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changes.first().at(1).toModelIndex().row(), 1);
    EXPECT_TRUE(model.row(1).isInvalid());

    model.setItems({item(QStringLiteral("A"), ArchiveTranscriptHealth::readable),
                    item(QStringLiteral("B"), ArchiveTranscriptHealth::invalid)});
    EXPECT_EQ(changes.size(), 1) << "nothing changed, nothing said";
    model.setItems({item(QStringLiteral("C"), ArchiveTranscriptHealth::readable)});
    // C is a record the model did not hold, so the list is replaced: the second reset after the
    // first filling.
    EXPECT_EQ(resets.size(), 2);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("C"));
    model.setItems({});
    // An empty list clears the model.
    EXPECT_EQ(model.rowCount(), 0);
}

// Every card is measured without being laid out: the measure must be the laid-out card's height, at any width
// and after the application's font changes, or cards overlap or clip their text.
TEST_F(ArchiveHealthViewTest, EveryCardIsAsTallAsItsLayoutAndTheTextsItWraps)
{
    const auto item = [](const QString &title, ArchiveTranscriptHealth health, ArchiveMediaHealth media) {
        ArchiveHealthItem made;
        made.id = made.transcriptRecordURL = QStringLiteral("/archive/Transcripts/%1.quorvane.json").arg(title.size());
        made.title = title;
        made.transcriptHealth = health;
        made.mediaHealth = media;
        return made;
    };
    ArchiveHealthItem dated = item(QStringLiteral("Dated"), ArchiveTranscriptHealth::readable, ArchiveMediaHealth::reachable);
    // Gives this card the line with its date, which the others go without, so both heights are
    // measured.
    dated.updatedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    dated.mediaReferences = {{QStringLiteral("a"), QStringLiteral("a.m4a"), QStringLiteral("/media/a.m4a")}};
    ArchiveHealthItem halfMissing = item(QStringLiteral("Half missing"), ArchiveTranscriptHealth::readable,
                                         ArchiveMediaHealth::reachable);
    // A reference without a path is a missing file. The record still counts as reachable through
    // the other file, yet its card has an explanation to wrap.
    halfMissing.mediaReferences = {{QStringLiteral("a"), QStringLiteral("a.m4a"), QStringLiteral("/media/a.m4a")},
                                   {QStringLiteral("b"), QStringLiteral("b.m4a"), std::nullopt}};
    ArchiveHealthItem invalid = item(QStringLiteral("Damaged"), ArchiveTranscriptHealth::invalid, ArchiveMediaHealth::unknown);
    invalid.invalidExplanation = QStringLiteral("Quorvane could not read this transcript record. It was left unchanged.");
    // The order matters further down: the text-only record is taken from row 3 and the long title
    // from row 4. New records belong at the end.
    QList<ArchiveHealthItem> items{
        dated,
        halfMissing,
        invalid,
        item(QStringLiteral("Text only"), ArchiveTranscriptHealth::readable, ArchiveMediaHealth::notReferenced),
        item(QStringLiteral("A weekly planning meeting whose title runs on and on, well past one line of the card, "
                            "and then some more words"),
             ArchiveTranscriptHealth::readable, ArchiveMediaHealth::missing),
    };
    // Titles on either side of one line at each width, in letters that kern: those measured without shaping
    // must wrap where the shaped text does.
    for (qsizetype length = 8; length <= 72; length += 4)
        items.append(item(QStringLiteral("AVATar Wo. To Ly ").repeated(5).left(length), ArchiveTranscriptHealth::readable,
                          ArchiveMediaHealth::notReferenced));

    // Never shown: the measuring must work from the width it is given alone.
    ArchiveHealthRecordList list;
    list.setItems(items);
    const ArchiveHealthRowDelegate &delegate = *list.rowDelegate();
    // As tall as the lines the text wraps into, with the font's leading between them (some fonts' is negative),
    // give or take the pixel that rounding a line's height one way or the other makes.
    const auto fits = [](const QRect &rect, const QFontMetrics &metrics, const QString &text) {
        // With a leading of 0 and a text 40 pixels high, a rectangle of 39 passes and one of 38
        // does not. With a leading of -2 the text needs 38, and 37 still passes.
        return rect.height() + 1 >= metrics.boundingRect(rect, Qt::TextWordWrap, text).height() + std::min(0, metrics.leading());
    };
    const auto expectCardsFit = [&](const char *when) {
        // The fonts are asked for inside the check, so each call measures with the application's
        // font of that moment.
        const QFontMetrics headline(Style::font(Style::TextStyle::headline));
        const QFontMetrics caption(Style::font(Style::TextStyle::caption));
        // The narrow width makes texts wrap that fit on one line at the wide one.
        for (int width : {900, 420}) {
            for (int row = 0; row < items.size(); ++row) {
                const ArchiveHealthRow record = list.recordModel()->row(row);
                // The rectangle gives only the place and the width; the layout works out the
                // height and reports it.
                const ArchiveHealthRowDelegate::CardLayout layout = delegate.layoutCard(record, QRect(0, 0, width, 0));
                // The space between cards belongs to the row above it, so the last row has none.
                // Leaving this out would make the two heights differ by the spacing in every other
                // row.
                const int gap = row + 1 < items.size() ? ArchiveHealthRowDelegate::cardSpacing : 0;
                EXPECT_EQ(delegate.rowHeight(row, width), layout.height + gap) << when << ", width " << width << ", "
                                                                               << record.item.title.toStdString();
                EXPECT_TRUE(fits(layout.title, headline, record.item.title))
                    << when << ", width " << width << ": the title is clipped";
                // Cards without an explanation are checked by their title and their height only.
                if (const std::optional<QString> text = ArchiveHealthRow::explanation(record.item)) {
                    EXPECT_TRUE(fits(layout.explanation, caption, *text))
                        << when << ", width " << width << ": the explanation is clipped";
                }
            }
        }
    };
    expectCardsFit("at first");
    // The same records, the text-only one now with media and so without its explanation: that card is measured
    // again, in place.
    QList<ArchiveHealthItem> oneRelinked = items;
    // Both the state and the reference change, as they would after a real relinking. The item
    // keeps its identity and its row.
    oneRelinked[3].mediaHealth = ArchiveMediaHealth::reachable;
    oneRelinked[3].mediaReferences = {{QStringLiteral("c"), QStringLiteral("c.m4a"), QStringLiteral("/media/c.m4a")}};
    list.setItems(oneRelinked);
    expectCardsFit("after a record changed in place");
    // Puts the first records back, so that the measures below belong to the list that the checks
    // walk through.
    list.setItems(items);
    // The long title at the narrow width, in the first font; kept to compare with the larger one.
    const int longTitle = delegate.rowHeight(4, 420);
    // More than one line's height proves that the title wraps, so the checks above did meet a
    // wrapped title.
    EXPECT_GT(delegate.layoutCard(list.recordModel()->row(4), QRect(0, 0, 420, 0)).title.height(),
              QFontMetrics(Style::font(Style::TextStyle::headline)).lineSpacing())
        << "the long title wraps";

    // The font belongs to the whole application and would stay changed for the tests that follow,
    // so it is kept here and put back at the end.
    const QFont original = QApplication::font();
    QFont larger = original;
    // Half as large again: 10 points become 15.
    larger.setPointSizeF(original.pointSizeF() * 1.5);
    QApplication::setFont(larger);
    // The widgets hear of it from the event loop.
    QCoreApplication::processEvents();
    // A height remembered from the smaller font would fail here, before the cards are compared one
    // by one.
    EXPECT_GT(delegate.rowHeight(4, 420), longTitle) << "a larger font makes taller cards";
    expectCardsFit("with a larger font");
    QApplication::setFont(original);
    QCoreApplication::processEvents();
}

TEST_F(ArchiveHealthViewTest, TheFiguresCountRecordsAndShowMeasuredStorage)
{
    ArchiveHealthSnapshot measured;
    // The sizes are shown in decimal units: 1,234,567 bytes read as 1.2 MB and 1,500,000,000 as
    // 1.5 GB, where units of 1024 would give 1.4 for the latter.
    measured.storage = {.archiveFolderBytes = 1'234'567,
                        .transcriptionModelBytes = 1'500'000'000,
                        .transcriptionModelFileCount = 1,
                        .speakerModelBytes = 0,
                        .speakerModelFileCount = 0};
    // With 100 permits nothing is ever held; the gate is here only for its count.
    auto inspector = std::make_shared<GatedInspector>(std::make_shared<FixedInspector>(measured), 100);
    useInspector(inspector);
    QCoro::waitFor(archiveHealth->refresh());
    const auto screen = showScreen();

    // Measured model files make the snapshot something: showing it asks for no other inspection.
    EXPECT_FALSE(archiveHealth->isRefreshing());
    // The one call is the refresh above. A second would mean that the screen took a snapshot
    // without records for one never made.
    EXPECT_EQ(inspector->calls.loadRelaxed(), 1);
    // The snapshot has storage figures but no records, so all five counts are 0 while the storage
    // tiles below have something to show.
    EXPECT_EQ(tileTexts(*screen, ArchiveMetricTile::Kind::summary),
              (QStringList{QStringLiteral("Transcript records: 0 / Every saved record found"),
                           QStringLiteral("Readable: 0 / Transcript text remains usable"),
                           QStringLiteral("Invalid: 0 / Records left unchanged"),
                           QStringLiteral("Playback available: 0 / At least one media source reachable"),
                           QStringLiteral("Missing media: 0 / Readable transcript may still be available")}));
    EXPECT_EQ(tileTexts(*screen, ArchiveMetricTile::Kind::storage),
              (QStringList{QStringLiteral("Quorvane archive folder: 1.2 MB / All local files except transcription and "
                                          "speaker model folders"),
                           QStringLiteral("Installed transcription model files: 1.5 GB / 1 local model file measured"),
                           QStringLiteral("Installed speaker model folder: 0 bytes / 0 local model files measured")}));
    // The empty note and the progress line exclude each other: the inspection is over and found no
    // records.
    EXPECT_TRUE(isShown(*screen, QStringLiteral("No Saved Transcript Records")));
    EXPECT_FALSE(isShown(*screen, QStringLiteral("Inspecting local archive files…")));

    for (const auto &[count, detail] : {std::pair{0, QStringLiteral("0 local model files measured")},
                                        std::pair{1, QStringLiteral("1 local model file measured")},
                                        std::pair{2, QStringLiteral("2 local model files measured")}})
        EXPECT_EQ(ArchiveHealthView::fileCountDetail(count), detail);
}

// Four records, each in a different state, so that every tile's figure can be told from a simple
// count of the records.
TEST_F(ArchiveHealthViewTest, TheOverviewCountsAnItemInEveryTileItBelongsTo)
{
    mediaFile(QStringLiteral("kept.m4a"));
    save(QStringLiteral("Partly missing"), {QStringLiteral("kept.m4a"), QStringLiteral("gone.m4a")});
    save(QStringLiteral("Reachable"), {QStringLiteral("kept.m4a")});
    save(QStringLiteral("Text only"));
    // Valid JSON, but a list and not a transcript: being parseable does not make a record
    // readable.
    ASSERT_TRUE(writeFileAtomically(QDir(fixture.archive).filePath(QStringLiteral("Transcripts/Broken.quorvane.json")),
                                    "[]"));
    QCoro::waitFor(archiveHealth->refresh());
    const auto screen = showScreen();
    QStringList values;
    // Takes the tiles of both kinds; the five summary tiles come first, and the check below looks
    // only at those.
    for (const ArchiveMetricTile *tile : screen->findChildren<ArchiveMetricTile *>())
        values.append(tile->value());
    // A record with a reachable and a missing file counts in both media tiles; the invalid record in neither.
    EXPECT_EQ(values.mid(0, 5), (QStringList{QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("1"),
                                             QStringLiteral("2"), QStringLiteral("1")}));
}

// Follows the button and the notes through a held inspection, then counts that each later showing
// or click asks exactly once more.
TEST_F(ArchiveHealthViewTest, AnEmptySnapshotIsInspectedOnShowingWithProgressInTheHeaderAndTheRecords)
{
    // With no permits the first inspection stays held until the test releases it, which gives time
    // to look at the progress.
    auto inspector = std::make_shared<GatedInspector>(std::make_shared<FixedInspector>(ArchiveHealthSnapshot::empty()), 0);
    useInspector(inspector);
    const auto screen = showScreen();
    ASSERT_TRUE(archiveHealth->isRefreshing()) << "shown with nothing inspected, the screen asks";
    // The controller says it is refreshing before the inspecting thread has begun; this waits
    // until that thread is inside the inspection.
    ASSERT_TRUE(waitUntil([&] { return inspector->calls.loadRelaxed() == 1; }));
    QCoreApplication::processEvents();

    QPushButton *refresh = screen->findChild<QPushButton *>(QStringLiteral("refreshArchiveHealth"));
    // No second inspection can be asked for by the button while one runs.
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(refresh->accessibleName(), QStringLiteral("Refreshing Archive Health"));
    EXPECT_EQ(refresh->accessibleDescription(),
              QStringLiteral("Rechecks local transcript records, referenced media, and measured storage"));
    EXPECT_TRUE(isShown(*screen, QStringLiteral("Inspecting local archive files…")));
    // While the first inspection runs it is not yet known that there are no records, so the screen
    // must not say so.
    EXPECT_FALSE(isShown(*screen, QStringLiteral("No Saved Transcript Records")));

    // Lets the held inspection go; the end of it reaches the controller through the event loop,
    // which the wait below turns.
    inspector->released.release();
    ASSERT_TRUE(waitUntil([&] { return !archiveHealth->isRefreshing(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(refresh->text(), QStringLiteral("Refresh"));
    EXPECT_TRUE(isShown(*screen, QStringLiteral("No Saved Transcript Records")));

    // Still empty: shown again, the screen asks again; the Refresh button asks as well.
    screen->hide();
    // Two permits ahead of time: one for the inspection that the showing asks for and one for the
    // click on Refresh.
    inspector->released.release(2);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !archiveHealth->isRefreshing(); }));
    // One inspection for the first showing and one for the second.
    EXPECT_EQ(inspector->calls.loadRelaxed(), 2);
    QCoreApplication::processEvents();
    refresh->click();
    ASSERT_TRUE(waitUntil([&] { return !archiveHealth->isRefreshing(); }));
    // The click adds the third, which uses up the last permit.
    EXPECT_EQ(inspector->calls.loadRelaxed(), 3);
}

TEST_F(ArchiveHealthViewTest, WhileARefreshRunsOverRecordsTheRowsStayUntilTheNewSnapshotArrives)
{
    // The real inspection behind a single permit: the first refresh passes through, the second is
    // held until it is released.
    auto inspector = std::make_shared<GatedInspector>(std::make_shared<ArchiveHealthInspector>(fixture.archive), 1);
    useInspector(inspector);
    save(QStringLiteral("Weekly"));
    QCoro::waitFor(archiveHealth->refresh());
    const auto screen = showScreen();
    // Saved after the first inspection, so only the second can find it.
    save(QStringLiteral("Planning"));

    // Returns at once; waiting for this refresh here would never end, since it is held until the
    // release below.
    archiveHealth->refreshInBackground();
    ASSERT_TRUE(waitUntil([&] { return inspector->calls.loadRelaxed() == 2; }));
    QCoreApplication::processEvents();
    // The row of the first inspection is still there, although the archive already holds two
    // records.
    EXPECT_EQ(screen->recordList()->recordModel()->rowCount(), 1);
    // The progress line stands in for records that are not there yet; with rows to show, only the
    // disabled button tells of the refresh.
    EXPECT_FALSE(isShown(*screen, QStringLiteral("Inspecting local archive files…")));
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("refreshArchiveHealth"))->isEnabled());

    inspector->released.release();
    ASSERT_TRUE(waitUntil([&] { return !archiveHealth->isRefreshing(); }));
    QCoreApplication::processEvents();
    // Both records arrive together with the new snapshot.
    EXPECT_EQ(screen->recordList()->recordModel()->rowCount(), 2);
}


// Readied while hidden, the screen shows the last inspection before it is ever shown; shown before it is ready,
// whether by itself or along with its window, it builds what is left first: every way, the same frame.
TEST_F(ArchiveHealthViewTest, TheScreenReadiesItselfWhileHiddenAndLooksTheSameHoweverEarlyItIsShown)
{
    // Three screens over the same controllers differ only in how they come to be shown; each must
    // end in the same picture.
    save(QStringLiteral("Weekly"));
    QCoro::waitFor(archiveHealth->refresh());
    QWidget windows[3];
    ArchiveHealthView *screens[3];
    for (int index = 0; index < 3; ++index) {
        windows[index].resize(1000, 800);
        // The window is the parent and deletes its screen. The windows are locals of the test, so
        // the screens go before the controllers.
        screens[index] =
            new ArchiveHealthView(*archiveHealth, navigation(), *fixture.platform, controllers->review(), &windows[index]);
        // No layout places the screen in its window, so it gets the window's size by hand; the
        // pictures can match only at equal sizes.
        screens[index]->setGeometry(windows[index].rect());
    }
    ArchiveHealthView *readied = screens[0];
    ArchiveHealthView *shownEarly = screens[1];
    ArchiveHealthView *shownWithWindow = screens[2];

    // The window is still hidden, so this alone does not put the screen in sight; that happens as
    // the window is shown.
    shownEarly->show();
    windows[1].show();
    // No event loop has turned since, so the list cannot come from the screen's own readying in
    // the background.
    ASSERT_NE(shownEarly->recordList(), nullptr) << "built as it is shown, before any event";
    windows[2].show();
    ASSERT_NE(shownWithWindow->recordList(), nullptr) << "built as its window is shown, before any event";

    // The first screen is left alone: only turns of the event loop build it, and nothing shows it
    // in the meantime.
    ASSERT_TRUE(waitUntil([&] { return readied->isReady(); }));
    EXPECT_FALSE(readied->isVisible());
    ASSERT_NE(readied->recordList(), nullptr);
    EXPECT_EQ(readied->recordList()->recordModel()->rowCount(), 1);
    // The figures too are filled in before the first showing, and not only the list.
    EXPECT_EQ(tileTexts(*readied, ArchiveMetricTile::Kind::summary).first(),
              QStringLiteral("Transcript records: 1 / Every saved record found"));

    windows[0].show();
    readied->show();
    for (ArchiveHealthView *screen : screens)
        ASSERT_TRUE(waitUntil([&] { return screen->recordList()->isVisible() && screen->recordList()->height() > 0; }));
    // Lets the layouts and paints still waiting run, so that no screen is caught half laid out.
    QCoreApplication::processEvents();
    // The readied screen is the measure; the other two must match it pixel for pixel.
    const QImage frame = readied->grab().toImage();
    EXPECT_TRUE(shownEarly->grab().toImage() == frame);
    EXPECT_TRUE(shownWithWindow->grab().toImage() == frame);
}

// The widths a widget has each time it is shown.
class ShownWidths : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Taken at the moment the show event arrives, before later layout passes can change the
        // width. The cast holds only because the filter is put on widgets alone.
        if (event->type() == QEvent::Show)
            widths.append(static_cast<QWidget *>(watched)->width());
        // The event is passed on, so the widget behaves as it would without the filter.
        return false;
    }

    // One entry for each showing, so its size also tells how often the widget was shown.
    QList<int> widths;
};

TEST_F(ArchiveHealthViewTest, RecordsArrivingIntoTheShownScreenAppearAtTheWidthTheirCardsAreDrawnAt)
{
    // The inspection that showing the screen asks for is held, so the records arrive only after
    // the screen is laid out without them.
    auto inspector = std::make_shared<GatedInspector>(std::make_shared<ArchiveHealthInspector>(fixture.archive), 0);
    useInspector(inspector);
    save(QStringLiteral("Weekly"));
    const auto screen = showScreen();
    ArchiveHealthRecordList *list = screen->recordList();
    ASSERT_TRUE(list->isHidden()) << "nothing inspected yet";
    ShownWidths shown;
    // Put on while the list is hidden, so its first showing is the first thing recorded.
    list->installEventFilter(&shown);

    inspector->released.release();
    ASSERT_TRUE(waitUntil([&] { return !archiveHealth->isRefreshing() && list->isVisible(); }));
    // The final width counts only once the height has followed it; until then a layout pass may
    // still be due.
    ASSERT_TRUE(waitUntil([&] { return list->height() == list->heightForWidth(list->width()); }));
    // Shown at any other width, the list measured every card at that one first.
    ASSERT_EQ(shown.widths.size(), 1);
    EXPECT_EQ(shown.widths.first(), list->width());
}

} // namespace
