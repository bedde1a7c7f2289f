#include "SearchResultOpening.h"

#include "workspace/ArchiveSearchController.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

void openFirstSearchResult(ArchiveSearchController &search, const QString &query)
{
    search.updateArchiveSearchQuery(query);
    ASSERT_FALSE(search.archiveSearchResults().isEmpty()) << "nothing found for " << query.toStdString();
    QCoro::waitFor(search.openArchiveSearchResult(search.archiveSearchResults().first()));
}
