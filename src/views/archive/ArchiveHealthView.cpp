/*
 * Builds the archive health screen in small steps and keeps it in line with the controller's
 * snapshot. A timer runs the steps one by one: first the sections, then a few paintings into a
 * throwaway image. If the screen is shown earlier, the building left over is done at once and the
 * paintings are dropped. The last building step connects the controller's signals, and from then
 * on a change leads through `scheduleRefresh` to one `refresh`, which writes the tiles, the
 * refresh button and the record list. Repairs chosen on a card come back through `repair` and are
 * handed to the controllers and the platform port.
 */
#include "views/archive/ArchiveHealthView.h"

#include "views/archive/ArchiveHealthPageCanvas.h"
#include "views/archive/ArchiveHealthRecordList.h"
#include "views/archive/ArchiveMetricTile.h"
#include "views/archive/ArchiveSurfacePicker.h"
#include "views/widgets/AdaptiveTileGrid.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/LocalFormats.h"
#include "views/widgets/MissingMediaTitle.h"
#include "views/widgets/RoundedPanel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ReviewController.h"
#include "workspace/WorkspaceNavigationController.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int maximumPageWidth = 980;
// The screen is painted ahead a band at a time, each a turn of the event loop.
constexpr int offScreenBands = 4;

// The format is fixed to plain text, so that a character such as "<" is shown as it is instead of
// being taken for markup.
QLabel *textLabel(const QString &text, Style::TextStyle style, bool secondary = false)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    Style::apply(label, style, secondary);
    return label;
}

QLabel *symbolLabel(const QString &systemImage, int size, const QColor &colour)
{
    auto *label = new QLabel;
    label->setPixmap(SymbolIcons::icon(systemImage, colour).pixmap(size, size));
    return label;
}

// A heading above its content, 10 points apart.
QWidget *section(const QString &heading, const QList<QWidget *> &content)
{
    auto *widget = new QWidget;
    auto *column = bareColumn(widget, Style::Spacing::relaxed);
    column->addWidget(textLabel(heading, Style::TextStyle::headline));
    for (QWidget *part : content)
        column->addWidget(part);
    return widget;
}

QProgressBar *smallProgressIndicator()
{
    auto *progress = new QProgressBar;
    // A range from 0 to 0 makes Qt show a busy bar without a percentage, as no progress is known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(48, 10);
    return progress;
}

// Grouped by the default locale: 12345 reads "12,345" in US English.
QString grouped(qint64 count)
{
    return QLocale().toString(count);
}

qint64 countOf(const QList<ArchiveHealthItem> &items, ArchiveTranscriptHealth health)
{
    return std::ranges::count_if(items, [health](const ArchiveHealthItem &item) { return item.transcriptHealth == health; });
}

} // namespace

// Sets up only the scroll area and the empty page column; the sections come from the steps. The
// members those steps fill must not be used before their step has run.
ArchiveHealthView::ArchiveHealthView(ArchiveHealthController &archiveHealth, WorkspaceNavigationController &navigation,
                                     WorkspacePlatformPort &platformPort, ReviewController &review, QWidget *parent)
    : QWidget(parent)
    , m_navigation(navigation)
    , m_platformPort(platformPort)
    , m_review(review)
    , m_health(archiveHealth)
{
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    m_page = new QWidget(this);
    m_column = new QVBoxLayout(m_page);
    m_column->setContentsMargins(Style::margins(Style::Spacing::page));
    m_column->setSpacing(Style::Spacing::page);
    // Built whole, the screen held the window's thread for tens of milliseconds (its labels' fonts and its
    // symbols are loaded as they are made): built a section at a time, no step holds it long.
    m_readyingSteps = {
        [this] { addSection(makeHeader()); },
        [this] { addSection(new ArchiveSurfacePicker(m_navigation), Qt::AlignLeft); },
        [this] { addSection(makeOverview()); },
        [this] { addSection(makeStorage()); },
        [this] { addSection(makeRecords()); },
        [this] { placeRecords(); },
    };
    // Counted before the paintings are appended: six building steps, followed by four bands. The
    // count marks where `finishBuilding` has to stop.
    m_buildingStepsLeft = m_readyingSteps.size();
    for (int band = 0; band < offScreenBands; ++band)
        m_readyingSteps.append([this, band] { paintOffScreen(band); });
    // A timer of no interval times out once the window's other events are handled: a step each time.
    m_readyingTimer = new QTimer(this);
    connect(m_readyingTimer, &QTimer::timeout, this, &ArchiveHealthView::readyNextPart);
    m_readyingTimer->start(0);
}

