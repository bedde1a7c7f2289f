/*
 * Shows the open recording with its facts, the progress of a transcription and the transcript
 * files found beside it, and asks before one of those files is used. Signals from the controllers
 * do not change the widgets themselves: they request one of two refreshes, which read the current
 * state anew, so it does not matter which signal came or how many. Progress has a refresh of its
 * own, so that its frequent changes leave the facts alone. The media check joins the same path, as
 * refresh() starts it and its answer requests another refresh. A choice in the file list runs the
 * other way, through a confirmation to the intake controller.
 */
#include "views/inbox/RecordingReadyView.h"

#include "models/DurationFormat.h"
#include "views/inbox/ExistingTranscriptIntakeView.h"
#include "views/inbox/RecordingStatusText.h"
#include "views/widgets/Alert.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/MissingMediaTitle.h"
#include "views/widgets/OutsideText.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/CountedNoun.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/RecordingMediaCheck.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptionController.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

// A small spinning indicator beside a line of text.
QWidget *makeBusyRow(QWidget *parent, QLabel *text, int spacing)
{
    auto *row = new QWidget(parent);
    auto *layout = bareRow(row, spacing);
    auto *busy = new QProgressBar(row);
    // An empty range makes the bar show that something is going on without claiming how far it is.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(48, 8);
    layout->addWidget(busy);
    // The label arrives without a parent; from here on the row owns and deletes it.
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

SymbolLabel *makeFact(QWidget *parent, const QString &symbol)
{
    auto *fact = new SymbolLabel(Style::TextStyle::callout, SymbolLabel::Tone::plain, parent);
    fact->setSymbol(symbol);
    return fact;
}

// Captions, chats and notes alike: the sidebar calls them all text files.
QString textFileSummary(qsizetype count)
{
    return countedNoun(count, QStringLiteral("text file")) + QStringLiteral(" found");
}

// How many of the files a transcription would read are gone from where the folder was read.
qsizetype missingCount(const QList<RecordingAsset> &candidates, const QSet<QString> &missingPaths)
{
    // Paths are compared as they are written, and a file not named in the set counts as present,
    // so an empty set gives 0.
    return std::ranges::count_if(candidates,
                                 [&](const RecordingAsset &candidate) { return missingPaths.contains(candidate.path); });
}

} // namespace

