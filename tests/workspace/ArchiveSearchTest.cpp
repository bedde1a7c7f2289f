// Searching the saved transcripts of a real archive in a private home through the view model.

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "HeldFile.h"
#include "QStringPrinting.h"
#include "RecordingListTest.h"
#include "SearchableArchiveTest.h"
#include "StatusLineReading.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "services/PersonStore.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptStore.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllers.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>

namespace {

class ArchiveSearchTest : public SearchableArchiveTest {};

TEST_F(ArchiveSearchTest, StatusTextsDescribeTheArchiveOrTheSearchInSingularAndPlural)
{
    search().refreshSavedTranscriptCount();
    ASSERT_TRUE(waitForBackgroundWork());
    controllers->navigation().showArchiveSearch();
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("No saved transcripts yet"));

    save(1, QStringLiteral("[00:00] Speaker 1\nThe budget is approved."));
    search().refreshSavedTranscriptCount();
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(search().archiveSearchStatusText(), QStringLiteral("1 saved transcript available"));
    save(2, QStringLiteral("[00:00] Speaker 1\nThe budget needs work."));

    struct Case {
        QString query;
        QString status;
        QString archiveText;
    };
    const Case cases[] = {
        {QStringLiteral("approved"), QStringLiteral("1 archive result found"), QStringLiteral("1 saved transcript found")},
        {QStringLiteral("BUDGET"), QStringLiteral("2 archive results found"), QStringLiteral("2 saved transcripts found")},
        {QStringLiteral("nowhere"), QStringLiteral("0 archive results found"), QStringLiteral("No saved transcripts found")},
    };
    for (const Case &searched : cases) {
        searchFor(searched.query);
        EXPECT_EQ(controllers->statusAlerts().statusText(), searched.status) << searched.query.toStdString();
        EXPECT_EQ(search().archiveSearchStatusText(), searched.archiveText) << searched.query.toStdString();
    }
    // The search recounted the archive before it ran.
    EXPECT_EQ(search().savedTranscriptCount(), 2);

    // Blanks alone are no search: nothing found, the status line left alone, the archive described again.
    searchFor(QStringLiteral(" \t\n"));
    EXPECT_TRUE(search().archiveSearchResults().isEmpty());
    EXPECT_EQ(search().archiveSearchSelectionIndex(), std::nullopt);
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("0 archive results found"));
    EXPECT_EQ(search().archiveSearchStatusText(), QStringLiteral("2 saved transcripts available"));
}

TEST_F(ArchiveSearchTest, APersonFilterAloneIsASearchOfItsOwn)
{
    const Result<Person> ana = store.personStore()->create(QStringLiteral("Ana"), std::nullopt, fixture.now);
    ASSERT_TRUE(ana);
    TranscriptDocument linked = transcriptOf(QStringLiteral("/meetings/Linked"), QStringLiteral("Linked"));
    linked.speakerPersonIDs = {{QStringLiteral("Speaker 1"), ana->id}};
    ASSERT_TRUE(store.transcripts().save(linked));
    save(2, QStringLiteral("[00:00] Speaker 1\nNobody linked here."));

    filterByPerson(ana->id);
    ASSERT_EQ(search().archiveSearchResults().size(), 1);
    EXPECT_EQ(search().archiveSearchResults().first().title, QStringLiteral("Linked"));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("1 archive result found"));

    // With a query as well, both must hold.
    searchFor(QStringLiteral("linked here"));
    EXPECT_TRUE(search().archiveSearchResults().isEmpty());
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("0 archive results found"));
}