// Runs one step per timeout. The count is lowered and the step taken off the list before it runs,
// so a step that leads back into `finishBuilding` is not run a second time.
void ArchiveHealthView::readyNextPart()
{
    if (m_buildingStepsLeft > 0)
        --m_buildingStepsLeft;
    if (!m_readyingSteps.isEmpty())
        m_readyingSteps.takeFirst()();
    // A timer without an interval would go on firing in each turn of the event loop, so it is
    // stopped once the list is empty.
    if (m_readyingSteps.isEmpty())
        m_readyingTimer->stop();
}

// Runs what is left of the building in one go. Shown after two timed steps, the screen has four
// left: they run in order, and the four bands behind them are thrown away. Further calls find the
// count at 0 and build nothing, so both `setVisible` and `showEvent` may call it.
void ArchiveHealthView::finishBuilding()
{
    while (m_buildingStepsLeft > 0) {
        --m_buildingStepsLeft;
        m_readyingSteps.takeFirst()();
    }
    // Once shown, its own first frame does what painting ahead would have done.
    m_readyingSteps.clear();
    m_readyingTimer->stop();
}

void ArchiveHealthView::setVisible(bool visible)
{
    // Built before the base class shows the widget, so that the first layout and frame have the
    // whole screen to work with. Hiding does not force the building.
    if (visible)
        finishBuilding();
    QWidget::setVisible(visible);
}

void ArchiveHealthView::addSection(QWidget *section, Qt::Alignment alignment)
{
    m_column->addWidget(section, 0, alignment);
}

// Must be the last building step: it hands over the record list that `makeRecords` created, and
// `refresh` writes to widgets of the sections before it. The signals are connected only here for
// the same reason, and the refresh that follows picks up what changed in the meantime.
void ArchiveHealthView::placeRecords()
{
    // The cards go on below the page's column, outside its layout.
    m_scroll->setWidget(new ArchiveHealthPageCanvas(m_page, m_records, maximumPageWidth, Style::Spacing::relaxed));
    // Both signals lead to the same slot, which merges them into one refresh.
    for (auto signal : {&ArchiveHealthController::snapshotChanged, &ArchiveHealthController::isRefreshingChanged})
        connect(&m_health, signal, this, &ArchiveHealthView::scheduleRefresh);
    refresh();
}

// The first painting of the screen's parts loads the glyphs of their fonts and draws their symbols at their sizes,
// which held its first frame: painted once ahead, in the room the screen will be shown in, the first frame finds
// them ready.
void ArchiveHealthView::paintOffScreen(int band)
{
    // Takes the size of its parent ahead of being shown, so that the painting happens at the size
    // the first frame will have.
    if (parentWidget() && size() != parentWidget()->size())
        resize(parentWidget()->size());
    // Each band ends where the next begins, whatever the rounding: a height of 750 is cut at 0,
    // 187, 375, 562 and 750.
    const int top = height() * band / offScreenBands;
    const QRect part(0, top, width(), height() * (band + 1) / offScreenBands - top);
    QImage scratch(size(), QImage::Format_ARGB32_Premultiplied);
    // The image is thrown away; what counts is the loading that the painting sets off.
    render(&scratch, part.topLeft(), QRegion(part));
}

