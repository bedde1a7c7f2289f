/*
 * Builds the window's left column and keeps it in step with the workspace controllers. A
 * controller's signal does not change the sidebars directly: it asks DeferredRefresh for an
 * update, and refresh() then reads the current state and shows at most one of the three sidebars.
 * What the file system says about the recording is held in m_recordingFiles; other slots, some on
 * the same signals, empty it so that the next refresh looks it up again. User actions go the other
 * way, from the picker and the sidebars into the controllers, and their results come back as
 * signals.
 */
#include "views/frame/SidebarColumn.h"

#include "views/archive/TranscriptArchiveSidebar.h"
#include "views/inbox/RecordingChoiceSidebar.h"
#include "views/inbox/RecordingSummarySidebar.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/Divider.h"
#include "views/widgets/QuietUpdates.h"
#include "views/widgets/SegmentedPicker.h"
#include "views/widgets/Style.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingMediaCheck.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The picker's segments, in their order.
enum Section { recordings, transcripts };

// The sidebars scroll where a large font or a short window leaves them less height than they need, rather than
// squeeze their lines into each other; their width stays what their content needs, with room for the scroll bar.
class SidebarScrollArea final : public QScrollArea {
public:
    explicit SidebarScrollArea(QWidget *content, QWidget *parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // With no horizontal bar, content wider than the area would be cut off with no way to
        // reach it, so minimumSizeHint() has to ask for enough width.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content is stretched to the area's size and scrolls only where its minimum height is
        // greater than that.
        setWidgetResizable(true);
        setWidget(content);
        content->installEventFilter(this);
        // Tab may bring the keyboard to a button scrolled out of sight: the area follows it there.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            // focusChanged covers the whole application and passes null when the focus leaves it,
            // so both cases are sorted out here.
            if (now && widget()->isAncestorOf(now))
                ensureWidgetVisible(now);
        });
    }

    QSize minimumSizeHint() const override
    {
        // The bar's width is added whether or not the bar shows, so that its appearance takes
        // nothing from the content: content 240 wide with a bar of 16 asks for 256. The height
        // stays the scroll area's own, which lets the column become shorter than its content.
        return {widget()->minimumSizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this),
                QScrollArea::minimumSizeHint().height()};
    }

    // A LayoutRequest on the content means that its size hints may have changed. updateGeometry()
    // passes this on to the column's layout, which then asks minimumSizeHint() again; without it
    // the column would keep its old width and cut wider content.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // What the shown sidebar holds, and its font, decide how wide the column must be.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        // The event is only observed, and the base class must still get it: QScrollArea uses this
        // filter to fit its scroll bars to the content.
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

