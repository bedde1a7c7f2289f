// Searching the saved transcripts of a real archive in a private home through the view model.

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "QStringPrinting.h"
#include "SearchableArchiveTest.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"

#include <QDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

class ArchiveSearchTest : public SearchableArchiveTest {};

TEST_F(ArchiveSearchTest, StatusTextsDescribeTheArchiveOrTheSearchInSingularAndPlural)
{
    viewModel->showArchiveSearch();
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("No saved transcripts yet"));

    save(1, QStringLiteral("[00:00] Speaker 1\nThe budget is approved."));
    viewModel->refreshSavedTranscriptCount();
    EXPECT_EQ(viewModel->archiveSearchStatusText(), QStringLiteral("1 saved transcript available"));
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
        viewModel->updateArchiveSearchQuery(searched.query);
        EXPECT_EQ(viewModel->statusAlerts().statusText(), searched.status) << searched.query.toStdString();
        EXPECT_EQ(viewModel->archiveSearchStatusText(), searched.archiveText) << searched.query.toStdString();
    }
    // The search recounted the archive before it ran.
    EXPECT_EQ(viewModel->savedTranscriptCount(), 2);

    // Blanks alone are no search: nothing found, the status line left alone, the archive described again.
    viewModel->updateArchiveSearchQuery(QStringLiteral(" \t\n"));
    EXPECT_TRUE(viewModel->archiveSearchResults().isEmpty());
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), std::nullopt);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("0 archive results found"));
    EXPECT_EQ(viewModel->archiveSearchStatusText(), QStringLiteral("2 saved transcripts available"));
}

TEST_F(ArchiveSearchTest, APersonFilterAloneIsASearchOfItsOwn)
{
    const Result<Person> ana = store.personStore()->create(QStringLiteral("Ana"), std::nullopt, fixture.now);
    ASSERT_TRUE(ana);
    TranscriptDocument linked = transcriptOf(QStringLiteral("/meetings/Linked"), QStringLiteral("Linked"));
    linked.speakerPersonIDs = {{QStringLiteral("Speaker 1"), ana->id}};
    ASSERT_TRUE(store.save(linked));
    save(2, QStringLiteral("[00:00] Speaker 1\nNobody linked here."));

    viewModel->updateArchiveSearchPersonID(ana->id);
    ASSERT_EQ(viewModel->archiveSearchResults().size(), 1);
    EXPECT_EQ(viewModel->archiveSearchResults().first().title, QStringLiteral("Linked"));
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("1 archive result found"));

    // With a query as well, both must hold.
    viewModel->updateArchiveSearchQuery(QStringLiteral("linked here"));
    EXPECT_TRUE(viewModel->archiveSearchResults().isEmpty());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("0 archive results found"));
}

TEST_F(ArchiveSearchTest, TheHighlightStartsAtTheFirstResultAndStaysWithinTheList)
{
    viewModel->moveArchiveSearchSelection(1);
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), std::nullopt);

    for (int number = 1; number <= 3; ++number)
        save(number, QStringLiteral("[00:00] Speaker 1\nQuarterly review."));
    viewModel->updateArchiveSearchQuery(QStringLiteral("quarterly"));
    ASSERT_EQ(viewModel->archiveSearchResults().size(), 3);
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), 0);

    const std::pair<qsizetype, qsizetype> moves[] = {
        {-1, 0}, {1, 1}, {1, 2}, {1, 2}, {std::numeric_limits<qsizetype>::min(), 0}, {std::numeric_limits<qsizetype>::max(), 2}};
    for (const auto &[step, expected] : moves) {
        viewModel->moveArchiveSearchSelection(step);
        EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), expected) << step;
    }
    viewModel->setArchiveSearchSelectionIndex(std::nullopt);
    viewModel->moveArchiveSearchSelection(1);
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), 1);

    viewModel->updateArchiveSearchQuery(QStringLiteral("no such words"));
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), std::nullopt);
    viewModel->moveArchiveSearchSelection(-1);
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), std::nullopt);
}

TEST_F(ArchiveSearchTest, OpeningAResultShowsItsTranscriptAndHighlightsTheFileThatMatched)
{
    const TranscriptDocument older = save(1, QStringLiteral("[00:00] Speaker 1\nThe launch slips."));
    save(2, QStringLiteral("[00:00] Speaker 1\nNothing about it."), {captionsHolding(QStringLiteral("launch date moved"))});
    viewModel->showArchiveSearch();
    viewModel->updateArchiveSearchQuery(QStringLiteral("launch"));
    const QList<TranscriptSearchResult> results = viewModel->archiveSearchResults();
    ASSERT_EQ(results.size(), 2);
    ASSERT_TRUE(results.first().sourceArtifactID) << "the newer meeting matched in its captions only";

    viewModel->moveArchiveSearchSelection(1);
    viewModel->openSelectedArchiveSearchResult();
    ASSERT_TRUE(viewModel->shownTranscript().transcript());
    EXPECT_EQ(viewModel->shownTranscript().transcript()->title, older.title);
    EXPECT_EQ(viewModel->selectedSourceArtifactID(), std::nullopt);
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), 1);
    EXPECT_FALSE(viewModel->isViewingArchiveSearch());
    EXPECT_FALSE(viewModel->isViewingArchiveHealth());
    EXPECT_TRUE(viewModel->isViewingArchiveSearchResult());
    EXPECT_FALSE(viewModel->isViewingArchiveHealthResult());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Saved transcript opened"));
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(), std::nullopt);

    viewModel->openArchiveSearchResult(results.first());
    EXPECT_EQ(viewModel->selectedSourceArtifactID(), results.first().sourceArtifactID);
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), 0);

    // A result that is no longer listed still opens; nothing is highlighted.
    TranscriptSearchResult unlisted = results.first();
    unlisted.id = QStringLiteral("gone");
    unlisted.transcript.origin = TranscriptDocument::Origin::sample;
    viewModel->openArchiveSearchResult(unlisted);
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), std::nullopt);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Included sample opened"));

    // Typing while a result is open goes back to the list and searches again.
    viewModel->updateArchiveSearchQuery(QStringLiteral("launch slips"));
    EXPECT_FALSE(viewModel->isViewingArchiveSearchResult());
    EXPECT_EQ(viewModel->archiveSearchResults().size(), 1);
}

