/*
 * Shows the inbox as a header, the watched folders and a stack of pages: the cards, a loading page
 * or an empty page. Change signals of the controllers request one of two refreshes: the full one
 * reads a single listing and feeds header, cards and folders in that order, the other touches only
 * the folders. A hidden view does neither, but marks itself stale and catches up in showEvent.
 * Clicks and keys end in openRow, and a newly remembered folder is held until one of its
 * recordings has a card to scroll to.
 */
#include "views/inbox/RecordingChoiceListView.h"

#include "views/inbox/RecordingChoiceListModel.h"
#include "views/inbox/RecordingChoiceRowDelegate.h"
#include "views/inbox/WatchedFoldersStatusBox.h"
#include "views/widgets/CollapsibleTextButton.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "views/widgets/SymbolLabel.h"
#include "views/widgets/WheelStep.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/InboxRecording.h"
#include "workspace/RecordingInboxFilter.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptionController.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Shared by the title row and fitHeader, whose width sum is right only while both use the same
// gap.
constexpr int titleRowSpacing = Style::Spacing::section;

// The order is that of the filter box's items: an index from the box is looked up here, and
// refreshHeader turns the active filter back into an index. A filter left out would be found
// nowhere and give 4, one past the last item.
constexpr std::array filters{RecordingInboxFilter::all, RecordingInboxFilter::newAndPending, RecordingInboxFilter::saved,
                             RecordingInboxFilter::needsAttention};

QString filterItemText(RecordingInboxFilter filter, qsizetype pendingCount)
{
    switch (filter) {
    case RecordingInboxFilter::all: return QStringLiteral("All");
    case RecordingInboxFilter::newAndPending:
        return QStringLiteral("New & pending (%1)").arg(pendingCount);
    case RecordingInboxFilter::saved: return QStringLiteral("Saved");
    case RecordingInboxFilter::needsAttention: return QStringLiteral("Needs attention");
    }
    return {};
}

// The first match wins: a running batch hides the other labels, and the pending filter outranks
// saved transcripts. With that filter on and some transcripts saved, the button still says
// Transcribe Pending; with another filter it says Transcribe Remaining.
QString batchActionLabel(const TranscriptionController &transcription, const RecordingsController &recordings,
                         bool hasSavedTranscripts)
{
    if (transcription.isBatchTranscribing())
        return QStringLiteral("Transcribing");
    if (recordings.inboxFilter() == RecordingInboxFilter::newAndPending)
        return QStringLiteral("Transcribe Pending");
    if (hasSavedTranscripts)
        return QStringLiteral("Transcribe Remaining");
    return QStringLiteral("Transcribe All");
}