TEST_F(ArchiveSearchTest, TheHighlightStartsAtTheFirstResultAndStaysWithinTheList)
{
    search().moveArchiveSearchSelection(1);
    EXPECT_EQ(search().archiveSearchSelectionIndex(), std::nullopt);

    for (int number = 1; number <= 3; ++number)
        save(number, QStringLiteral("[00:00] Speaker 1\nQuarterly review."));
    searchFor(QStringLiteral("quarterly"));
    ASSERT_EQ(search().archiveSearchResults().size(), 3);
    EXPECT_EQ(search().archiveSearchSelectionIndex(), 0);

    const std::pair<qsizetype, qsizetype> moves[] = {
        {-1, 0}, {1, 1}, {1, 2}, {1, 2}, {std::numeric_limits<qsizetype>::min(), 0}, {std::numeric_limits<qsizetype>::max(), 2}};
    for (const auto &[step, expected] : moves) {
        search().moveArchiveSearchSelection(step);
        EXPECT_EQ(search().archiveSearchSelectionIndex(), expected) << step;
    }
    search().setArchiveSearchSelectionIndex(std::nullopt);
    search().moveArchiveSearchSelection(1);
    EXPECT_EQ(search().archiveSearchSelectionIndex(), 1);

    searchFor(QStringLiteral("no such words"));
    EXPECT_EQ(search().archiveSearchSelectionIndex(), std::nullopt);
    search().moveArchiveSearchSelection(-1);
    EXPECT_EQ(search().archiveSearchSelectionIndex(), std::nullopt);
}

TEST_F(ArchiveSearchTest, OpeningAResultShowsItsTranscriptAndHighlightsTheFileThatMatched)
{
    const TranscriptDocument older = save(1, QStringLiteral("[00:00] Speaker 1\nThe launch slips."));
    save(2, QStringLiteral("[00:00] Speaker 1\nNothing about it."), {captionsHolding(QStringLiteral("launch date moved"))});
    controllers->navigation().showArchiveSearch();
    searchFor(QStringLiteral("launch"));
    const QList<TranscriptSearchResult> results = search().archiveSearchResults();
    ASSERT_EQ(results.size(), 2);
    ASSERT_TRUE(results.first().sourceArtifactID) << "the newer meeting matched in its captions only";

    search().moveArchiveSearchSelection(1);
    QCoro::waitFor(search().openSelectedArchiveSearchResult());
    ASSERT_TRUE(controllers->shownTranscript().transcript());
    EXPECT_EQ(controllers->shownTranscript().transcript()->title, older.title);
    EXPECT_EQ(controllers->review().selectedSourceArtifactID(), std::nullopt);
    EXPECT_EQ(search().archiveSearchSelectionIndex(), 1);
    EXPECT_FALSE(controllers->navigation().isViewingArchiveSearch());
    EXPECT_FALSE(controllers->navigation().isViewingArchiveHealth());
    EXPECT_TRUE(controllers->navigation().isViewingArchiveSearchResult());
    EXPECT_FALSE(controllers->navigation().isViewingArchiveHealthResult());
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Saved transcript opened"));
    EXPECT_EQ(controllers->statusAlerts().errorMessage(), std::nullopt);

    QCoro::waitFor(search().openArchiveSearchResult(results.first()));
    EXPECT_EQ(controllers->review().selectedSourceArtifactID(), results.first().sourceArtifactID);
    EXPECT_EQ(search().archiveSearchSelectionIndex(), 0);

    // A result that is no longer listed still opens, as its file now holds it; nothing is highlighted.
    TranscriptDocument sample = transcriptOf(QStringLiteral("/meetings/Sample"), QStringLiteral("Sample"));
    sample.origin = TranscriptDocument::Origin::sample;
    const Result<QString> sampleFile = store.transcripts().saveSample(sample);
    ASSERT_TRUE(sampleFile);
    TranscriptSearchResult unlisted = results.first();
    unlisted.id = QStringLiteral("gone");
    unlisted.transcriptURL = *sampleFile;
    QCoro::waitFor(search().openArchiveSearchResult(unlisted));
    EXPECT_EQ(search().archiveSearchSelectionIndex(), std::nullopt);
    EXPECT_EQ(controllers->shownTranscript().transcript()->title, QStringLiteral("Sample"));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Included sample opened"));

    // One whose file went since it was found leaves the shown transcript as it was and says why.
    ASSERT_TRUE(QFile::remove(*sampleFile));
    QCoro::waitFor(search().openArchiveSearchResult(unlisted));
    EXPECT_EQ(controllers->shownTranscript().transcript()->title, QStringLiteral("Sample"));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Saved transcript could not be loaded"));
    EXPECT_TRUE(controllers->statusAlerts().errorMessage());
    controllers->statusAlerts().setErrorMessage(std::nullopt);

    // Typing while a result is open goes back to the list and searches again.
    searchFor(QStringLiteral("launch slips"));
    EXPECT_FALSE(controllers->navigation().isViewingArchiveSearchResult());
    EXPECT_EQ(search().archiveSearchResults().size(), 1);
}

