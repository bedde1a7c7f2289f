/*
 * Keeps the auto-focus choice and a reference to the view model, which must therefore outlive this
 * widget.
 */
#include "TranscriptArchiveSearchView.h"

#include "RecordingWorkspaceViewModel.h"

TranscriptArchiveSearchView::TranscriptArchiveSearchView(RecordingWorkspaceViewModel &viewModel, bool autoFocus,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_autoFocus(autoFocus)
{
}