// Only 1 takes the singular: 0 gives "0 local model files measured".
QString ArchiveHealthView::fileCountDetail(qint64 count)
{
    return QStringLiteral("%1 local model file%2 measured").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

// Shown with nothing inspected and nothing running, the screen asks for an inspection itself; switching to it
// through the view model has started one already.
void ArchiveHealthView::showEvent(QShowEvent *event)
{
    // Shown along with its window rather than on its own, the screen was not asked through setVisible.
    finishBuilding();
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window returns, and
    // does not start an inspection.
    if (event->spontaneous())
        return;
    if (m_health.snapshot() == ArchiveHealthSnapshot::empty() && !m_health.isRefreshing())
        m_health.refreshInBackground();
}

QWidget *ArchiveHealthView::makeHeader()
{
    auto *header = new QWidget;
    auto *row = bareRow(header, 16);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(Style::Spacing::snug);
    QLabel *title = textLabel(QStringLiteral("Archive Health"), Style::TextStyle::title);
    QFont titleFont = title->font();
    // Enlarged by ratio rather than to a fixed size, so the title follows the text style: 22
    // points become 26, and 11 become 13.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 26.0 / 22.0);
    title->setFont(titleFont);
    // Beside the refresh button in a narrow window at a large font, the title takes a second line.
    title->setWordWrap(true);
    titles->addWidget(title);
    QLabel *subtitle = textLabel(
        QStringLiteral("A local, read-only check of saved transcripts and their referenced playback media."),
        Style::TextStyle::callout, true);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);

    m_refreshButton = new QPushButton;
    m_refreshButton->setObjectName(QStringLiteral("refreshArchiveHealth"));
    m_refreshButton->setAccessibleDescription(
        QStringLiteral("Rechecks local transcript records, referenced media, and measured storage"));
    // The progress bar lies in a layout inside the button itself, on the face that `refresh`
    // leaves without text or icon while an inspection runs.
    auto *buttonRow = new QHBoxLayout(m_refreshButton);
    buttonRow->setContentsMargins(Style::margins(Style::Spacing::regular, 0));
    m_refreshProgress = smallProgressIndicator();
    m_refreshProgress->setAccessibleName(QStringLiteral("Refreshing Archive Health"));
    buttonRow->addWidget(m_refreshProgress, 0, Qt::AlignCenter);
    // A least width that holds while the text and the progress bar take turns.
    m_refreshButton->setMinimumWidth(m_refreshButton->sizeHint().width() + 64);
    connect(m_refreshButton, &QPushButton::clicked, &m_health, &ArchiveHealthController::refreshInBackground);
    row->addWidget(m_refreshButton, 0, Qt::AlignTop);
    return header;
}

// The tiles are filled by position: `refresh` writes its summary numbers in this same order.
// Reordering, adding or removing a tile here needs the same change there, and in the details
// below, which are matched by index too.
QWidget *ArchiveHealthView::makeOverview()
{
    auto *grid = new AdaptiveTileGrid(145);
    const std::pair<QString, QString> tiles[] = {
        {QStringLiteral("Transcript records"), QStringLiteral("doc.text")},
        {QStringLiteral("Readable"), QStringLiteral("checkmark.circle")},
        {QStringLiteral("Invalid"), QStringLiteral("exclamationmark.triangle")},
        {QStringLiteral("Playback available"), QStringLiteral("play.circle")},
        {QStringLiteral("Missing media"), missingMediaSymbol()},
    };
    const QString details[] = {
        QStringLiteral("Every saved record found"),
        QStringLiteral("Transcript text remains usable"),
        QStringLiteral("Records left unchanged"),
        QStringLiteral("At least one media source reachable"),
        QStringLiteral("Readable transcript may still be available"),
    };
    for (qsizetype index = 0; index < std::ssize(tiles); ++index) {
        auto *tile = new ArchiveMetricTile(ArchiveMetricTile::Kind::summary, tiles[index].first, tiles[index].second);
        tile->setDetail(details[index]);
        m_summaryTiles.append(tile);
        grid->addTile(tile);
    }
    return section(QStringLiteral("Archive overview"), {grid});
}