// A query typed and entered at once opens that query's first hit once it is read, never the hit of the query
// before; a key typed after the Enter searches anew and opens nothing, whether the hits or the opened hit's file
// were still being read. The workers are held, so that each key comes while that reading waits.
TEST_F(ArchiveSearchTest, AnEnterBeforeTheHitsAreReadOpensTheFirstHitOfWhatWasTyped)
{
    save(1, QStringLiteral("[00:00] Speaker 1\nThe launch slips."));
    save(2, QStringLiteral("[00:00] Speaker 1\nHiring starts in May."));
    const auto shownTitle = [&]() -> std::optional<QString> {
        const std::optional<TranscriptDocument> &shown = controllers->shownTranscript().transcript();
        return shown ? std::optional(shown->title) : std::nullopt;
    };
    controllers->navigation().showArchiveSearch();
    searchFor(QStringLiteral("launch"));
    ASSERT_EQ(search().archiveSearchResults().size(), 1);

    HeldWorkers searchingHiring;
    search().updateArchiveSearchQuery(QStringLiteral("hiring"));
    QCoro::waitFor(search().openSelectedArchiveSearchResult());
    ASSERT_TRUE(search().isSearching());
    searchingHiring.release();
    ASSERT_TRUE(waitUntil([&] { return shownTitle().has_value(); }));
    EXPECT_EQ(shownTitle(), QStringLiteral("Meeting 2"));
    EXPECT_TRUE(controllers->navigation().isViewingArchiveSearchResult());
    EXPECT_TRUE(waitForBackgroundWork());

    // The list closes the opened hit; the Enter waits for the hits of "launc", which the next key makes stale.
    controllers->navigation().showArchiveSearch();
    HeldWorkers searchingLaunc;
    search().updateArchiveSearchQuery(QStringLiteral("launc"));
    QCoro::waitFor(search().openSelectedArchiveSearchResult());
    search().updateArchiveSearchQuery(QStringLiteral("launch"));
    searchingLaunc.release();
    ASSERT_TRUE(waitUntil([&] { return !search().isSearching(); }));
    EXPECT_TRUE(waitForBackgroundWork());
    ASSERT_EQ(search().archiveSearchResults().size(), 1);
    EXPECT_EQ(shownTitle(), std::nullopt);
    EXPECT_TRUE(controllers->navigation().isViewingArchiveSearch());

    // The Enter opens the hit shown, and a key comes while its file is read.
    HeldWorkers readingTheHit;
    QCoro::Task<> opening = search().openSelectedArchiveSearchResult();
    search().updateArchiveSearchQuery(QStringLiteral("launc"));
    readingTheHit.release();
    QCoro::waitFor(std::move(opening));
    ASSERT_TRUE(waitUntil([&] { return !search().isSearching(); }));
    EXPECT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(shownTitle(), std::nullopt);
    EXPECT_TRUE(controllers->navigation().isViewingArchiveSearch());
    EXPECT_NE(controllers->statusAlerts().statusText(), QStringLiteral("Saved transcript opened"));
}

