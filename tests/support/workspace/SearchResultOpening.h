#pragma once

#include <QString>

class ArchiveSearchController;

// Searches the archive and opens the first result, as a click on the search screen does.
void openFirstSearchResult(ArchiveSearchController &search, const QString &query);
