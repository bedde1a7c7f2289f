// The Supporting Files inspector over the review of a shown transcript, built alone, whose supporting files are
// real files in a temporary folder.

#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "QStringPrinting.h"
#include "SessionControllers.h"
#include "ShownTranscriptTestAccess.h"
#include "TranscriptBuilders.h"
#include "WorkspaceFixture.h"
#include "models/Sha256.h"
#include "platform/FileContents.h"
#include "views/inspectors/SourceArtifactCard.h"
#include "views/inspectors/SourceArtifactsView.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/BackgroundWork.h"
#include "workspace/ReviewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One cue, 38 bytes in all. The last two are 'o' and a newline, which the edit of equal size below
// builds on.
const QByteArray captions("WEBVTT\n\n00:00.000 --> 00:01.000\nHello\n");

// The record of a promotion, with what the panel shows of it.
TranscriptImportProvenance provenance(const QString &artifactID, TranscriptImportProvenance::SourceType sourceType,
                                      const QString &relativePath, bool hasMediaTimestamps)
{
    // Inside the body this name hides the function's own. Fields not set here keep their defaults.
    TranscriptImportProvenance provenance;
    provenance.sourceArtifactID = artifactID;
    provenance.sourceType = sourceType;
    provenance.relativePath = relativePath;
    provenance.hasMediaTimestamps = hasMediaTimestamps;
    return provenance;
}

// Tests write files, take snapshots of them, put those into the shown transcript with show() and
// read the cards the view makes. The view starts hidden, and a test calls view.show() itself,
// since files are not judged for a hidden view. Opening and revealing go to the fixture's
// platform, which records the paths.
class SourceArtifactsViewTest : public ::testing::Test {
protected:
    // A snapshot of the file as it is now, or of these bytes when given.
    SourceArtifact snapshot(const QString &name, std::optional<QByteArray> bytes = std::nullopt,
                            SourceArtifactKind kind = SourceArtifactKind::captions) const
    {
        const QString path = files.filePath(name);
        // Given bytes win over the file, which is then not read. So a snapshot can differ from its
        // file, or describe one that was never written. Without bytes, a file that cannot be read
        // counts as empty.
        const QByteArray content = bytes ? *bytes : readFileContents(path).value_or(QByteArray());
        SourceArtifact artifact;
        artifact.kind = kind;
        artifact.originalFileName = name;
        artifact.originalPath = path;
        artifact.relativePath = QStringLiteral("Notes/") + name;
        // Made from the relative path and the kind, so both must be set first. Two snapshots of
        // the same name and kind get the same id.
        artifact.id = SourceArtifact::identifier(artifact.relativePath, kind);
        // A fixed time. Noon UTC falls on March 2 in each zone from UTC-12 up to, but not
        // including, UTC+12, which keeps the date in the card's description steady.
        artifact.snapshotAt = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
        // Size and digest come from the same content. A grown file differs in both, an edit of
        // equal length in the digest alone.
        artifact.byteCount = content.size();
        artifact.sha256 = sha256Hex(content);
        artifact.parserVersion = SourceArtifact::currentParserVersion;
        artifact.entries = {SourceArtifactEntry{.id = QStringLiteral("1"),
                                                .timestamp = QStringLiteral("00:00"),
                                                .author = QStringLiteral("Ann"),
                                                .text = QStringLiteral("Hello")}};
        return artifact;
    }

    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    QString writeFile(const QString &name, const QByteArray &content) const
    {
        EXPECT_TRUE(writeFileAtomically(files.filePath(name), content));
        return files.filePath(name);
    }

    // Puts a transcript in place directly, with no recording, then runs the events that bring it
    // to the view. It changes what the view has to show, not whether the view is visible.
    void show(const QList<SourceArtifact> &artifacts,
              std::optional<TranscriptImportProvenance> provenance = std::nullopt)
    {
        TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/Weekly"), QStringLiteral("Weekly"));
        transcript.sourceArtifacts = artifacts;
        transcript.importProvenance = std::move(provenance);
        ShownTranscriptTestAccess::show(controllers, std::nullopt, transcript);
        QCoreApplication::processEvents();
    }