// A hit opens under the same bound as its recording: one whose file is larger is refused with the reason, and the
// transcript shown stays. The bound is small here, so that a few kilobytes of text cross it.
TEST_F(ArchiveSearchTest, AHitTooLargeToOpenIsRefusedWithTheReasonAndTheShownTranscriptStays)
{
    const QString sentence = QStringLiteral("The launch slips again. ");
    save(1, QStringLiteral("[00:00] Speaker 1\n") + sentence);
    save(2, QStringLiteral("[00:00] Speaker 1\n") + sentence.repeated(400));
    WorkspaceCollaborators collaborators = fixture.collaborators();
    collaborators.largestOpenedTranscriptSize = 4096;
    controllers = fixture.makeControllers(std::move(collaborators));
    store = controllers->store();
    controllers->navigation().showArchiveSearch();
    searchFor(QStringLiteral("launch"));
    ASSERT_TRUE(waitUntil([&] { return search().archiveSearchResults().size() == 2; }));
    const QList<TranscriptSearchResult> results = search().archiveSearchResults();
    const auto hitOf = [&](const QString &title) {
        return *std::ranges::find(results, title, &TranscriptSearchResult::title);
    };
    const TranscriptSearchResult small = hitOf(QStringLiteral("Meeting 1"));
    const TranscriptSearchResult large = hitOf(QStringLiteral("Meeting 2"));
    ASSERT_LT(QFileInfo(small.transcriptURL).size(), 4096);
    ASSERT_GT(QFileInfo(large.transcriptURL).size(), 4096);
    const QByteArray largeBytes = readFileContents(large.transcriptURL).value();

    QCoro::waitFor(search().openArchiveSearchResult(small));
    ASSERT_TRUE(controllers->shownTranscript().transcript());
    QCoro::waitFor(search().openArchiveSearchResult(large));
    EXPECT_EQ(controllers->shownTranscript().transcript()->title, QStringLiteral("Meeting 1"));
    expectRefusedAsTooLarge(controllers->statusAlerts(), 4096, large.transcriptURL);
    EXPECT_EQ(readFileContents(large.transcriptURL).value(), largeBytes) << "the refused file was changed";
}

// A screen that follows the archive screen reads the rest of the workspace as it turns: by then the opened hit is
// the shown transcript, with the file it was found in and its row highlighted, and the status line follows.
TEST_F(ArchiveSearchTest, TheScreenTurnsToAnOpenedHitOnceTheHitIsShown)
{
    save(1, QStringLiteral("[00:00] Speaker 1\nThe launch slips."));
    save(2, QStringLiteral("[00:00] Speaker 1\nNothing about it."), {captionsHolding(QStringLiteral("launch date moved"))});
    controllers->navigation().showArchiveSearch();
    searchFor(QStringLiteral("launch"));
    const QList<TranscriptSearchResult> results = search().archiveSearchResults();
    ASSERT_EQ(results.size(), 2);
    ASSERT_TRUE(results.first().sourceArtifactID);
    search().setArchiveSearchSelectionIndex(1);

    struct AtTurn {
        std::optional<QString> title;
        std::optional<QString> sourceArtifactID;
        std::optional<qsizetype> selection;
        QString status;
    };
    std::optional<AtTurn> seen;
    QObject::connect(&controllers->navigation(), &WorkspaceNavigationController::archiveScreenChanged,
                     &controllers->navigation(), [&] {
                         const std::optional<TranscriptDocument> &shown = controllers->shownTranscript().transcript();
                         seen = AtTurn{.title = shown ? std::optional(shown->title) : std::nullopt,
                                       .sourceArtifactID = controllers->review().selectedSourceArtifactID(),
                                       .selection = search().archiveSearchSelectionIndex(),
                                       .status = controllers->statusAlerts().statusText()};
                     });
    QCoro::waitFor(search().openArchiveSearchResult(results.first()));

    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, QStringLiteral("Meeting 2"));
    EXPECT_EQ(seen->sourceArtifactID, results.first().sourceArtifactID);
    EXPECT_EQ(seen->selection, 0);
    EXPECT_EQ(seen->status, QStringLiteral("2 archive results found"));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Saved transcript opened"));
}