RecordingReadyView::RecordingReadyView(const Controllers &controllers, QWidget *parent)
    : QWidget(parent)
    , m_controllers(controllers)
    , m_refresh(new DeferredRefresh(this, [this] { refresh(); }))
    , m_progressRefresh(new DeferredRefresh(this, [this] { refreshProgress(); }))
    , m_mediaCheck(new RecordingMediaCheck(controllers.statusAlerts, this))
    , m_title(new SymbolLabel(Style::TextStyle::title2, SymbolLabel::Tone::plain, this))
    , m_folderPath(new SymbolLabel(Style::TextStyle::caption, SymbolLabel::Tone::secondary, this))
    , m_indexedFiles(makeFact(this, QStringLiteral("checkmark.circle")))
    , m_status(makeFact(this, QString()))
    , m_audio(makeFact(this, QStringLiteral("waveform")))
    , m_textFiles(makeFact(this, QStringLiteral("doc.text")))
    , m_savedTranscript(makeFact(this, QStringLiteral("doc.text.fill")))
    , m_progressText(new QLabel)
    , m_intake(new ExistingTranscriptIntakeView(this))
{
    // The middle is what gets cut, so the start of the path and the recording's own folder stay
    // readable.
    m_folderPath->setElided(Qt::ElideMiddle);
    QFont progressFont = Style::font(Style::TextStyle::callout);
    progressFont.setWeight(QFont::Medium);
    m_progressText->setFont(progressFont);
    // A label left to guess the format would render text that looks like markup; this shows the
    // progress text as it is.
    m_progressText->setTextFormat(Qt::PlainText);
    m_progressText->setObjectName(QStringLiteral("transcription-progress"));
    // This has to come before the main layout is filled, as it is the row, not the label, that
    // goes into it.
    m_progressRow = makeBusyRow(this, m_progressText, Style::Spacing::relaxed);
    m_progressRow->setContentsMargins(Style::margins(0, Style::Spacing::regular));
    auto *checking = new QLabel(QStringLiteral("Checking existing transcript files…"));
    Style::apply(checking, Style::TextStyle::callout, true);
    m_checkingRow = makeBusyRow(this, checking, Style::Spacing::relaxed);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(Style::Spacing::snug);
    titles->addWidget(m_title);
    titles->addWidget(m_folderPath);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(Style::Spacing::inset);
    for (QWidget *fact : {m_indexedFiles, m_status, m_audio, m_textFiles, m_savedTranscript})
        facts->addWidget(fact);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Style::margins(Style::Spacing::page));
    layout->setSpacing(Style::Spacing::section);
    layout->addLayout(titles);
    layout->addWidget(divider);
    layout->addLayout(facts);
    layout->addWidget(m_progressRow);
    layout->addWidget(m_checkingRow);
    // The file list takes the room left; without it the stretch keeps the facts at the top.
    layout->addWidget(m_intake, 1);
    layout->addStretch(0);

    connect(m_intake, &ExistingTranscriptIntakeView::promotionRequested, this, &RecordingReadyView::askToPromote);
    connect(&m_controllers.archiveSearch, &ArchiveSearchController::unreadableTranscriptFilesChanged, m_refresh,
            &DeferredRefresh::request);
    connect(&m_controllers.archiveSearch, &ArchiveSearchController::savedTranscriptCountChanged, m_refresh,
            &DeferredRefresh::request);
    // One loop can connect these signals because they share a signature, which the list of member
    // pointers requires.
    for (auto changed : {&ExistingTranscriptIntakeController::candidatesChanged,
                         &ExistingTranscriptIntakeController::isDiscoveringChanged,
                         &ExistingTranscriptIntakeController::isPromotingChanged})
        connect(&m_controllers.existingTranscriptIntake, changed, m_refresh, &DeferredRefresh::request);
    connect(&m_controllers.shownTranscript, &ShownTranscriptController::transcriptChanged, m_refresh,
            &DeferredRefresh::request);
    for (auto changed : {&RecordingsController::recordingChanged, &RecordingsController::recordingStatusesChanged,
                         &RecordingsController::recordingStatusDetailsChanged,
                         &RecordingsController::savedTranscriptFilesChanged})
        connect(&m_controllers.recordings, changed, m_refresh, &DeferredRefresh::request);
    // Media may have gone, or come back, since the recording was last looked at.
    connect(&m_controllers.recordings, &RecordingsController::recordingChanged, this,
            [this] { m_checkedRecordingID.clear(); });
    // The answer may come after the refresh that asked for it, so the media line is written again
    // once it is there.
    connect(m_mediaCheck, &RecordingMediaCheck::answerChanged, m_refresh, &DeferredRefresh::request);
    // A batch reaching the open recording marks it as transcribing.
    for (auto changed : {&RecordingsController::recordingChanged, &RecordingsController::recordingStatusesChanged})
        connect(&m_controllers.recordings, changed, m_progressRefresh, &DeferredRefresh::request);
    // Covers the text of a run under way; the connections above cover the change of which
    // recording it works on.
    connect(&m_controllers.transcription, &TranscriptionController::transcriptionProgressChanged, m_progressRefresh,
            &DeferredRefresh::request);
    // Called directly, so that the page is filled in when it is first shown instead of waiting for
    // a signal.
    refresh();
    refreshProgress();
}