    // The view's cards once every one has judged its file and is shown. Their layout shows new cards through a
    // queued call, and a file whose worker was done before the window asked for its verdict (a busy machine can
    // hold the window that long) is judged at once, before that call has run.
    QList<SourceArtifactCard *> judgedCards()
    {
        // With no cards the condition holds at once and the list comes back empty. A wait that
        // runs out records a failure but still returns the cards, some of them perhaps not yet
        // judged.
        EXPECT_TRUE(waitUntil([&] {
            return std::ranges::all_of(view.cards(), [](const SourceArtifactCard *card) { return card->availability().has_value(); });
        }));
        EXPECT_TRUE(waitForQueuedEvents());
        return view.cards();
    }

    // Finds a button by its exact title. The failure names the title that was not found, before
    // the null pointer goes back to the caller.
    static QPushButton *button(const SourceArtifactCard *card, const QString &title)
    {
        for (QPushButton *button : card->findChildren<QPushButton *>())
            if (button->text() == title)
                return button;
        ADD_FAILURE() << "no button " << title.toStdString();
        return nullptr;
    }

    // Found by object name, so it does not depend on the text under test. Null when the card has
    // no such label.
    static SymbolLabel *availabilityLabel(const SourceArtifactCard *card)
    {
        return card->findChild<SymbolLabel *>(QStringLiteral("availability"));
    }

    // The order of these members matters: the controllers are built over the fixture, and the view
    // over both. Destruction runs backwards, so the view goes while what it refers to is still
    // there.
    WorkspaceFixture fixture;
    ReviewControllers controllers{fixture};
    QTemporaryDir files;
    SourceArtifactsView view{controllers.shownTranscript(), controllers.review(), *fixture.platform};
};

// Each case pairs a state on disk with the text, colour and buttons its card must show. The cards
// come in the order of the artifacts, so one index serves both lists.
TEST_F(SourceArtifactsViewTest, EachAvailabilityHasItsTextAndColourAndOnlyAMissingFileCannotBeOpened)
{
    struct Case {
        const char *name;
        SourceArtifact artifact;
        const char *text;
        bool isWarning;
    };
    QByteArray sameSizeEdit = captions;
    // Turns the last letter of "Hello" into a capital: index 36 of 38 bytes. The size stays 38, so
    // the digest alone can tell this file from its snapshot. The copy detaches on writing, and the
    // shared captions stay as they are.
    sameSizeEdit[sameSizeEdit.size() - 2] = 'O';
    writeFile(QStringLiteral("current.vtt"), captions);
    writeFile(QStringLiteral("edited.vtt"), sameSizeEdit);
    writeFile(QStringLiteral("grown.vtt"), captions + "More\n");
    // A folder stands where the file was. It exists, so it counts as changed and not as missing,
    // and can still be revealed.
    ASSERT_TRUE(QDir().mkpath(files.filePath(QStringLiteral("folder.vtt"))));
    const QList<Case> cases{
        {"current", snapshot(QStringLiteral("current.vtt")), "Snapshot matches source", false},
        {"edited in place", snapshot(QStringLiteral("edited.vtt"), captions), "Source changed since snapshot", true},
        {"grown", snapshot(QStringLiteral("grown.vtt"), captions), "Source changed since snapshot", true},
        {"a folder", snapshot(QStringLiteral("folder.vtt"), captions), "Source changed since snapshot", true},
        {"deleted", snapshot(QStringLiteral("deleted.vtt"), captions), "Source file is missing", true},
    };
    QList<SourceArtifact> artifacts;
    for (const Case &testCase : cases)
        artifacts.append(testCase.artifact);
    view.resize(330, 800);
    view.show();
    show(artifacts);

    const QList<SourceArtifactCard *> cards = judgedCards();
    ASSERT_EQ(cards.size(), cases.size());
    const QPalette palette = QApplication::palette();
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &testCase = cases[index];
        SourceArtifactCard *card = cards[index];
        SCOPED_TRACE(testCase.name);
        EXPECT_FALSE(card->isExpanded()) << "every card starts closed";
        // The label is checked for visibility, so the card has to be open first.
        card->setExpanded(true);
        SymbolLabel *label = availabilityLabel(card);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QString::fromUtf8(testCase.text));
        EXPECT_EQ(label->palette().color(QPalette::WindowText),
                  testCase.isWarning ? Style::warning(palette) : Style::secondaryText(palette));

        // A changed source can still be opened and revealed. Both buttons are off just for the
        // file that was never written.
        const bool isThere = QString::fromUtf8(testCase.name) != QStringLiteral("deleted");
        EXPECT_EQ(button(card, QStringLiteral("Open"))->isEnabled(), isThere);
        EXPECT_EQ(button(card, QStringLiteral("Reveal"))->isEnabled(), isThere);
    }

    // Cards 1 and 3 are the edited file and the folder. The lists are compared whole, so each
    // click must reach the platform once and with its own path, and judging or expanding the cards
    // must not have opened anything.
    QTest::mouseClick(button(cards[1], QStringLiteral("Open")), Qt::LeftButton);
    QTest::mouseClick(button(cards[3], QStringLiteral("Reveal")), Qt::LeftButton);
    EXPECT_EQ(fixture.platform->openedPaths, QStringList{files.filePath(QStringLiteral("edited.vtt"))});
    EXPECT_EQ(fixture.platform->revealedFiles, QStringList{files.filePath(QStringLiteral("folder.vtt"))});
}