// The file is read away from the window: whatever the user did meanwhile wins over an open still reading.
TEST_F(ArchiveSearchTest, AnOpenOvertakenWhileItsFileIsReadIsNotShown)
{
    save(1, QStringLiteral("[00:00] Speaker 1\nThe launch slips."));
    save(2, QStringLiteral("[00:00] Speaker 1\nThe launch holds."));
    controllers->navigation().showArchiveSearch();
    searchFor(QStringLiteral("launch"));
    const QList<TranscriptSearchResult> results = search().archiveSearchResults();
    ASSERT_EQ(results.size(), 2);

    QCoro::Task<> overtaken = search().openArchiveSearchResult(results.at(0));
    QCoro::waitFor(search().openArchiveSearchResult(results.at(1)));
    QCoro::waitFor(std::move(overtaken));
    ASSERT_TRUE(controllers->shownTranscript().transcript());
    EXPECT_EQ(controllers->shownTranscript().transcript()->recordingFolderPath, results.at(1).recordingFolderPath);
    EXPECT_EQ(search().archiveSearchSelectionIndex(), 1);

    controllers->navigation().returnToArchiveSearchResults();
    QCoro::Task<> abandoned = search().openArchiveSearchResult(results.at(0));
    controllers->navigation().showArchiveHealth();
    QCoro::waitFor(std::move(abandoned));
    EXPECT_TRUE(controllers->navigation().isViewingArchiveHealth());
    EXPECT_FALSE(controllers->navigation().isViewingArchiveSearchResult());
}

TEST_F(ArchiveSearchTest, OpeningATranscriptLinkedToAMissingPersonShowsTheWarning)
{
    const QUuid missing = QUuid::fromString(QStringLiteral("{6a2f41f5-0b9e-4a59-8a8d-3c9a4f2f9b10}"));
    TranscriptDocument linked = transcriptOf(QStringLiteral("/meetings/Linked"), QStringLiteral("Linked"));
    linked.speakerPersonIDs = {{QStringLiteral("Speaker 1"), missing}};
    ASSERT_TRUE(store.transcripts().save(linked));
    openFirstSearchResult(QStringLiteral("good morning"));
    ASSERT_TRUE(controllers->shownTranscript().transcript());
    EXPECT_EQ(controllers->shownTranscript().transcript()->speakerPersonIDs, linked.speakerPersonIDs);
    EXPECT_EQ(
        controllers->statusAlerts().errorMessage(),
        QStringLiteral("A speaker assignment references a missing Person (6A2F41F5-0B9E-4A59-8A8D-3C9A4F2F9B10)."));
}

TEST_F(ArchiveSearchTest, ClearingResetsTheSearchWithoutSearchingAndKeepsTheScreen)
{
    save(1, QStringLiteral("[00:00] Speaker 1\nThe budget."));
    controllers->navigation().showArchiveSearch();
    openFirstSearchResult(QStringLiteral("budget"));
    ASSERT_TRUE(waitForBackgroundWork());
    save(2, QStringLiteral("[00:00] Speaker 1\nAnother one."));

    search().clearArchiveSearch();
    EXPECT_EQ(search().archiveSearchQuery(), QString());
    EXPECT_EQ(search().archiveSearchPersonID(), std::nullopt);
    EXPECT_TRUE(search().archiveSearchResults().isEmpty());
    EXPECT_EQ(search().archiveSearchSelectionIndex(), std::nullopt);
    EXPECT_FALSE(controllers->navigation().isViewingArchiveSearchResult());
    EXPECT_FALSE(controllers->navigation().isViewingArchiveHealthResult());
    EXPECT_FALSE(controllers->navigation().isViewingArchiveSearch()) << "the flags of the screens stay as they were";
    // No recount ran: the second transcript is not counted yet.
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("1 saved transcript available"));
}

TEST_F(ArchiveSearchTest, AFailedSearchEmptiesTheResultsAndSaysSo)
{
    // An archive folder that is a file cannot be searched.
    const QString blocked = QDir(fixture.archive).filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(writeFileAtomically(blocked, "not a folder"));
    WorkspaceCollaborators collaborators = fixture.collaborators();
    collaborators.store = std::make_shared<const TranscriptStore>(blocked);
    rebuildControllers(std::move(collaborators));
    controllers->statusAlerts().setErrorMessage(std::nullopt);

    searchFor(QStringLiteral("budget"));
    EXPECT_TRUE(search().archiveSearchResults().isEmpty());
    EXPECT_EQ(search().archiveSearchSelectionIndex(), std::nullopt);
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Search failed"));
    ASSERT_TRUE(controllers->statusAlerts().errorMessage());
    EXPECT_FALSE(controllers->statusAlerts().errorMessage()->isEmpty());
    EXPECT_EQ(search().savedTranscriptCount(), 0);
}

