/*
 * Stacks the surface switch and the archive search under a shared start screen heading; it only
 * hands the controllers on to the two widgets, which do their own work with them.
 */
#include "views/archive/SavedTranscriptSearchView.h"

#include "views/archive/ArchiveSurfacePicker.h"
#include "views/archive/TranscriptArchiveSearchView.h"
#include "views/widgets/StartScreenHeading.h"

#include <QVBoxLayout>

SavedTranscriptSearchView::SavedTranscriptSearchView(WorkspaceNavigationController &navigation,
                                                     ArchiveSearchController &archiveSearch,
                                                     PeopleController &peopleCatalog, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *column =
        makeStartScreenColumn(this, QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("Search Transcripts"));
    // The switch keeps its own height, and the search below, with stretch 1, takes what the column
    // has left.
    column->addWidget(new ArchiveSurfacePicker(navigation, this), 0, Qt::AlignHCenter);
    // The search field takes the keyboard once, when the screen is first shown.
    column->addWidget(new TranscriptArchiveSearchView(archiveSearch, peopleCatalog, true, this), 1);
}