// Controllers is copied but holds references, so the controllers must outlive the column.
SidebarColumn::SidebarColumn(const Controllers &controllers, QWidget *parent)
    : QWidget(parent)
    , m_controllers(controllers)
    , m_refresh(new DeferredRefresh(this, [this] { refresh(); }))
    , m_mediaCheck(new RecordingMediaCheck(controllers.statusAlerts, this))
{
    auto *layout = bareColumn(this, 0);

    // Holds the picker, its padding and the divider, so that refresh() can hide all of them with
    // one call.
    m_pickerRow = new QWidget(this);
    auto *pickerLayout = bareColumn(m_pickerRow, 0);
    // The segments must stand in the order of Section, because their index is compared with its
    // values: 0 is recordings, 1 is transcripts.
    m_picker = new SegmentedPicker(QStringLiteral("Workspace"),
                                   {{QStringLiteral("Recordings"), QStringLiteral("waveform")},
                                    {QStringLiteral("Transcripts"), QStringLiteral("doc.text.magnifyingglass")}},
                                   m_pickerRow);
    auto *pickerPadding = new QVBoxLayout;
    pickerPadding->setContentsMargins(Style::margins(Style::Spacing::inset));
    pickerPadding->addWidget(m_picker);
    pickerLayout->addLayout(pickerPadding);
    pickerLayout->addWidget(makeDivider(Qt::Horizontal, m_pickerRow));
    layout->addWidget(m_pickerRow);

    // Has no parent yet; the scroll area becomes its owner through setWidget() below.
    auto *sidebars = new QWidget;
    auto *sidebarsLayout = bareColumn(sidebars, 0);
    m_summarySidebar = new RecordingSummarySidebar(sidebars);
    m_archiveSidebar = new TranscriptArchiveSidebar(sidebars);
    m_choiceSidebar = new RecordingChoiceSidebar(sidebars);
    // All three have the same stretch, but a hidden widget takes no room in a layout, so the one
    // that refresh() shows gets the whole height.
    for (QWidget *sidebar : {static_cast<QWidget *>(m_summarySidebar), static_cast<QWidget *>(m_archiveSidebar),
                             static_cast<QWidget *>(m_choiceSidebar)})
        sidebarsLayout->addWidget(sidebar, 1);
    // The area fills the column with or without a sidebar in it: the status line always sits at the bottom.
    layout->addWidget(new SidebarScrollArea(sidebars, this), 1);

    layout->addWidget(makeDivider(Qt::Horizontal, this));
    m_status = new QLabel(this);
    Style::apply(m_status, Style::TextStyle::caption, true);
    m_status->setWordWrap(true);
    // Keeps QLabel from reading a status text with angle brackets in it as rich text.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setContentsMargins(Style::margins(Style::Spacing::inset));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    connect(m_picker, &SegmentedPicker::segmentChosen, this,
            [this](int section) { chooseSection(section == transcripts); });
    // The recording is asked for at the moment of the click, since it may have changed since the
    // last refresh; with none, nothing happens.
    connect(m_summarySidebar, &RecordingSummarySidebar::revealRequested, this, [this] {
        if (const std::optional<MeetingRecording> recording = m_controllers.navigation.recordingForSidebar())
            m_controllers.recordingOpening.revealInFinder(*recording);
    });
    const auto import = [this] { m_controllers.recordingImport.openRecordingFolderImporter(); };
    connect(m_summarySidebar, &RecordingSummarySidebar::importRequested, this, import);
    connect(m_archiveSidebar, &TranscriptArchiveSidebar::importRequested, this, import);
    connect(m_choiceSidebar, &RecordingChoiceSidebar::importRequested, this, import);

    // Slots run in the order they were connected, and the ones that empty m_recordingFiles are
    // connected after these. That works because the refresh waits for the event loop's next turn
    // and so finds the lookup already emptied.
    connect(&m_controllers.navigation, &WorkspaceNavigationController::archiveScreenChanged, m_refresh,
            &DeferredRefresh::request);
    connect(&m_controllers.archiveSearch, &ArchiveSearchController::unreadableTranscriptFilesChanged, m_refresh,
            &DeferredRefresh::request);
    connect(&m_controllers.archiveSearch, &ArchiveSearchController::savedTranscriptCountChanged, m_refresh,
            &DeferredRefresh::request);
    connect(&m_controllers.shownTranscript, &ShownTranscriptController::transcriptChanged, m_refresh,
            &DeferredRefresh::request);
    for (const auto changed :
         {&RecordingsController::recordingChoicesChanged, &RecordingsController::recordingChanged,
          &RecordingsController::recordingStatusesChanged, &RecordingsController::recordingStatusDetailsChanged})
        connect(&m_controllers.recordings, changed, m_refresh, &DeferredRefresh::request);
    connect(&m_controllers.statusAlerts, &StatusAlertsController::statusTextChanged, m_refresh,
            &DeferredRefresh::request);
    // A transcript saved for the first time changes its recording's status or the count of saved ones; typing
    // in the shown one changes neither.
    connect(&m_controllers.archiveSearch, &ArchiveSearchController::savedTranscriptCountChanged, this,
            [this] { m_recordingFiles.reset(); });
    // recordingStatusDetailsChanged is left out here: it calls for a refresh, but the files are
    // not looked up again for it.
    for (const auto saved : {&RecordingsController::recordingChoicesChanged, &RecordingsController::recordingChanged,
                             &RecordingsController::recordingStatusesChanged,
                             &RecordingsController::savedTranscriptFilesChanged})
        connect(&m_controllers.recordings, saved, this, [this] { m_recordingFiles.reset(); });
    connect(&m_controllers.recordings, &RecordingsController::savedTranscriptFilesChanged, m_refresh,
            &DeferredRefresh::request);
    // Must not empty m_recordingFiles: the next refresh would then start a new check, and each
    // changed answer would lead to another.
    connect(m_mediaCheck, &RecordingMediaCheck::answerChanged, m_refresh, &DeferredRefresh::request);
    connect(&m_controllers.shownTranscript, &ShownTranscriptController::transcriptChanged, this,
            &SidebarColumn::followShownTranscript);
    // Notes the transcript that is already open, so that the first edit to it is not taken for a
    // change of transcript. The refresh after it runs directly, which fills the column before the
    // constructor returns.
    followShownTranscript();
    refresh();
}

void SidebarColumn::followShownTranscript()
{
    const std::optional<TranscriptDocument> &shown = m_controllers.shownTranscript.transcript();
    std::optional<std::pair<QString, TranscriptDocument::Origin>> identity;
    if (shown)
        identity.emplace(shown->recordingFolderPath, shown->origin);
    // Typing leaves the pair equal and the lookup stays. Going from a transcript to none, or to
    // one with the same folder but another origin, makes the pairs differ and drops it.
    if (identity != m_shownTranscript)
        m_recordingFiles.reset();
    m_shownTranscript = std::move(identity);
}