TEST_F(ArchiveSearchTest, TheBackgroundRecountCountsUserTranscriptsAndNoticesTheSample)
{
    save(1, QStringLiteral("[00:00] Speaker 1\nOne."));
    save(2, QStringLiteral("[00:00] Speaker 1\nTwo."));
    TranscriptDocument sample = transcriptOf(QStringLiteral("/samples/Product Planning"), QStringLiteral("Sample"));
    sample.origin = TranscriptDocument::Origin::sample;
    ASSERT_TRUE(store.transcripts().saveSample(sample));

    search().refreshSavedTranscriptCountInBackground();
    ASSERT_TRUE(waitUntil([&] { return search().savedTranscriptCount() == 2 && search().hasSampleArchive(); }));

    // Destroyed while counting: the count arrives to no one.
    search().refreshSavedTranscriptCountInBackground();
    controllers.reset();
    EXPECT_TRUE(waitForBackgroundWork());
}

} // namespace

namespace {

// A first start's build that is stuck reading one transcript (a file on a disk that does not answer) holds the
// index: a key typed meanwhile returns at once, leaving the status line as it was, and the search runs once it ends.
TEST_F(ArchiveSearchTest, AKeyTypedDuringTheFirstBuildDoesNotWaitForIt)
{
    for (int number = 1; number <= 3; ++number)
        save(number, QStringLiteral("[00:00] Speaker 1\nThe budget again."));
    const QStringList saved = store.archive().storedTranscriptURLs().value();
    ASSERT_EQ(saved.size(), 3);
    // Its reads go on once the key has been typed, or after two seconds when typing waits for the build.
    HeldFile held(QFileInfo(saved.first()).dir().filePath(QStringLiteral("Stuck.quorvane.json")));
    ASSERT_TRUE(held.isMade());
    // A later start, whose index has not yet compared itself with the archive.
    controllers = fixture.makeControllers();
    store = controllers->store();
    controllers->navigation().showArchiveSearch();
    search().refreshSavedTranscriptCountInBackground();
    ASSERT_TRUE(waitUntil([&] { return store.search().isSearchIndexBuilding(); }));

    QElapsedTimer typing;
    typing.start();
    search().updateArchiveSearchQuery(QStringLiteral("budget"));
    EXPECT_LT(typing.elapsed(), 1000);
    EXPECT_TRUE(search().archiveSearchResults().isEmpty());
    // Once the build has listed the three transcripts and the held file, the status line says how far it is, held
    // in one of them.
    EXPECT_TRUE(controllers->statusAlerts().statusText().startsWith(QStringLiteral("Waiting for the search index")));
    const QRegularExpression waiting(QStringLiteral("^Waiting for the search index: [0-3] of 4 transcripts indexed$"));
    EXPECT_TRUE(waitUntil([&] { return waiting.match(controllers->statusAlerts().statusText()).hasMatch(); }))
        << controllers->statusAlerts().statusText().toStdString();

    held.release();
    ASSERT_TRUE(waitUntil([&] { return search().archiveSearchResults().size() == 3; }));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("3 archive results found"));
    // The count's own pass over unreadable files finds the empty file.
    ASSERT_TRUE(waitUntil([&] { return search().unreadableTranscriptFiles().size() == 1; }));
    EXPECT_TRUE(waitForBackgroundWork());
}