TEST_F(SourceArtifactsViewTest, APipeAtAFilesPathLeavesTheWindowResponsive)
{
    const QString pipe = files.filePath(QStringLiteral("chat.txt"));
    // Opening a pipe for reading waits until somebody opens it for writing, and nobody does here.
    // A plain open on the window's thread would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A large file of the snapshot's size is hashed away from the window, while the window goes on.
    const QByteArray large(32 * 1024 * 1024, 'x');
    writeFile(QStringLiteral("large.txt"), large);
    // Started after the large file is written, so that writing 32 MiB does not count against the
    // limit.
    QElapsedTimer clock;
    clock.start();
    view.show();
    // The bytes are given, so the helper does not try to read the pipe itself.
    show({snapshot(QStringLiteral("chat.txt"), QByteArray("Ann: hi\n"), SourceArtifactKind::chat),
          snapshot(QStringLiteral("large.txt"), large, SourceArtifactKind::text)});
    EXPECT_LT(clock.elapsed(), 2000) << "nobody writes to the pipe, and the window never waits for it";

    // A zero timer fires from the event loop, so its tick within a second shows that the loop
    // still turns while the files are being judged.
    bool hasTicked = false;
    QTimer::singleShot(0, [&] { hasTicked = true; });
    EXPECT_TRUE(waitUntil([&] { return hasTicked; }, 1000));
    const QList<SourceArtifactCard *> cards = judgedCards();
    ASSERT_EQ(cards.size(), 2);
    // Something exists at the path, so the verdict is "changed" and not "missing". The large file
    // has the snapshot's size and content, and comes out as current.
    EXPECT_EQ(cards[0]->availability(), SourceArtifactAvailability::changed);
    EXPECT_EQ(availabilityLabel(cards[0])->text(), QStringLiteral("Source changed since snapshot"));
    EXPECT_EQ(cards[1]->availability(), SourceArtifactAvailability::current);
}