// What stands where the cards would be when the filter lets none through.
QWidget *makeEmptyState(QWidget *parent)
{
    auto *state = new QWidget(parent);
    auto *layout = new QVBoxLayout(state);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(Style::Spacing::regular);
    auto *icon = new QLabel(state);
    icon->setPixmap(SymbolIcons::icon(QStringLiteral("line.3.horizontal.decrease.circle"),
                                      Style::secondaryText(state->palette()))
                        .pixmap(QSize(36, 36), state->devicePixelRatioF()));
    auto *title = new QLabel(QStringLiteral("No recordings in this view"), state);
    Style::apply(title, Style::TextStyle::title3);
    auto *description = new QLabel(QStringLiteral("Choose another inbox filter."), state);
    Style::apply(description, Style::TextStyle::callout, true);
    for (QLabel *label : {icon, title, description}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    return state;
}

// What stands where the cards will be while the remembered folders are still being read, as at every start: an
// empty list there would read as folders forgotten.
QWidget *makeLoadingState(QWidget *parent)
{
    auto *state = new QWidget(parent);
    state->setObjectName(QStringLiteral("recordings-loading"));
    auto *layout = new QVBoxLayout(state);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(Style::Spacing::regular);
    auto *busy = new QProgressBar(state);
    // A range from 0 to 0 makes QProgressBar show movement in place of a percentage, as the time
    // left is not known.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(120, 8);
    busy->setAccessibleName(QStringLiteral("Loading recordings"));
    layout->addWidget(busy, 0, Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("Loading Recordings"), state);
    Style::apply(title, Style::TextStyle::title3);
    auto *description = new QLabel(QStringLiteral("Reading the remembered recording folders."), state);
    Style::apply(description, Style::TextStyle::callout, true);
    for (QLabel *label : {title, description}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    return state;
}

} // namespace

RecordingChoiceListView::RecordingChoiceListView(const Controllers &controllers, QWidget *parent)
    : QWidget(parent)
    , m_controllers(controllers)
    , m_refresh(new DeferredRefresh(this, [this] { refresh(); }))
    , m_foldersRefresh(new DeferredRefresh(this, [this] { refreshFolders(); }))
    , m_description(new QLabel(this))
    , m_batchProgress(new SymbolLabel(Style::TextStyle::caption, SymbolLabel::Tone::secondary, this))
    , m_filter(new QComboBox(this))
    , m_title(new QLabel(QStringLiteral("Choose a Recording"), this))
    , m_batchButton(new CollapsibleTextButton(SymbolIcons::icon(QStringLiteral("waveform")), QString(), this))
    , m_watchedFolders(new WatchedFoldersStatusBox(this))
    , m_content(new QStackedWidget(this))
    , m_list(new QListView(this))
    , m_model(new RecordingChoiceListModel(this))
{
    Style::apply(m_title, Style::TextStyle::title2);
    // The title is never cut: the filter narrows, then the batch button keeps only its symbol, and where a large
    // font leaves too little room even so, the title takes a second line.
    m_title->setWordWrap(true);
    Style::apply(m_description, Style::TextStyle::callout, true);
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    m_batchProgress->setContentsMargins(0, Style::Spacing::tight, 0, 0);
    m_batchProgress->setObjectName(QStringLiteral("batch-progress"));

    // The controls share the title's row only: the description below takes the full width, so that it wraps
    // in a narrow window in place of being cut off beside them.
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(titleRowSpacing);
    titleRow->addWidget(m_title, 1);

    // Full width where there is room; in a narrow window it gives way before the title is cut off.
    m_filter->setMinimumWidth(110);
    m_filter->setMaximumWidth(170);
    m_filter->setAccessibleName(QStringLiteral("Inbox filter"));
    for (RecordingInboxFilter filter : filters)
        m_filter->addItem(filterItemText(filter, 0));
    // activated fires for the user's choice and not for setCurrentIndex, so refreshHeader can move
    // the box to the active filter without setting that filter again.
    connect(m_filter, &QComboBox::activated, this,
            [this](int index) { m_controllers.recordings.setInboxFilter(filters.at(std::size_t(index))); });
    connect(m_batchButton, &QPushButton::clicked, this,
            [this] { m_controllers.transcription.transcribeAllRecordings(); });

    titleRow->addWidget(m_filter, 0, Qt::AlignTop);
    titleRow->addWidget(m_batchButton, 0, Qt::AlignTop);
    auto *header = new QVBoxLayout;
    header->setSpacing(Style::Spacing::snug);
    header->addLayout(titleRow);
    header->addWidget(m_description);
    header->addWidget(m_batchProgress);

    m_list->setModel(m_model);
    // A view does not own its delegate; the list deletes it as its parent.
    m_list->setItemDelegate(new RecordingChoiceRowDelegate(m_list));
    m_list->setSpacing(Style::Spacing::snug);
    m_list->setFrameShape(QFrame::NoFrame);
    stepByLinesOfText(*m_list);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // A long inbox is laid out a batch at a time, so its first cards show before the last one is measured; a
    // batch a little larger than a tall window's cards is all the first paint waits for.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(50);
    // Without selection the list still keeps a current index, which the arrow keys move and
    // eventFilter opens.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAccessibleName(QStringLiteral("Recordings"));
    m_list->installEventFilter(this);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    m_content->addWidget(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Style::margins(Style::Spacing::page));
    layout->setSpacing(Style::Spacing::section);
    layout->addLayout(header);
    layout->addWidget(m_watchedFolders);
    layout->addWidget(m_content, 1);

    // The signals of one loop share a single member pointer type; one with other arguments or of
    // another class needs a connect of its own.
    for (auto changed : {&ArchiveSearchController::savedTranscriptCountChanged,
                         &ArchiveSearchController::unreadableTranscriptFilesChanged})
        connect(&m_controllers.archiveSearch, changed, m_refresh, &DeferredRefresh::request);
    connect(&m_controllers.shownTranscript, &ShownTranscriptController::transcriptChanged, m_refresh,
            &DeferredRefresh::request);
    for (auto changed :
         {&RecordingsController::recordingChoicesChanged, &RecordingsController::recordingChanged,
          &RecordingsController::isLoadingRecordingsChanged,
          &RecordingsController::recordingStatusesChanged, &RecordingsController::recordingStatusDetailsChanged,
          &RecordingsController::recordingIndexEntriesChanged, &RecordingsController::inboxFilterChanged,
          &RecordingsController::savedTranscriptFilesChanged})
        connect(&m_controllers.recordings, changed, m_refresh, &DeferredRefresh::request);
    // Every watch pass changes the folders (the time of their last scan); the cards do not depend on them, and
    // refreshing every card of a long inbox after each pass would keep the window busy for nothing.
    connect(&m_controllers.recordings, &RecordingsController::recordingSourcesChanged, m_foldersRefresh,
            &DeferredRefresh::request);
    for (auto changed :
         {&TranscriptionController::isTranscribingChanged, &TranscriptionController::isBatchTranscribingChanged,
          &TranscriptionController::batchProgressTextChanged, &TranscriptionController::modelInstallStateChanged})
        connect(&m_controllers.transcription, changed, m_refresh, &DeferredRefresh::request);
    connect(&m_controllers.autoTranscriptionQueue, &AutoTranscriptionQueueController::snapshotChanged, m_refresh,
            &DeferredRefresh::request);
    // A widget under construction is not visible yet, so this call only marks the view as stale;
    // the first showEvent then fills the header, the cards and the folders.
    refresh();
}

bool RecordingChoiceListView::eventFilter(QObject *watched, QEvent *event)
{
    // The keyboard opens the current card as a click does.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad. Without a current card
        // the key passes on to the list.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_list->currentIndex().isValid()) {
            openRow(m_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecordingChoiceListView::showEvent(QShowEvent *event)
{
    // Qt marks a widget visible before it sends this event, so refresh finds isVisible true and
    // runs. Done here, the cards are current before they are painted.
    if (m_isStale)
        refresh();
    QWidget::showEvent(event);
}

void RecordingChoiceListView::refresh()
{
    // Every card asks the archive for its saved transcript: a hidden inbox waits until it is shown again.
    m_isStale = !isVisible();
    if (m_isStale)
        return;
    // The cards and the header ask about the same recordings: one listing serves both.
    QList<InboxRecording> listed = m_controllers.recordings.inboxRecordings();
    const QList<std::optional<QString>> saved = savedTranscriptFiles(listed);
    // The header comes first, as refreshRows takes the listing over and moves the recordings out
    // of it.
    refreshHeader(listed, saved);
    refreshRows(std::move(listed), saved);
    // Last, because finding an imported folder's first card needs the rows just set.
    refreshFolders();
}

void RecordingChoiceListView::refreshFolders()
{
    // Brought up to date with the cards when the inbox is shown again.
    if (!isVisible()) {
        m_isStale = true;
        return;
    }
    noteImportedFolders();
    m_watchedFolders->setSources(m_controllers.recordings.recordingSources());
    revealImportedFolder();
}

// Compares the current folders with the set kept from the last run. The first list with a folder
// in it only becomes the baseline; an empty one does not count. After a run with A and B, a list
// of A, B and C makes C the imported folder. With two new folders the later one in the list wins.
void RecordingChoiceListView::noteImportedFolders()
{
    QSet<QString> paths;
    for (const RecordingSource &source : m_controllers.recordings.recordingSources()) {
        paths.insert(source.path);
        // The folders listed when the list first shows are where the user left them, not imported just now.
        if (m_hasListedFolders && !m_listedFolders.contains(source.path))
            m_importedFolder = source.path;
    }
    // A folder removed before its recordings showed up is no longer waited for.
    if (m_importedFolder && !paths.contains(*m_importedFolder))
        m_importedFolder.reset();
    m_hasListedFolders = m_hasListedFolders || !paths.isEmpty();
    m_listedFolders = std::move(paths);
}

// Waits across refreshes until a card of the folder is in the model, which the inbox filter may
// delay as well. Once one is found the folder is forgotten, so that later refreshes do not scroll
// again.
void RecordingChoiceListView::revealImportedFolder()
{
    if (!m_importedFolder)
        return;
    // The slash keeps a folder from matching a neighbour with a longer name: /m/Team/ starts
    // /m/Team/Mon but not /m/Teams/Mon. The second test below adds a slash to the recording's
    // path, for a folder that is itself a recording.
    const QString folder = *m_importedFolder + QLatin1Char('/');
    const QList<RecordingChoiceRow> &rows = m_model->rows();
    const auto first = std::ranges::find_if(rows, [&](const RecordingChoiceRow &row) {
        return row.recording.folderPath.startsWith(folder) || row.recording.folderPath + QLatin1Char('/') == folder;
    });
    // Its recordings may be listed by a later change than the one that remembered the folder.
    if (first == rows.end())
        return;
    m_importedFolder.reset();
    // Laid out first: a long list is laid out a batch at a time, and a card not laid out yet has no place.
    m_list->doItemsLayout();
    m_list->scrollTo(m_model->index(int(first - rows.begin())), QAbstractItemView::PositionAtTop);
}

// One entry per listed recording, empty where nothing is saved, so that both lists can be read
// with the same index. A skipped entry would shift the later ones onto the wrong recordings.
QList<std::optional<QString>> RecordingChoiceListView::savedTranscriptFiles(const QList<InboxRecording> &listed) const
{
    const RecordingsController &recordings = m_controllers.recordings;
    QList<std::optional<QString>> files;
    files.reserve(listed.size());
    for (const InboxRecording &recording : listed)
        files.append(recordings.savedTranscriptFile(recording.recordingID));
    return files;
}

void RecordingChoiceListView::refreshHeader(const QList<InboxRecording> &listed,
                                            const QList<std::optional<QString>> &savedTranscriptFiles)
{
    const RecordingInboxFilter filter = m_controllers.recordings.inboxFilter();
    // The sample counts only if the filter lets it through, so the text does not offer a sample
    // that the cards leave out.
    const bool listsSample = std::ranges::any_of(listed, [filter](const InboxRecording &recording) {
        return recording.isIncludedSample && RecordingsController::passesInboxFilter(recording, filter);
    });
    const QString description = listsSample
        ? QStringLiteral("Choose an imported meeting or explore the included sample.")
        : QStringLiteral("Quorvane found multiple meetings in this folder.");
    if (m_description->text() != description)
        m_description->setText(description);

    const std::optional<QString> &progress = m_controllers.transcription.batchProgressText();
    m_batchProgress->setVisible(progress.has_value());
    m_batchProgress->setText(progress.value_or(QString()));
    // A text that outlives the batch gets the checkmark in place of the clock.
    m_batchProgress->setSymbol(m_controllers.transcription.isBatchTranscribing() ? QStringLiteral("clock")
                                                                                 : QStringLiteral("checkmark.circle"));

    // Counted over the whole listing, so the number does not depend on the filter chosen.
    const qsizetype pendingCount = RecordingsController::newAndPendingRecordingCount(listed);
    const QSignalBlocker blocker(m_filter);
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const QString text = filterItemText(filters.at(i), pendingCount);
        if (m_filter->itemText(int(i)) != text)
            m_filter->setItemText(int(i), text);
    }
    const int current = int(std::ranges::find(filters, filter) - filters.begin());
    if (m_filter->currentIndex() != current)
        m_filter->setCurrentIndex(current);

    // The sample's transcript is left out, so it alone does not turn Transcribe All into
    // Transcribe Remaining. The search stops at the first hit.
    bool hasSavedTranscripts = false;
    for (qsizetype index = 0; index < listed.size() && !hasSavedTranscripts; ++index)
        hasSavedTranscripts = !listed.at(index).isIncludedSample && savedTranscriptFiles.at(index).has_value();
    const QString label = batchActionLabel(m_controllers.transcription, m_controllers.recordings, hasSavedTranscripts);
    // A new label changes the width the button needs, so the header is fitted again. The label
    // starts empty, which makes the first refresh fit it too.
    if (m_batchButton->text() != label) {
        m_batchButton->setText(label);
        fitHeader();
    }
    m_batchButton->setEnabled(m_controllers.transcription.canTranscribeAll(listed, savedTranscriptFiles));
}

void RecordingChoiceListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeader();
}

// Chooses between the full batch button and its symbol by adding up what the row needs at its
// narrowest: title, filter at its minimum, full button and the two gaps between them. With a title
// of 200, a filter of 110 and a button of 150 that is 460 plus two gaps; a narrower row collapses
// the button, an exact fit does not.
void RecordingChoiceListView::fitHeader()
{
    // Expanded before measuring, or the size hint of a collapsed button would decide that there is
    // room for the full one.
    m_batchButton->setTextCollapsed(false);
    const QMargins margins = layout()->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    const int needed = m_title->sizeHint().width() + m_filter->minimumWidth() + m_batchButton->sizeHint().width()
        + 2 * titleRowSpacing;
    m_batchButton->setTextCollapsed(available < needed);
}

// Builds cards from the recordings that pass the filter, in listing order, then picks the page to
// show. The loop's index also counts the skipped recordings, as savedTranscriptFiles is read by
// it.
void RecordingChoiceListView::refreshRows(QList<InboxRecording> listed,
                                          const QList<std::optional<QString>> &savedTranscriptFiles)
{
    const RecordingsController &inbox = m_controllers.recordings;
    const RecordingInboxFilter filter = inbox.inboxFilter();
    const QHash<QString, RecordingIndexEntry> &entries = inbox.recordingIndexEntries();
    const QSet<QString> &unreadable = m_controllers.archiveSearch.unreadableTranscriptFiles();
    QList<RecordingChoiceRow> rows;
    rows.reserve(listed.size());
    // The newest of the user's recordings, which the list shows first after the sample.
    bool hasLatest = false;
    for (qsizetype index = 0; index < listed.size(); ++index) {
        InboxRecording &shown = listed[index];
        if (!RecordingsController::passesInboxFilter(shown, filter))
            continue;
        // Filtered recordings were skipped above, so the mark goes to the first card shown that is
        // not the sample. With the sample, A and B listed and A filtered out, B gets it.
        const bool isLatest = !hasLatest && !shown.isIncludedSample;
        hasLatest = hasLatest || isLatest;
        const std::optional<QString> &savedFile = savedTranscriptFiles.at(index);
        const auto entry = entries.constFind(shown.recordingID);
        // The recording is moved into the card, so nothing after this may read shown.recording;
        // the identifier and the status are members of their own and stay valid. A recording
        // without an index entry passes a null pointer.
        rows.append(RecordingChoiceRow::make(
            {
                .recording = std::move(shown.recording),
                .isLatest = isLatest,
                .isIncludedSample = shown.isIncludedSample,
                .savedTranscriptURL = savedFile,
                .isSavedTranscriptUnreadable = savedFile && unreadable.contains(*savedFile),
                .status = shown.status,
                .statusDetail = inbox.shownStatusDetail(shown.recordingID),
            },
            entry != entries.constEnd() ? &*entry : nullptr));
    }
    m_model->setRows(std::move(rows));
    // Loading counts only while no recording is known at all. During a later reload the cards
    // stay, and a filter that lets none through shows the empty page.
    const bool isLoading = inbox.recordingChoices().isEmpty() && inbox.isLoadingRecordings();
    m_description->setVisible(!isLoading);
    if (m_model->rowCount() > 0) {
        m_content->setCurrentWidget(m_list);
    } else if (isLoading) {
        if (!m_loadingState)
            m_content->addWidget(m_loadingState = makeLoadingState(m_content));
        m_content->setCurrentWidget(m_loadingState);
    } else {
        // Made when a filter first lets nothing through: most inboxes never show it.
        if (!m_emptyState)
            m_content->addWidget(m_emptyState = makeEmptyState(m_content));
        m_content->setCurrentWidget(m_emptyState);
    }
    placeRemoveSampleButton();
}

// Puts a real button on the sample's card, and runs after the rows are set because it looks the
// sample up in the model. No sample means no button, a button still on the right row stays, and
// otherwise a new one is made.
void RecordingChoiceListView::placeRemoveSampleButton()
{
    const auto sample = std::ranges::find_if(m_model->rows(), &RecordingChoiceRow::isIncludedSample);
    if (sample == m_model->rows().end()) {
        delete m_removeSampleButton;
        return;
    }
    const QModelIndex index = m_model->index(int(sample - m_model->rows().begin()));
    // The view ties the button to the model row, so cards inserted above it need no new button; a
    // sample card that was taken out and put back does.
    if (m_removeSampleButton && m_list->indexWidget(index) == m_removeSampleButton)
        return;
    delete m_removeSampleButton;
    m_removeSampleButton = new QPushButton(RecordingChoiceRowDelegate::removeSampleTitle());
    m_removeSampleButton->setObjectName(QStringLiteral("remove-included-sample"));
    m_removeSampleButton->setFont(Style::font(Style::TextStyle::caption));
    connect(m_removeSampleButton, &QPushButton::clicked, this,
            [this] { m_controllers.sampleArchive.removeSampleArchive(); });
    m_list->setIndexWidget(index, m_removeSampleButton);
}

void RecordingChoiceListView::openRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy: opening the recording may refresh the list under it.
    const MeetingRecording recording = m_model->row(row).recording;
    m_controllers.recordingOpening.selectRecording(recording);
}