// Goes from the worst case to the best: nothing to transcribe, files gone, then one source or
// several ready. It reads only what it is given, so the caller decides which files count as
// missing.
QString RecordingReadyView::audioSummary(const MeetingRecording &recording, const QSet<QString> &missingPaths)
{
    const QList<RecordingAsset> candidates = recording.transcriptionCandidates();
    if (candidates.isEmpty())
        return QStringLiteral("No transcribable media found");
    const qsizetype missing = missingCount(candidates, missingPaths);
    // Takes the number present and the number missing: three candidates with one gone pass 2 and
    // 1. Without a title the text falls through to the ready wordings.
    if (const std::optional<QString> title = missingMediaTitle(candidates.size() - missing, missing))
        return *title;
    // A lone source is named by its kind, with anything but a video called audio, and its length
    // is its own, so "each" is left out.
    if (candidates.size() == 1) {
        const RecordingAsset &only = candidates.first();
        const QString text = QStringLiteral("1 ")
            + (only.kind == RecordingAssetKind::video ? QStringLiteral("video") : QStringLiteral("audio"))
            + QStringLiteral(" source ready");
        return only.durationSeconds ? text + QStringLiteral(" · ") + formatDuration(*only.durationSeconds) : text;
    }
    // This list is a separate one from the candidates, so it is tested for being empty before its
    // first entry is read below.
    const QList<RecordingAsset> audio = recording.audioCandidates();
    const QString text = QString::number(audio.size()) + QStringLiteral(" audio sources ready");
    // The first track's length stands for all of them.
    const std::optional<double> first = audio.isEmpty() ? std::nullopt : audio.first().durationSeconds;
    return first ? text + QStringLiteral(" · ") + formatDuration(*first) + QStringLiteral(" each") : text;
}

// The first sentences are the same for every file but for its name. The last one tells beforehand
// whether the transcript will be able to seek in the media, by the same test the file list view
// provides.
QString RecordingReadyView::promotionConfirmation(const SourceArtifact &artifact)
{
    return QStringLiteral("Quorvane will import a copy of ") + artifact.originalFileName + QStringLiteral(". ")
        + QStringLiteral("The original snapshot remains a Supporting File, and Quorvane will record that it did not "
                         "generate this transcript.")
        + (ExistingTranscriptIntakeView::hasTimestamps(artifact)
               ? QStringLiteral(" Recognized timestamps will support media navigation.")
               : QStringLiteral(" This file has no recognized media timestamps, so timestamp seeking will be "
                                "unavailable."));
}

// Can run at any time and any number of times, since it derives every line from the controllers.
// With no recording open it leaves the page as it last was.
void RecordingReadyView::refresh()
{
    const std::optional<MeetingRecording> &recording = m_controllers.recordings.recording();
    if (!recording)
        return;
    m_title->setText(recording->folderName);
    m_folderPath->setText(recording->folderPath);
    m_indexedFiles->setText(countedNoun(recording->assets.size(), QStringLiteral("recording file"))
                            + QStringLiteral(" indexed"));

    const QString id = recording->recordingID();
    const RecordingStatus status = m_controllers.recordings.shownStatus(*recording, id);
    const std::optional<QString> saved = m_controllers.recordings.currentSavedTranscriptURL();
    // The value is tested before it is read, so a recording without a saved transcript is not
    // looked up at all.
    const bool isSavedTranscriptUnreadable =
        saved && m_controllers.archiveSearch.unreadableTranscriptFiles().contains(*saved);
    // Symbol and text are both switched by the same flag, so that an unreadable transcript does
    // not show the recording's own status beside a warning symbol.
    m_status->setSymbol(recordingStatusSymbol(isSavedTranscriptUnreadable ? RecordingStatus::needsAttention : status));
    m_status->setText(isSavedTranscriptUnreadable
                          ? unreadableSavedTranscriptStatus()
                          : recordingStatusSummary(status, m_controllers.recordings.shownStatusDetail(id)));
    // The media is checked once for each opening, not at each refresh; as the answer itself
    // requests a refresh, checking every time would go round in circles. recordingChanged clears
    // the remembered ID, so opening the same recording again checks anew. That relies on the
    // requested refresh running after the signal's handlers, as the clearing is connected later
    // than the request.
    if (id != m_checkedRecordingID) {
        m_checkedRecordingID = id;
        m_mediaCheck->check(*recording);
    }
    const QSet<QString> missingPaths = m_mediaCheck->missingPaths(id);
    // Counted over the same candidates as in audioSummary(), so symbol, colour and words change
    // together. A missing file that no transcription would read raises no warning here.
    const bool mediaMissing = missingCount(recording->transcriptionCandidates(), missingPaths) > 0;
    m_audio->setContent(mediaMissing ? missingMediaSymbol() : QStringLiteral("waveform"),
                        audioSummary(*recording, missingPaths),
                        mediaMissing ? SymbolLabel::Tone::warning : SymbolLabel::Tone::plain);

    const qsizetype textFiles = recording->existingTranscriptAssetCount();
    // With no text files the line is hidden, and the zero written into it below is not seen.
    m_textFiles->setVisible(textFiles > 0);
    m_textFiles->setText(textFileSummary(textFiles));
    m_savedTranscript->setVisible(saved.has_value());
    // The file is named after the recording's identifier, which tells the reader nothing.
    if (isSavedTranscriptUnreadable)
        m_savedTranscript->setContent(unreadableSavedTranscriptSymbol(), unreadableSavedTranscriptText(),
                                      SymbolLabel::Tone::warning);
    else
        m_savedTranscript->setContent(QStringLiteral("doc.text.fill"),
                                      saved ? QStringLiteral("Saved Quorvane transcript in the archive") : QString(),
                                      SymbolLabel::Tone::plain);

    // Candidates left from an earlier search are not shown while a new one runs.
    const bool isDiscovering = m_controllers.existingTranscriptIntake.isDiscovering();
    // The busy row and the file list are not shown together; with no search running and nothing
    // found, both are hidden.
    m_checkingRow->setVisible(isDiscovering);
    m_intake->setVisible(!isDiscovering && !m_controllers.existingTranscriptIntake.candidates().isEmpty());
    // Filled in even while hidden, so that the list already holds the current files when it comes
    // into view.
    m_intake->setArtifacts(m_controllers.existingTranscriptIntake.candidates());
    m_intake->setPromoting(m_controllers.existingTranscriptIntake.isPromoting());
}