TEST_F(SourceArtifactsViewTest, ACardListsTheFirstEightyEntriesOrItsParseError)
{
    // Replaces the snapshot's single entry by numbered ones. Odd numbers get a timestamp and even
    // ones none: entry 79 has "01:79", entry 80 has no time. The markup in the text is there to
    // show whether it is escaped.
    const auto withEntries = [&](const QString &name, int count) {
        writeFile(name, captions);
        SourceArtifact artifact = snapshot(name);
        artifact.entries.clear();
        for (int number = 1; number <= count; ++number)
            artifact.entries.append(SourceArtifactEntry{.id = QString::number(number),
                                     .timestamp = number % 2 ? std::optional(QStringLiteral("01:%1").arg(number)) : std::nullopt,
                                     .author = std::nullopt,
                                     .text = QStringLiteral("Entry %1 <b>as typed</b>.").arg(number)});
        return artifact;
    };
    // Given three entries as well, so that their absence from the card is due to the parse error
    // and not to an empty list.
    SourceArtifact broken = withEntries(QStringLiteral("broken.srt"), 3);
    broken.parseError = QStringLiteral("The caption file has no cues.");
    view.show();
    // One list well over the limit of 80 and one exactly at it, where the last entry must still
    // appear.
    show({withEntries(QStringLiteral("long.vtt"), 200), withEntries(QStringLiteral("short.vtt"), 80), broken});

    const QList<SourceArtifactCard *> cards = view.cards();
    ASSERT_EQ(cards.size(), 3);
    for (SourceArtifactCard *card : cards)
        card->setExpanded(true);
    // A missing label and an empty one both give an empty string, so the check beside the parse
    // error accepts either.
    const auto entriesText = [](const SourceArtifactCard *card) {
        const auto *entries = card->findChild<QLabel *>(QStringLiteral("entries"));
        return entries ? entries->text() : QString();
    };
    // Entry 80 is the last one shown, with its tags escaped so that they read as typed instead of
    // turning the text bold.
    EXPECT_TRUE(entriesText(cards[0]).contains(QStringLiteral("Entry 80 &lt;b&gt;as typed&lt;/b&gt;.")));
    EXPECT_FALSE(entriesText(cards[0]).contains(QStringLiteral("Entry 81 ")));
    EXPECT_TRUE(entriesText(cards[0]).contains(QStringLiteral("01:79")));
    // The space after the number matters: without it, "Entry 1" would also be found in "Entry 10".
    EXPECT_TRUE(entriesText(cards[1]).contains(QStringLiteral("Entry 1 ")));
    EXPECT_TRUE(entriesText(cards[1]).contains(QStringLiteral("Entry 80 ")));

    const auto *error = cards[2]->findChild<SymbolLabel *>(QStringLiteral("parseError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("The caption file has no cues."));
    EXPECT_EQ(error->tone(), SymbolLabel::Tone::warning);
    EXPECT_EQ(entriesText(cards[2]), QString()) << "no entries beside a parse error";
}

TEST_F(SourceArtifactsViewTest, TheHeaderShowsTheFileAndTheBodyItsSnapshot)
{
    // 1500 bytes read as "1.5 kB", since the size is shown in thousands and not in units of 1024.
    writeFile(QStringLiteral("chat.txt"), QByteArray(1500, 'a'));
    view.resize(330, 600);
    view.show();
    show({snapshot(QStringLiteral("chat.txt"), std::nullopt, SourceArtifactKind::chat)});
    SourceArtifactCard *card = view.cards().value(0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(SourceArtifactCard::kindName(SourceArtifactKind::chat), QStringLiteral("Chat"));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("relativePath"))->text(), QStringLiteral("Notes/chat.txt"));
    const QString description = card->findChild<QLabel *>(QStringLiteral("snapshotDescription"))->text();
    // The start and the end of the description are checked and the time of day between them is
    // left open.
    EXPECT_TRUE(description.startsWith(QStringLiteral("Snapshot Mar 2, 2026, "))) << description.toStdString();
    EXPECT_TRUE(description.endsWith(QStringLiteral(" · parser v3 · 1.5 kB"))) << description.toStdString();

    // A click on the header opens the card, a second one closes it.
    const QPoint header(card->width() / 2, 14);
    QTest::mouseClick(card, Qt::LeftButton, {}, header);
    EXPECT_TRUE(card->isExpanded());
    QTest::mouseClick(card, Qt::LeftButton, {}, header);
    EXPECT_FALSE(card->isExpanded());
}

TEST_F(SourceArtifactsViewTest, TheSelectedCardIsTintedAndTheImportSourceMarked)
{
    // Both files hold the same bytes, so the mark and the tint cannot depend on content. What
    // tells the two apart is their name and kind, and so their id.
    writeFile(QStringLiteral("call.vtt"), captions);
    writeFile(QStringLiteral("chat.txt"), captions);
    const SourceArtifact imported = snapshot(QStringLiteral("call.vtt"));
    const SourceArtifact chat = snapshot(QStringLiteral("chat.txt"), std::nullopt, SourceArtifactKind::chat);
    view.show();
    // The provenance carries the id of the first artifact, which is the card that must bear the
    // import mark.
    show({imported, chat},
         provenance(imported.id, TranscriptImportProvenance::SourceType::vtt, imported.relativePath, true));
    const QList<SourceArtifactCard *> cards = view.cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_NE(cards[0]->findChild<QLabel *>(QStringLiteral("importSource")), nullptr);
    EXPECT_EQ(cards[1]->findChild<QLabel *>(QStringLiteral("importSource")), nullptr);
    EXPECT_FALSE(cards[0]->isSelected());
    EXPECT_FALSE(cards[1]->isSelected());

    // Opened before the selection changes, so that cards rebuilt for the new highlight would show
    // up as closed again.
    cards[1]->setExpanded(true);
    controllers.review().setSelectedSourceArtifactID(chat.id);
    QCoreApplication::processEvents();
    EXPECT_FALSE(cards[0]->isSelected());
    EXPECT_TRUE(cards[1]->isSelected());
    // The lists hold pointers, so equality means the very same widgets and not just cards of equal
    // content.
    EXPECT_EQ(view.cards(), cards) << "a new highlight keeps the cards as they are";
    EXPECT_TRUE(cards[1]->isExpanded());
}

TEST_F(SourceArtifactsViewTest, TheProvenanceBoxTellsWhereAnImportCameFrom)
{
    view.show();
    // These look the labels up anew on each call, so they still find the right one if the view
    // replaces a label between two calls to show().
    const auto provenanceLine = [&] { return view.findChild<QLabel *>(QStringLiteral("provenanceLine")); };
    const auto noTimestamps = [&] { return view.findChild<SymbolLabel *>(QStringLiteral("noMediaTimestamps")); };
    const auto emptyState = [&] { return view.findChild<QLabel *>(QStringLiteral("description")); };

    // Nothing open: the title, the explanation and an empty list.
    QCoreApplication::processEvents();
    EXPECT_FALSE(provenanceLine()->isVisible());
    EXPECT_FALSE(emptyState()->isVisible());
    EXPECT_TRUE(view.findChild<QScrollArea *>()->isVisible());
    EXPECT_TRUE(view.cards().isEmpty());

    // No artifact is listed, so the id "gone" matches nothing. The line must come from the
    // provenance record alone, and the empty list gives way to the explanation.
    show({}, provenance(QStringLiteral("gone"), TranscriptImportProvenance::SourceType::text,
                        QStringLiteral("Notes/call.txt"), false));
    EXPECT_TRUE(provenanceLine()->isVisible());
    EXPECT_EQ(provenanceLine()->text(), QStringLiteral("Plain text · Notes/call.txt · not generated by Quorvane"));
    EXPECT_TRUE(noTimestamps()->isVisible());
    EXPECT_EQ(noTimestamps()->text(), QStringLiteral("The imported file has no recognized media timestamps. Playback "
                                                     "seeking from transcript rows is unavailable."));
    EXPECT_TRUE(emptyState()->isVisible());
    EXPECT_EQ(emptyState()->text(), QStringLiteral("No caption, chat, or text files were detected beside this recording."));
    EXPECT_FALSE(view.findChild<QScrollArea *>()->isVisible());

    // A second provenance takes the place of the first. This one has media timestamps, so the note
    // about them must disappear again.
    show({}, provenance(QStringLiteral("gone"), TranscriptImportProvenance::SourceType::srt, QStringLiteral("call.srt"),
                        true));
    EXPECT_EQ(provenanceLine()->text(), QStringLiteral("SRT · call.srt · not generated by Quorvane"));
    EXPECT_FALSE(noTimestamps()->isVisible());
}

TEST_F(SourceArtifactsViewTest, TheFilesAreJudgedAgainWhenTheInspectorIsShownAgain)
{
    const QString path = writeFile(QStringLiteral("call.vtt"), captions);
    // Set while the view is still hidden. The cards have to wait until it is first shown.
    show({snapshot(QStringLiteral("call.vtt"))});
    EXPECT_TRUE(view.cards().isEmpty()) << "no file is read for an inspector nobody sees";
    view.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(judgedCards().value(0)->availability(), SourceArtifactAvailability::current);

    ASSERT_TRUE(QFile::remove(path));
    // Hiding and showing again is what brings about the new judgement. The transcript and its
    // snapshot stay the same throughout.
    view.hide();
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(judgedCards().value(0)->availability(), SourceArtifactAvailability::missing);
}

TEST_F(SourceArtifactsViewTest, AnEarlierJudgementThatEndsLateDoesNotOverrideTheLatest)
{
    // Long enough to read that the file is gone, and judged again, before its first digest ends.
    const QByteArray large(32 * 1024 * 1024, 'x');
    // The file matches its snapshot in size and content, so the first judgement, once its digest
    // of 32 MiB ends, can come out as current.
    const QString path = writeFile(QStringLiteral("large.txt"), large);
    view.show();
    show({snapshot(QStringLiteral("large.txt"), large, SourceArtifactKind::text)});
    ASSERT_EQ(view.cards().size(), 1);

    // Removed while the first digest may still be running. A worker that already has the file open
    // can read it to the end on a POSIX system, and then reports a match for a file that is gone.
    ASSERT_TRUE(QFile::remove(path));
    view.hide();
    view.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(judgedCards().value(0)->availability(), SourceArtifactAvailability::missing);
    // Blocks until the pool's workers are done, the first digest among them. The events after it
    // then deliver any result still queued for the window. Without both steps the last check could
    // run before the late verdict arrives, and would prove nothing.
    backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.cards().value(0)->availability(), SourceArtifactAvailability::missing);
}

} // namespace
