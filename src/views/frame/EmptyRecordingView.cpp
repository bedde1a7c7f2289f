/*
 * Lays out the start screen as one centred column inside a scroll area: the heading, a hint, the
 * import and sample buttons, the archive search and a way to archive health. Each button calls a
 * controller and changes nothing here; `DetailArea` swaps this view for another pane when the
 * controllers' state calls for it.
 */
#include "views/frame/EmptyRecordingView.h"

#include "views/archive/TranscriptArchiveSearchView.h"
#include "views/widgets/CommandTitles.h"
#include "views/widgets/StartScreenHeading.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/RecordingImportController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The struct is copied, so the caller may pass a temporary, but it holds references: the
// controllers themselves must outlive this view, as the button handlers use them on each click.
EmptyRecordingView::EmptyRecordingView(const Controllers &controllers, QWidget *parent)
    : QWidget(parent)
    , m_controllers(controllers)
{
    // A short window at a large font has less height than the screen needs: it scrolls rather than squeeze the
    // search field and its buttons to a sliver.
    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    // The screen follows the viewport's size, which gives the stretches below spare height to
    // share; otherwise it would stay at its own preferred size.
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    // Made without a parent, since the scroll area takes ownership of it in `setWidget` below.
    auto *screen = new QWidget;
    screen->setAutoFillBackground(false);
    QVBoxLayout *column = makeStartScreenColumn(screen, QStringLiteral("waveform.and.magnifyingglass"),
                                                QStringLiteral("Import a Recording Folder"));

    // The drop is not handled in this class: the main window accepts it and hands the folder to
    // the import controller.
    auto *hint = new QLabel(QStringLiteral("Drop a local meeting recording folder here, or use Ctrl+O."), screen);
    Style::apply(hint, Style::TextStyle::callout, true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);

    auto *import = new QPushButton(SymbolIcons::icon(QStringLiteral("folder.badge.plus")),
                                   importRecordingFolderTitle(), screen);
    import->setDefault(true);
    import->setMinimumHeight(36);
    import->setIconSize(QSize(20, 20));
    connect(import, &QPushButton::clicked, this,
            [this] { m_controllers.recordingImport.openRecordingFolderImporter(); });

    auto *sample = new QPushButton(SymbolIcons::icon(QStringLiteral("sparkles")),
                                   QStringLiteral("Explore the Included Sample"), screen);
    connect(sample, &QPushButton::clicked, this, [this] { m_controllers.sampleArchive.openSampleArchive(); });

    // A wrapping label keeps its height only when the column gives it its width: it is centred in a row of
    // its own instead.
    auto *sampleCaptionRow = new QWidget(screen);
    auto *sampleCaptionLayout = new QHBoxLayout(sampleCaptionRow);
    sampleCaptionLayout->setContentsMargins(0, 0, 0, 0);
    auto *sampleCaption = new QLabel(
        QStringLiteral("Try speaker repair, search, timestamps, and export without downloading a model."), sampleCaptionRow);
    Style::apply(sampleCaption, Style::TextStyle::caption, true);
    sampleCaption->setAlignment(Qt::AlignCenter);
    sampleCaption->setWordWrap(true);
    // The row spans the column, while the caption stops at 420 pixels and stands in its middle: in
    // a row 700 wide, 140 are left free on either side.
    sampleCaption->setMaximumWidth(420);
    sampleCaptionLayout->addWidget(sampleCaption);

    auto *search =
        new TranscriptArchiveSearchView(m_controllers.archiveSearch, m_controllers.peopleCatalog, false, screen);

    auto *health = new QPushButton(SymbolIcons::icon(QStringLiteral("heart.text.square")),
                                   QStringLiteral("View Archive Health"), screen);
    connect(health, &QPushButton::clicked, this, [this] { m_controllers.navigation.showArchiveHealth(); });

    // Everything stands in the middle of the area, however tall it is.
    column->insertStretch(0, 1);
    // The hint, the caption's row and the search are added without an alignment and so get the
    // column's full width; the buttons are centred at their preferred width instead of being
    // stretched across it.
    column->addWidget(hint);
    column->addWidget(import, 0, Qt::AlignHCenter);
    column->addWidget(sample, 0, Qt::AlignHCenter);
    column->addWidget(sampleCaptionRow);
    column->addWidget(search);
    column->addWidget(health, 0, Qt::AlignHCenter);
    // Equal in weight to the stretch above the heading, so spare height is split evenly; when
    // there is none, both shrink to nothing and the area scrolls.
    column->addStretch(1);
    // Set last, because a scroll area needs its widget's layout in place before it is given the
    // widget.
    area->setWidget(screen);
}
