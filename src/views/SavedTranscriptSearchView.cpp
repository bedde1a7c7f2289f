/*
 * Stacks a heading, the archive surface picker and the search view in one column, giving both
 * widgets the same view model.
 */
#include "SavedTranscriptSearchView.h"

#include "ArchiveSurfacePicker.h"
#include "RecordingWorkspaceViewModel.h"
#include "StartScreenHeading.h"
#include "TranscriptArchiveSearchView.h"

#include <QVBoxLayout>

SavedTranscriptSearchView::SavedTranscriptSearchView(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    QVBoxLayout *column =
        makeStartScreenColumn(this, QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("Search Transcripts"));
    // With stretch 0 the picker keeps its own height, while the search view below, with stretch 1,
    // takes the space left over.
    column->addWidget(new ArchiveSurfacePicker(m_viewModel, this), 0, Qt::AlignHCenter);
    // The search field takes the keyboard once, when the screen is first shown.
    column->addWidget(new TranscriptArchiveSearchView(m_viewModel, true, this), 1);
}
