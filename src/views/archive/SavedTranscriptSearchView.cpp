#include "views/archive/SavedTranscriptSearchView.h"

#include "views/archive/ArchiveSurfacePicker.h"
#include "views/archive/TranscriptArchiveSearchView.h"
#include "views/widgets/StartScreenHeading.h"
#include "workspace/RecordingWorkspaceViewModel.h"

#include <QVBoxLayout>

SavedTranscriptSearchView::SavedTranscriptSearchView(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *column =
        makeStartScreenColumn(this, QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("Search Transcripts"));
    column->addWidget(new ArchiveSurfacePicker(viewModel, this), 0, Qt::AlignHCenter);
    // The search field takes the keyboard once, when the screen is first shown.
    column->addWidget(
        new TranscriptArchiveSearchView(viewModel.archiveSearch(), viewModel.peopleCatalog(), true, this), 1);
}