// A later start's index has not compared itself with the archive yet, so counting after a save builds it, which
// reads every transcript. The count, and a search, which counts first when the stored files changed, run it on a
// worker, and the window's thread goes on while one file holds the reading.
TEST_F(ArchiveSearchTest, CountingOrSearchingAfterASaveNeverBuildsTheIndexOnTheWindowsThread)
{
    for (int number = 1; number <= 2; ++number)
        save(number, QStringLiteral("[00:00] Speaker 1\nThe budget again."));
    const QStringList saved = store.archive().storedTranscriptURLs().value();
    ASSERT_EQ(saved.size(), 2);
    const struct {
        const char *name;
        std::function<void()> act;
        std::function<bool()> isDone;
    } cases[] = {
        {"count", [&] { search().refreshSavedTranscriptCount(); },
         [&] { return search().savedTranscriptCount() >= 2; }},
        {"search", [&] { search().updateArchiveSearchQuery(QStringLiteral("budget")); },
         [&] {
             return search().archiveSearchResults().size() == 2
                 && controllers->statusAlerts().statusText() == QStringLiteral("2 archive results found");
         }},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HeldFile held(QFileInfo(saved.first()).dir().filePath(QStringLiteral("Stuck.quorvane.json")));
        ASSERT_TRUE(held.isMade());
        controllers = fixture.makeControllers();
        store = controllers->store();

        QElapsedTimer acting;
        acting.start();
        testCase.act();
        EXPECT_LT(acting.elapsed(), 1000);
        held.release();
        ASSERT_TRUE(waitUntil(testCase.isDone));
        EXPECT_TRUE(waitForBackgroundWork());
    }
}

// A key's search finds its candidates and reads its first hits on a worker: the people catalog of a person filter
// and the transcript file of a hit (a meeting of days takes longer to read than a key lasts) never hold the window.
TEST_F(ArchiveSearchTest, AKeyReadsNeitherThePeopleNorAHitsTranscriptOnTheWindowsThread)
{
    const Result<Person> ana = store.personStore()->create(QStringLiteral("Ana"), std::nullopt, fixture.now);
    ASSERT_TRUE(ana);
    TranscriptDocument linked = transcriptOf(QStringLiteral("/meetings/Linked"), QStringLiteral("Linked"));
    linked.speakerPersonIDs = {{QStringLiteral("Speaker 1"), ana->id}};
    linked.body = QStringLiteral("[00:00] Speaker 1\nThe budget again.");
    ASSERT_TRUE(store.transcripts().save(linked));
    const QStringList saved = store.archive().storedTranscriptURLs().value();
    ASSERT_EQ(saved.size(), 1);
    // Counted from what the save knew: no search has read the transcript yet.
    search().refreshSavedTranscriptCount();
    ASSERT_TRUE(waitForBackgroundWork());

    const struct {
        const char *name;
        QString heldFile;
        std::function<void()> search;
    } cases[] = {
        {"the people catalog", QDir(fixture.archive).filePath(QStringLiteral("People.json")),
         [&] { search().updateArchiveSearchPersonID(ana->id); }},
        {"a hit's transcript", saved.first(), [&] { search().updateArchiveSearchQuery(QStringLiteral("budget")); }},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString aside = testCase.heldFile + QStringLiteral(".aside");
        ASSERT_TRUE(QFile::rename(testCase.heldFile, aside));
        {
            HeldFile held(testCase.heldFile);
            ASSERT_TRUE(held.isMade());
            QElapsedTimer searching;
            searching.start();
            testCase.search();
            EXPECT_LT(searching.elapsed(), 1000) << "the window's thread read the held file";
            EXPECT_TRUE(search().isSearching());
            held.release();
            ASSERT_TRUE(waitUntil([&] { return !search().isSearching(); }));
            EXPECT_TRUE(waitForBackgroundWork());
        }
        ASSERT_TRUE(QFile::rename(aside, testCase.heldFile));
        search().clearArchiveSearch();
    }
}

