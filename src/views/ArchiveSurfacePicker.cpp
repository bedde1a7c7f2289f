#include "ArchiveSurfacePicker.h"

#include "BareLayouts.h"
#include "RecordingWorkspaceViewModel.h"
#include "SymbolIcons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace {

QPushButton *segment(const QString &title, const QString &systemImage)
{
    auto *button = new QPushButton(SymbolIcons::icon(systemImage), title);
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

ArchiveSurfacePicker::ArchiveSurfacePicker(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_segments(new QButtonGroup(this))
    , m_search(segment(QStringLiteral("Search"), QStringLiteral("magnifyingglass")))
    , m_health(segment(QStringLiteral("Health"), QStringLiteral("heart.text.square")))
{
    setAccessibleName(QStringLiteral("Transcript archive surface"));
    setMaximumWidth(320);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = bareRow(this, 0);
    row->addWidget(m_search);
    row->addWidget(m_health);
    m_segments->addButton(m_search);
    m_segments->addButton(m_health);
    m_segments->setExclusive(true);

    connect(m_search, &QPushButton::clicked, this, [this] { choose(false); });
    connect(m_health, &QPushButton::clicked, this, [this] { choose(true); });
    connect(&m_viewModel, &RecordingWorkspaceViewModel::archiveScreenChanged, this, &ArchiveSurfacePicker::showSurface);
    showSurface();
}

void ArchiveSurfacePicker::choose(bool health)
{
    // A click on the surface already shown does nothing: the segment stays in.
    if (health == m_viewModel.isViewingArchiveHealth())
        return showSurface();
    // The picker may be gone once the surface has switched: the frame shows the other screen.
    const QPointer<ArchiveSurfacePicker> self(this);
    if (health)
        m_viewModel.showArchiveHealth();
    else
        m_viewModel.showArchiveSearch();
    // The view model refuses while a transcription runs; the segment then goes back to the surface shown.
    if (self)
        showSurface();
}

void ArchiveSurfacePicker::showSurface()
{
    const bool health = m_viewModel.isViewingArchiveHealth();
    m_health->setChecked(health);
    m_search->setChecked(!health);
}
