/*
 * Lists the recording source folders with their watch settings and offers a scan of the watched
 * ones on demand. refresh() compares nothing itself: it hands the controller's current list to
 * m_blocks, keyed by folder id, and sets the message and the button to match. The constructor
 * calls it once; after that, changes to the sources or to the installed models request it through
 * m_refresh. The queue and import controllers are not used by the pane itself but passed on to
 * each folder's block.
 */
#include "views/settings/RecordingInboxSettingsPane.h"

#include "views/widgets/QuietUpdates.h"
#include "views/widgets/Style.h"
#include "views/widgets/WatchedFolderBlock.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/TranscriptionController.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

RecordingInboxSettingsPane::RecordingInboxSettingsPane(RecordingsController &recordings,
                                                       TranscriptionController &transcription,
                                                       RecordingWatchController &watching,
                                                       AutoTranscriptionQueueController &autoTranscriptionQueue,
                                                       RecordingImportController &recordingImport, QWidget *parent)
    : QWidget(parent)
    , m_recordings(recordings)
    , m_transcription(transcription)
    , m_watching(watching)
    , m_autoTranscriptionQueue(autoTranscriptionQueue)
    , m_recordingImport(recordingImport)
    , m_refresh(this, [this] { refresh(); })
    , m_noFolders(new QLabel(QStringLiteral("Import a parent recording folder to make it available here."), this))
    , m_blocks(new QVBoxLayout)
    , m_checkNow(new QPushButton(QStringLiteral("Check Watched Folders Now"), this))
{
    auto *layout = new QVBoxLayout(this);
    Style::apply(m_noFolders, Style::TextStyle::body, true);
    m_noFolders->setWordWrap(true);
    layout->addWidget(m_noFolders);
    // The block layout is created empty and without a parent. Adding it here makes it part of the
    // pane and puts later blocks between the message and the button.
    m_blocks.layout()->setSpacing(Style::Spacing::inset);
    layout->addLayout(m_blocks.layout());
    layout->addWidget(m_checkNow, 0, Qt::AlignLeft);
    auto *footer = new QLabel(QStringLiteral("Watching is off by default. Quorvane waits for new recordings to stop "
                                             "changing before adding them to the inbox. Automatic transcription is "
                                             "opt-in per root and always runs locally."),
                              this);
    Style::apply(footer, Style::TextStyle::caption, true);
    footer->setWordWrap(true);
    layout->addWidget(footer);
    layout->addStretch(1);

    // The scan's task finishes on its own, also when the window closes meanwhile.
    connect(m_checkNow, &QPushButton::clicked, this, [this] { m_watching.scanWatchedRecordingSourcesNow(); });
    // The set-up status of a folder says whether its model is installed.
    connect(&m_transcription, &TranscriptionController::installedWhisperModelsChanged, this,
            [this] { m_refresh.request(); });
    connect(&m_recordings, &RecordingsController::recordingSourcesChanged, this, [this] { m_refresh.request(); });
    // The message and the button are both visible by default, so this first call is what settles
    // which of them applies.
    refresh();
}

// Expects to be run again after any change of the folder list; it takes all it shows from that
// list.
void RecordingInboxSettingsPane::refresh()
{
    const QList<RecordingSource> &sources = m_recordings.recordingSources();
    // The function makes a block for a folder that needs one and gives it the pane as parent. The
    // block receives controllers but no folder at this point.
    m_blocks.show(sources, &RecordingSource::id, [this] {
        return new WatchedFolderBlock(m_recordings, m_watching, m_autoTranscriptionQueue, m_recordingImport, this);
    });
    // The message and the button exclude each other: no folders gives the message, one or more
    // gives the button.
    showVisible(m_noFolders, sources.isEmpty());
    showVisible(m_checkNow, !sources.isEmpty());
    // One watched folder is enough: of two folders with one watched the button is enabled, with
    // none watched it stays visible but disabled. An empty list counts as none.
    m_checkNow->setEnabled(std::ranges::any_of(sources, &RecordingSource::isWatching));
}
