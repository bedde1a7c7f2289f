#include "SearchResultOpening.h"

#include "EventLoopWaiting.h"
#include "workspace/ArchiveSearchController.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

void openFirstSearchResult(ArchiveSearchController &search, const QString &query)
{
    search.updateArchiveSearchQuery(query);
    // After the stored files changed, the search follows a count on a worker.
    ASSERT_TRUE(waitUntil([&] { return !search.isSearching(); }));
    ASSERT_FALSE(search.archiveSearchResults().isEmpty()) << "nothing found for " << query.toStdString();
    QCoro::waitFor(search.openArchiveSearchResult(search.archiveSearchResults().first()));
}