TEST_F(ArchiveSearchTest, OpeningATranscriptLinkedToAMissingPersonShowsTheWarning)
{
    const QUuid missing = QUuid::fromString(QStringLiteral("{6a2f41f5-0b9e-4a59-8a8d-3c9a4f2f9b10}"));
    TranscriptDocument linked = transcriptOf(QStringLiteral("/meetings/Linked"), QStringLiteral("Linked"));
    linked.speakerPersonIDs = {{QStringLiteral("Speaker 1"), missing}};
    ASSERT_TRUE(store.save(linked));
    openFirstSearchResult(QStringLiteral("good morning"));
    ASSERT_TRUE(viewModel->shownTranscript().transcript());
    EXPECT_EQ(viewModel->shownTranscript().transcript()->speakerPersonIDs, linked.speakerPersonIDs);
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(),
              QStringLiteral("A speaker assignment references a missing Person (6A2F41F5-0B9E-4A59-8A8D-3C9A4F2F9B10)."));
}

TEST_F(ArchiveSearchTest, ClearingResetsTheSearchWithoutSearchingAndKeepsTheScreen)
{
    save(1, QStringLiteral("[00:00] Speaker 1\nThe budget."));
    viewModel->showArchiveSearch();
    openFirstSearchResult(QStringLiteral("budget"));
    save(2, QStringLiteral("[00:00] Speaker 1\nAnother one."));

    viewModel->clearArchiveSearch();
    EXPECT_EQ(viewModel->archiveSearchQuery(), QString());
    EXPECT_EQ(viewModel->archiveSearchPersonID(), std::nullopt);
    EXPECT_TRUE(viewModel->archiveSearchResults().isEmpty());
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), std::nullopt);
    EXPECT_FALSE(viewModel->isViewingArchiveSearchResult());
    EXPECT_FALSE(viewModel->isViewingArchiveHealthResult());
    EXPECT_FALSE(viewModel->isViewingArchiveSearch()) << "the flags of the screens stay as they were";
    // No recount ran: the second transcript is not counted yet.
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("1 saved transcript available"));
}

TEST_F(ArchiveSearchTest, AFailedSearchEmptiesTheResultsAndSaysSo)
{
    // An archive folder that is a file cannot be searched.
    const QString blocked = QDir(fixture.archive).filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(writeFileAtomically(blocked, "not a folder"));
    RecordingWorkspaceViewModel::Collaborators collaborators = fixture.collaborators();
    collaborators.store = TranscriptStore(blocked);
    rebuildViewModel(std::move(collaborators));
    viewModel->statusAlerts().setErrorMessage(std::nullopt);

    viewModel->updateArchiveSearchQuery(QStringLiteral("budget"));
    EXPECT_TRUE(viewModel->archiveSearchResults().isEmpty());
    EXPECT_EQ(viewModel->archiveSearchSelectionIndex(), std::nullopt);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Search failed"));
    ASSERT_TRUE(viewModel->statusAlerts().errorMessage());
    EXPECT_FALSE(viewModel->statusAlerts().errorMessage()->isEmpty());
    EXPECT_EQ(viewModel->savedTranscriptCount(), 0);
}

TEST_F(ArchiveSearchTest, TheBackgroundRecountCountsUserTranscriptsAndNoticesTheSample)
{
    save(1, QStringLiteral("[00:00] Speaker 1\nOne."));
    save(2, QStringLiteral("[00:00] Speaker 1\nTwo."));
    TranscriptDocument sample = transcriptOf(QStringLiteral("/samples/Product Planning"), QStringLiteral("Sample"));
    sample.origin = TranscriptDocument::Origin::sample;
    ASSERT_TRUE(store.saveSample(sample));

    viewModel->refreshSavedTranscriptCountInBackground();
    ASSERT_TRUE(waitUntil([&] { return viewModel->savedTranscriptCount() == 2 && viewModel->hasSampleArchive(); }));

    // Destroyed while counting: the count arrives to no one.
    viewModel->refreshSavedTranscriptCountInBackground();
    viewModel.reset();
    EXPECT_TRUE(waitForBackgroundWork());
}

} // namespace