void RecordingReadyView::refreshProgress()
{
    // The run's progress shows on the page of the recording it works on, whether it was started here or by a
    // batch, and on no other.
    const TranscriptionController &transcription = m_controllers.transcription;
    const std::optional<MeetingRecording> &recording = m_controllers.recordings.recording();
    // The recording is tested before its ID is read, as a run can go on while no recording is
    // open.
    const bool showsRun =
        transcription.isRunning() && recording && m_controllers.recordings.isBeingTranscribed(recording->recordingID());
    m_progressRow->setVisible(showsRun);
    // Emptied when the run is not shown here, so that no words of an earlier run are left when the
    // row appears again.
    const QString text = showsRun ? transcription.transcriptionProgressText() : QString();
    // Setting a label's text can bring on a new layout, which is spared when the words have not
    // changed.
    if (m_progressText->text() != text)
        m_progressText->setText(text);
}

void RecordingReadyView::askToPromote(const SourceArtifact &artifact)
{
    // A copy is kept because the answer comes after this function has returned, when the reference
    // may no longer hold.
    m_pendingPromotion = artifact;
    QMessageBox *confirmation = makeAlert(QMessageBox::Question, QStringLiteral("Use this file as the transcript?"), this);
    confirmation->setObjectName(QStringLiteral("promotion-confirmation"));
    setPlainInformativeText(*confirmation, promotionConfirmation(artifact));
    confirmation->addButton(QMessageBox::Cancel);
    QPushButton *use = confirmation->addButton(QStringLiteral("Use as Transcript"), QMessageBox::AcceptRole);
    // Return therefore accepts, while Escape leads to Cancel.
    confirmation->setDefaultButton(use);
    // A new box is made for each request, and this has it delete itself once closed.
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for every way of closing the box. Naming this view as the context drops the
    // connection if the view goes first.
    connect(confirmation, &QMessageBox::finished, this, [this, confirmation, use] {
        // Any answer clears the pending file; only "Use as Transcript" promotes it.
        const std::optional<SourceArtifact> pending = std::exchange(m_pendingPromotion, std::nullopt);
        // The pending file has already been taken out of the member, so whatever the promotion
        // sets off finds none waiting.
        if (pending && confirmation->clickedButton() == use)
            m_controllers.existingTranscriptIntake.promote(*pending);
    });
    // Shows the box and returns without waiting, so the promotion happens in the handler above and
    // not here.
    confirmation->open();
}