// The returned reference points into m_recordingFiles and holds only until that is emptied or
// filled again, so use it at once and do not store it.
const SidebarColumn::RecordingFiles &SidebarColumn::recordingFiles(const MeetingRecording &recording)
{
    const QString id = recording.recordingID();
    // The ID is compared as well, so that another recording is looked up even where no signal
    // emptied the old entry.
    if (m_recordingFiles && m_recordingFiles->recordingID == id)
        return *m_recordingFiles;
    const RecordingsController &recordings = m_controllers.recordings;
    m_recordingFiles = RecordingFiles{id, recordings.isIncludedSample(recording), recordings.savedTranscriptFile(id)};
    // The answer is not waited for: refresh() shows what missingPaths() gives at that moment, and
    // answerChanged brings another refresh.
    m_mediaCheck->check(recording);
    return *m_recordingFiles;
}

// Asks isHidden(), not isVisible(), which would be false for all three while the window itself is
// not shown. The answer is that of the last refresh, so call flush() first if a change is still
// pending.
QWidget *SidebarColumn::currentSidebar() const
{
    for (QWidget *sidebar : {static_cast<QWidget *>(m_summarySidebar), static_cast<QWidget *>(m_archiveSidebar),
                             static_cast<QWidget *>(m_choiceSidebar)})
        if (!sidebar->isHidden())
            return sidebar;
    return nullptr;
}

void SidebarColumn::flush()
{
    m_refresh->flush();
}

// Only passes the choice to the navigation; the sidebars follow at the next refresh. The picker is
// set here at once because a refused choice may bring no refresh that would correct it.
void SidebarColumn::chooseSection(bool transcriptArchive)
{
    if (transcriptArchive)
        m_controllers.navigation.showArchiveSearch();
    else
        m_controllers.navigation.returnToRecordingChoicesFromArchiveSearch();
    // The way back is refused with nothing listed: the picker then goes on showing the current section.
    m_picker->setSelectedIndex(m_controllers.navigation.isInTranscriptArchive() ? transcripts : recordings);
}

void SidebarColumn::refresh()
{
    const RecordingsController &listed = m_controllers.recordings;
    const bool hasChoices = !listed.recordingChoices().isEmpty();
    const bool inArchive = m_controllers.navigation.isInTranscriptArchive();
    m_pickerRow->setVisible(hasChoices);
    m_picker->setSelectedIndex(inArchive ? transcripts : recordings);

    QWidget *shown = nullptr;
    // A recording comes first, even in the archive; then the archive's own sidebar, then the
    // choices. With no recording and nothing listed, shown stays null, all three sidebars are
    // hidden, and the picker row with them.
    if (const std::optional<MeetingRecording> recording = m_controllers.navigation.recordingForSidebar()) {
        const QString id = recording->recordingID();
        const RecordingFiles &files = recordingFiles(*recording);
        // Without a saved transcript the && stops before the empty optional is dereferenced and
        // passes false. The unreadable files are read at each refresh and not kept in the lookup,
        // so a change in them needs no new lookup.
        m_summarySidebar->setValues({
            .recording = *recording,
            .isIncludedSample = files.isIncludedSample,
            .savedTranscriptURL = files.savedTranscriptURL,
            .isSavedTranscriptUnreadable = files.savedTranscriptURL
                && m_controllers.archiveSearch.unreadableTranscriptFiles().contains(*files.savedTranscriptURL),
            .recordingStatus = listed.shownStatus(*recording, id),
            .recordingStatusDetail = listed.shownStatusDetail(id),
            .missingMediaPaths = m_mediaCheck->missingPaths(id),
        });
        shown = m_summarySidebar;
    } else if (inArchive && hasChoices) {
        m_archiveSidebar->setSavedTranscriptCount(m_controllers.archiveSearch.savedTranscriptCount());
        shown = m_archiveSidebar;
    } else if (hasChoices) {
        m_choiceSidebar->setValues(listed.userRecordingChoices().size(), listed.hasIncludedSampleRecording());
        shown = m_choiceSidebar;
    }
    // Runs after the chosen sidebar has its values, so that it does not appear with old ones. The
    // hidden sidebars may hold outdated values until they are chosen again.
    for (QWidget *sidebar : {static_cast<QWidget *>(m_summarySidebar), static_cast<QWidget *>(m_archiveSidebar),
                             static_cast<QWidget *>(m_choiceSidebar)})
        sidebar->setVisible(sidebar == shown);

    showText(m_status, m_controllers.statusAlerts.statusText());
}