// A first start's count, and any search, wait for the index's build, which reads the whole archive: until the
// count arrives, the archive is said to be counted, never to be empty, and a search waiting is never said to have
// found nothing.
TEST_F(ArchiveSearchTest, UntilTheFirstCountArrivesTheArchiveIsSaidToBeCounted)
{
    for (int number = 1; number <= 2; ++number)
        save(number, QStringLiteral("[00:00] Speaker 1\nThe budget again."));
    const QStringList saved = store.archive().storedTranscriptURLs().value();
    ASSERT_EQ(saved.size(), 2);
    HeldFile held(QFileInfo(saved.first()).dir().filePath(QStringLiteral("Stuck.quorvane.json")));
    ASSERT_TRUE(held.isMade());
    controllers = fixture.makeControllers();
    store = controllers->store();
    search().refreshSavedTranscriptCountInBackground();
    ASSERT_TRUE(waitUntil([&] { return store.search().isSearchIndexBuilding(); }));

    EXPECT_EQ(search().savedTranscriptCount(), std::nullopt);
    EXPECT_EQ(search().archiveSearchStatusText(), QStringLiteral("Counting saved transcripts…"));
    // A search typed meanwhile waits for the build, has found nothing yet, and says how far the build is.
    search().updateArchiveSearchQuery(QStringLiteral("budget"));
    controllers->navigation().showArchiveSearch();
    const QRegularExpression waiting(QStringLiteral("^Waiting for the search index: [0-2] of 3 transcripts indexed$"));
    EXPECT_TRUE(waitUntil([&] { return waiting.match(controllers->statusAlerts().statusText()).hasMatch(); }))
        << controllers->statusAlerts().statusText().toStdString();
    EXPECT_TRUE(waiting.match(search().archiveSearchStatusText()).hasMatch());
    held.release();
    ASSERT_TRUE(waitUntil([&] { return search().savedTranscriptCount() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return search().archiveSearchResults().size() == 2; }));
    EXPECT_EQ(search().archiveSearchStatusText(), QStringLiteral("2 saved transcripts found"));
    search().clearArchiveSearch();
    EXPECT_EQ(search().archiveSearchStatusText(), QStringLiteral("2 saved transcripts available"));
    EXPECT_TRUE(waitForBackgroundWork());
}

TEST_F(ArchiveSearchTest, ACommonWordShowsItsFirstHitsAtOnceAndTheRestOnceAllAreRead)
{
    // Two hits a meeting, far more than a screenful.
    for (int number = 1; number <= 40; ++number)
        save(number, QStringLiteral("[00:00] Speaker 1\nThe budget again."), {captionsHolding(QStringLiteral("budget"))});
    controllers->navigation().showArchiveSearch();
    const QList<TranscriptSearchResult> whole = store.search().searchTranscripts(QStringLiteral("budget"), std::nullopt).value();
    ASSERT_EQ(whole.size(), 80);
    // The rest are read on the workers the first hits came from: held from the moment the first hits are shown,
    // before the rest are asked for, they cannot arrive in the same pass of the event loop as the first.
    std::optional<HeldWorkers> readingTheRest;
    const QObject holding;
    QObject::connect(&search(), &ArchiveSearchController::isSearchingChanged, &holding, [&] {
        if (!search().isSearching() && !readingTheRest)
            readingTheRest.emplace();
    });

    searchFor(QStringLiteral("budget"));
    ASSERT_TRUE(readingTheRest);
    const QList<TranscriptSearchResult> first = search().archiveSearchResults();
    ASSERT_GT(first.size(), 0);
    ASSERT_LT(first.size(), whole.size());
    EXPECT_EQ(first, whole.first(first.size()));
    // The status line counts what is known, never the key before's count, while the rest are read.
    EXPECT_EQ(controllers->statusAlerts().statusText(),
              QString::number(first.size()) + QStringLiteral(" archive results found"));
    EXPECT_EQ(search().archiveSearchSelectionIndex(), 0);
    // The selection moved among the first hits stays where it was.
    search().moveArchiveSearchSelection(3);
    readingTheRest->release();
    ASSERT_TRUE(waitUntil([&] { return search().archiveSearchResults().size() == whole.size(); }));
    EXPECT_EQ(search().archiveSearchResults(), whole);
    EXPECT_EQ(search().archiveSearchSelectionIndex(), 3);
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("80 archive results found"));

    // A key typed before the rest arrive: what the older search went on to find is never shown.
    readingTheRest.reset();
    searchFor(QStringLiteral("budge"));
    ASSERT_TRUE(readingTheRest);
    search().updateArchiveSearchQuery(QStringLiteral("budget again"));
    readingTheRest->release();
    ASSERT_TRUE(waitUntil([&] { return search().archiveSearchResults().size() == 40; }));
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("40 archive results found"));
    EXPECT_EQ(search().archiveSearchResults().size(), 40);
    EXPECT_TRUE(std::ranges::none_of(search().archiveSearchResults(),
                                     [](const TranscriptSearchResult &hit) { return hit.sourceArtifactID.has_value(); }));
}

} // namespace