// `refresh` addresses these tiles by number: 0 for the archive folder, 1 for the transcription
// models, 2 for the speaker model. The order of the titles must therefore stay as it is.
QWidget *ArchiveHealthView::makeStorage()
{
    auto *grid = new AdaptiveTileGrid(220);
    for (const QString &title : {QStringLiteral("Quorvane archive folder"),
                                 QStringLiteral("Installed transcription model files"),
                                 QStringLiteral("Installed speaker model folder")}) {
        auto *tile = new ArchiveMetricTile(ArchiveMetricTile::Kind::storage, title, QString());
        m_storageTiles.append(tile);
        grid->addTile(tile);
    }
    // This detail is fixed and set once; the other two tiles get a file count as their detail at
    // each refresh.
    m_storageTiles.first()->setDetail(
        QStringLiteral("All local files except transcription and speaker model folders"));

    auto *footnote = new QWidget;
    auto *row = bareRow(footnote, 4);
    QLabel *text = textLabel(
        QStringLiteral("Source recordings are referenced in place. Their bytes are not included in these totals."),
        Style::TextStyle::caption, true);
    text->setWordWrap(true);
    // The symbol is as tall as a line of the footnote, so it grows with the font.
    const int size = QFontMetrics(text->font()).height();
    row->addWidget(symbolLabel(QStringLiteral("info.circle"), size, Style::secondaryText(palette())), 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return section(QStringLiteral("Measured local storage"), {grid, footnote});
}

// Makes the three faces of the records section: busy row, empty panel and record list. Only the
// first two go into the returned section; the list is kept aside for `placeRecords`, which puts it
// below the page.
QWidget *ArchiveHealthView::makeRecords()
{
    m_inspectingRow = new QWidget;
    m_inspectingRow->setMinimumHeight(140);
    auto *inspecting = new QHBoxLayout(m_inspectingRow);
    inspecting->setSpacing(Style::Spacing::relaxed);
    inspecting->addStretch(1);
    inspecting->addWidget(smallProgressIndicator());
    inspecting->addWidget(textLabel(QStringLiteral("Inspecting local archive files…"), Style::TextStyle::body, true));
    inspecting->addStretch(1);

    m_emptyPanel = new RoundedPanel(&Style::controlBackground, Style::Radius::panel);
    m_emptyPanel->setMinimumHeight(220);
    auto *empty = new QVBoxLayout(m_emptyPanel);
    empty->setSpacing(Style::Spacing::regular);
    empty->addStretch(1);
    QLabel *title = textLabel(QStringLiteral("No Saved Transcript Records"), Style::TextStyle::title3);
    // The symbol is two title lines tall, measured from the font and not fixed in pixels.
    const int symbolSize = QFontMetrics(title->font()).height() * 2;
    empty->addWidget(symbolLabel(QStringLiteral("doc.text.magnifyingglass"), symbolSize, Style::secondaryText(palette())),
                     0, Qt::AlignHCenter);
    empty->addWidget(title, 0, Qt::AlignHCenter);
    QLabel *description = textLabel(
        QStringLiteral("Archive Health will list transcripts here after Quorvane saves or imports one."),
        Style::TextStyle::body, true);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    empty->addWidget(description);
    empty->addStretch(1);

    m_records = new ArchiveHealthRecordList;
    connect(m_records, &ArchiveHealthRecordList::actionTriggered, this, &ArchiveHealthView::repair);
    connect(m_records, &ArchiveHealthRecordList::currentCardMoved, this, &ArchiveHealthView::scrollToCard);
    return section(QStringLiteral("Transcript records"), {m_inspectingRow, m_emptyPanel});
}

// Many values change together when an inspection ends: the screen reads them once, after the change is complete.
void ArchiveHealthView::scheduleRefresh()
{
    // While a refresh is waiting in the queue, further changes add nothing: a new snapshot and the
    // end of refreshing, signalled in the same turn, cost one refresh.
    if (m_isRefreshScheduled)
        return;
    m_isRefreshScheduled = true;
    QMetaObject::invokeMethod(this, &ArchiveHealthView::refresh, Qt::QueuedConnection);
}

void ArchiveHealthView::refresh()
{
    // Cleared before the values are read, so a change signalled while this runs queues another
    // refresh instead of being lost.
    m_isRefreshScheduled = false;
    const ArchiveHealthSnapshot &snapshot = m_health.snapshot();
    const bool refreshing = m_health.isRefreshing();

    // Disabled during an inspection, so the button cannot ask for a second one on top of it.
    m_refreshButton->setEnabled(!refreshing);
    m_refreshProgress->setVisible(refreshing);
    // Text and icon give way to the progress bar. The accessible name set below still says what
    // the button is doing, which an empty text would not.
    m_refreshButton->setText(refreshing ? QString() : QStringLiteral("Refresh"));
    m_refreshButton->setIcon(refreshing ? QIcon() : SymbolIcons::icon(QStringLiteral("arrow.clockwise")));
    m_refreshButton->setAccessibleName(refreshing ? QStringLiteral("Refreshing Archive Health") : QStringLiteral("Refresh"));

    const QList<ArchiveHealthItem> &items = snapshot.items;
    // In the order of the tiles in `makeOverview`; the loop below goes by the number of tiles and
    // reads this array at the same index.
    const qint64 summary[] = {items.size(), countOf(items, ArchiveTranscriptHealth::readable),
                              countOf(items, ArchiveTranscriptHealth::invalid), snapshot.playbackAvailableCount(),
                              snapshot.missingMediaItemCount()};
    for (qsizetype index = 0; index < m_summaryTiles.size(); ++index)
        m_summaryTiles.at(index)->setValue(grouped(summary[index]));

    const ArchiveHealthStorage &storage = snapshot.storage;
    m_storageTiles.at(0)->setValue(LocalFormats::byteCount(storage.archiveFolderBytes));
    m_storageTiles.at(1)->setValue(LocalFormats::byteCount(storage.transcriptionModelBytes));
    m_storageTiles.at(1)->setDetail(fileCountDetail(storage.transcriptionModelFileCount));
    m_storageTiles.at(2)->setValue(LocalFormats::byteCount(storage.speakerModelBytes));
    m_storageTiles.at(2)->setDetail(fileCountDetail(storage.speakerModelFileCount));

    showRecords(items, refreshing);
}

// One of the three faces shows at a time. With no items it is the busy row during an inspection
// and the empty panel otherwise; with items it is the list, which stays in view while a new
// inspection runs.
void ArchiveHealthView::showRecords(const QList<ArchiveHealthItem> &items, bool refreshing)
{
    m_inspectingRow->setVisible(refreshing && items.isEmpty());
    m_emptyPanel->setVisible(!refreshing && items.isEmpty());
    // The items are set before the list is shown, so it does not appear with its former content.
    m_records->setItems(items);
    m_records->setVisible(!items.isEmpty());
}

// Carries out the action a card's button stands for. Revealing the record needs only its location,
// while the other repairs hand over the whole item. For locating media, the chooser is passed
// along as a follow-up to the opening and not called right after it, because it works on the
// review that the opening sets up.
void ArchiveHealthView::repair(const ArchiveHealthItem &item, ArchiveHealthRow::Action action)
{
    switch (action) {
    case ArchiveHealthRow::Action::revealRecord:
        m_platformPort.revealInFileManager(item.transcriptRecordURL);
        return;
    case ArchiveHealthRow::Action::open:
        m_navigation.openArchiveHealthItem(item);
        return;
    case ArchiveHealthRow::Action::revealMedia: m_health.revealMedia(item); return;
    case ArchiveHealthRow::Action::locateMedia:
        // Opened first, the item's first missing reference is the review source the chooser relinks.
        m_navigation.openArchiveHealthItem(item, [this] { m_review.locateReviewMedia(); });
        return;
    }
}

// The page scrolls, not the list: a card the keyboard moves to is brought into the page's sight.
void ArchiveHealthView::scrollToCard(const QRect &card)
{
    // The card's rectangle is in the list's coordinates, while `ensureVisible` expects those of
    // the widget being scrolled.
    const QPoint top = m_records->mapTo(m_scroll->widget(), card.topLeft());
    // First the bottom, then the top, so that the top wins when the card is taller than the view.
    // In a view of 300, a card of 400 at 1000 is first scrolled to its end at 1400, then back to
    // 1000. A card of 200 fits, so once its bottom is in view the second call moves nothing.
    m_scroll->ensureVisible(top.x(), top.y() + card.height(), 0, 0);
    m_scroll->ensureVisible(top.x(), top.y(), 0, 0);
}
