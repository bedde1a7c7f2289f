/*
 * Builds a row of transcript actions and keeps it in step with the workspace's controllers.
 * Controller signals don't touch the widgets directly: they send requests to one of two deferred
 * refreshes, one for the buttons, menus and install sheet, the other for the progress of a run.
 * Both read the controllers' present state anew and finish by fitting the button titles to the
 * width. Clicks and shortcuts go the other way, into the controllers, whose signals then bring the
 * bar up to date. The install sheet follows the install state, while the question before a
 * retranscription is opened by a click.
 */
#include "views/transcript/TranscriptToolbar.h"

#include "models/TranscriptExportFormat.h"
#include "views/widgets/Alert.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/CollapsibleTextButton.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/ModelInstallSheet.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSharingController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include <array>
#include <functional>

namespace {

// The language menu lists its entries in this order.
constexpr std::array languages{TranscriptionLanguage::autoDetect, TranscriptionLanguage::english,
                               TranscriptionLanguage::chinese};

// Tab focus alone means that a click on the button leaves the keyboard where it was, for instance
// in a text being edited.
CollapsibleTextButton *makeButton(const QString &symbol, const QString &text, QWidget *parent)
{
    auto *button = new CollapsibleTextButton(SymbolIcons::icon(symbol), text, parent);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The button has no action of its own: a press opens its menu at once. setMenu() does not take
// ownership, so the menu is given the button as its parent to be deleted with it.
QToolButton *makeMenuButton(const QString &symbol, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(SymbolIcons::icon(symbol));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

// Hands back the pointer in its own type, so that a plain label and an eliding one can both be
// styled inside the constructor's initialisers.
template <typename Label>
Label *styledAsCaption(Label *label)
{
    QFont font = Style::font(Style::TextStyle::caption);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    Style::makeSecondary(label);
    return label;
}

// The focus widget is the application's, so one in another window is turned down first. Text views
// and combo boxes count only while they can be edited: a read-only text with the focus gives null,
// and Escape then leaves the transcript.
QWidget *focusedTextField(const QWidget *window)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->window() != window)
        return nullptr;
    const auto *editable = qobject_cast<QComboBox *>(focused);
    const auto *text = qobject_cast<QTextEdit *>(focused);
    const auto *plainText = qobject_cast<QPlainTextEdit *>(focused);
    const bool isField = qobject_cast<QLineEdit *>(focused) || qobject_cast<QAbstractSpinBox *>(focused)
        || (editable && editable->isEditable()) || (text && !text->isReadOnly())
        || (plainText && !plainText->isReadOnly());
    return isField ? focused : nullptr;
}

// refresh() passes its titles on every run, changed or not; a title that already stands is left
// alone.
void setTextIfChanged(QAbstractButton *button, const QString &text)
{
    if (button->text() != text)
        button->setText(text);
}

} // namespace

// Members are initialised in the order the class declares them, whatever the order here. The
// progress text takes m_progressGroup as its parent, so the group has to stay declared before it.
TranscriptToolbar::TranscriptToolbar(const Controllers &controllers, QWidget *parent)
    : QWidget(parent)
    , m_controllers(controllers)
    , m_transcription(controllers.transcription)
    , m_refresh(new DeferredRefresh(this, [this] { refresh(); }))
    , m_progressRefresh(new DeferredRefresh(this, [this] { refreshProgress(); }))
    , m_backToArchive(makeButton(QStringLiteral("chevron.left"), QString(), this))
    , m_showRecording(makeButton(QStringLiteral("waveform"), QStringLiteral("Show Recording"), this))
    , m_backToRecordings(makeButton(QStringLiteral("chevron.left"), QStringLiteral("Back to Recordings"), this))
    , m_backShortcut(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), this))
    , m_escapeShortcut(new QShortcut(QKeySequence(Qt::Key_Escape), this))
    , m_transcribe(makeButton(QStringLiteral("waveform"), QStringLiteral("Transcribe"), this))
    , m_language(makeMenuButton(QStringLiteral("character.bubble"), QString(), this))
    , m_installModel(makeButton(QStringLiteral("arrow.down.circle"), QStringLiteral("Install Model"), this))
    , m_detectedLanguage(styledAsCaption(new QLabel(this)))
    , m_progressGroup(new QWidget(this))
    // Where the bar is short of room the elapsed time goes first, then the step is shortened at its end, so
    // that what is shown still reads from its start.
    , m_progressText(styledAsCaption(new ElidedLabel(1, Qt::ElideRight, m_progressGroup)))
    , m_share(makeMenuButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Share"), this))
{
    m_backToArchive->setToolTip(QStringLiteral("Ctrl+Left"));
    // Shows the text as it is; by default a label would render anything in it that looks like rich
    // text.
    m_detectedLanguage->setTextFormat(Qt::PlainText);
    m_backToRecordings->setToolTip(QStringLiteral("Ctrl+Left"));
    // Both back buttons and the shortcut share one slot, which works out the destination when it
    // runs rather than by which of them was used.
    connect(m_backToArchive, &QPushButton::clicked, this, &TranscriptToolbar::goBack);
    connect(m_backToRecordings, &QPushButton::clicked, this, &TranscriptToolbar::goBack);
    connect(m_backShortcut, &QShortcut::activated, this, &TranscriptToolbar::goBack);
    connect(m_escapeShortcut, &QShortcut::activated, this, &TranscriptToolbar::escape);
    connect(m_showRecording, &QPushButton::clicked, this, &TranscriptToolbar::showRecording);
    // Whether a transcript would be replaced is asked at the click, not taken from the button's
    // title, which may still be waiting for a refresh.
    connect(m_transcribe, &QPushButton::clicked, this, [this] {
        if (m_controllers.shownTranscript.transcript())
            confirmRetranscription();
        else
            m_transcription.transcribe();
    });
    connect(m_installModel, &QPushButton::clicked, this, [this] { m_transcription.installLocalModel(false, false); });
    m_language->setToolTip(QStringLiteral("Choose the spoken language to transcribe. Auto-detect and Chinese use the "
                                          "multilingual model."));
    buildLanguageMenu();
    buildShareMenu();

    auto *busy = new QProgressBar(m_progressGroup);
    // An empty range turns the bar into a busy indicator, with no share of the work claimed as
    // done.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(32, 8);
    m_progressText->setObjectName(QStringLiteral("transcription-progress"));
    // Preferred lets the layout squeeze the label below its size hint, down to its minimum size
    // hint. fitButtonTexts() counts on that room.
    m_progressText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_progressGroup);
    cancel->setFocusPolicy(Qt::TabFocus);
    connect(cancel, &QPushButton::clicked, this, [this] { m_transcription.cancelTranscription(); });
    auto *progressLayout = bareRow(m_progressGroup, Style::Spacing::relaxed);
    progressLayout->addWidget(busy);
    progressLayout->addWidget(m_progressText, 1);
    progressLayout->addWidget(cancel);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Style::margins(Style::Spacing::inset));
    layout->setSpacing(Style::Spacing::relaxed);
    // The casts give the braced list a single element type, without which the loop would not
    // compile. The order of the list is the order on screen.
    for (QWidget *item : {static_cast<QWidget *>(m_backToArchive), static_cast<QWidget *>(m_showRecording),
                          static_cast<QWidget *>(m_backToRecordings), static_cast<QWidget *>(m_transcribe),
                          static_cast<QWidget *>(m_language), static_cast<QWidget *>(m_installModel),
                          static_cast<QWidget *>(m_detectedLanguage), m_progressGroup})
        layout->addWidget(item);
    // Takes the spare width, which keeps Share at the far end.
    layout->addStretch(1);
    layout->addWidget(m_share);

    connect(&m_controllers.navigation, &WorkspaceNavigationController::archiveScreenChanged, m_refresh,
            &DeferredRefresh::request);
    connect(&m_controllers.shownTranscript, &ShownTranscriptController::transcriptChanged, m_refresh,
            &DeferredRefresh::request);
    connect(&m_controllers.autoTranscriptionQueue, &AutoTranscriptionQueueController::snapshotChanged, m_refresh,
            &DeferredRefresh::request);
    for (auto changed : {&RecordingsController::recordingChanged, &RecordingsController::recordingChoicesChanged})
        connect(&m_controllers.recordings, changed, m_refresh, &DeferredRefresh::request);
    // One loop can connect these signals only while they share a signature, as the braced list
    // needs one type. A signal with other parameters needs a connect of its own.
    for (auto changed :
         {&TranscriptionController::isTranscribingChanged, &TranscriptionController::isBatchTranscribingChanged,
          &TranscriptionController::modelInstallStateChanged,
          &TranscriptionController::selectedTranscriptionLanguageChanged,
          &TranscriptionController::selectedWhisperModelChanged})
        connect(&m_transcription, changed, m_refresh, &DeferredRefresh::request);
    // Progress has a refresh of its own, so a step forward does not go through the menus and the
    // sheet again. The progress group is shown and hidden only there, so this signal also has to
    // come when a run starts and when it ends.
    connect(&m_transcription, &TranscriptionController::transcriptionProgressChanged, m_progressRefresh,
            &DeferredRefresh::request);
    // Fills the bar from the present state, as the signals above tell only of later changes.
    refresh();
    refreshProgress();
}

void TranscriptToolbar::buildLanguageMenu()
{
    for (TranscriptionLanguage language : languages) {
        QAction *action = m_language->menu()->addAction(title(language));
        // refresh() finds the selected language's entry by this value, so it depends on neither
        // the order nor the wording of the entries.
        action->setData(int(language));
        connect(action, &QAction::triggered, this,
                [this, language] { m_transcription.selectTranscriptionLanguage(language, true); });
    }
}

// Goes through the same table twice, sharing first and exporting after the separator, so a format
// added to the table gets both entries. Each handler copies the format alone and keeps no
// reference to the table's entry.
void TranscriptToolbar::buildShareMenu()
{
    QMenu *menu = m_share->menu();
    for (const TranscriptExportFormatTraits &entry : transcriptExportFormatTraits) {
        connect(menu->addAction(SymbolIcons::icon(QString::fromLatin1(entry.shareSymbol)),
                                QStringLiteral("Share ") + QString::fromLatin1(entry.name)),
                &QAction::triggered, this, [this, format = entry.format] { m_controllers.sharing.share(format); });
    }
    menu->addSeparator();
    for (const TranscriptExportFormatTraits &entry : transcriptExportFormatTraits) {
        connect(menu->addAction(SymbolIcons::icon(QStringLiteral("square.and.arrow.down")),
                                QStringLiteral("Export ") + QString::fromLatin1(entry.name) + QStringLiteral("…")),
                &QAction::triggered, this,
                [this, format = entry.format] { m_controllers.sharing.exportTranscript(format); });
    }
}

// Works from the controllers' state alone and not from which signal came, so it can run at any
// time and any number of times. A new button whose look depends on other state needs that state's
// signal connected in the constructor.
void TranscriptToolbar::refresh()
{
    const bool isRunning = m_transcription.isRunning();

    const bool showsArchiveBack = m_controllers.navigation.isViewingArchiveSearchResult();
    // The way back to the archive wins when both are possible, so at most one back button shows
    // and Ctrl+Left has one meaning. goBack() tests in the same order; the two have to agree.
    const bool showsRecordingsBack = !showsArchiveBack && m_controllers.navigation.canReturnToRecordingChoices();
    setTextIfChanged(m_backToArchive,
                     m_controllers.navigation.isViewingArchiveHealthResult() ? QStringLiteral("Back to Health")
                                                                             : QStringLiteral("Back to Search"));
    m_backToArchive->setVisible(showsArchiveBack);
    m_showRecording->setVisible(showsArchiveBack && m_controllers.navigation.currentTranscriptRecording().has_value());
    m_backToRecordings->setVisible(showsRecordingsBack);
    // With nowhere to go back to, both shortcuts are off and leave their keys to whichever widget
    // has the focus.
    m_backShortcut->setEnabled(showsArchiveBack || showsRecordingsBack);
    m_escapeShortcut->setEnabled(showsArchiveBack || showsRecordingsBack);

    const std::optional<MeetingRecording> &recording = m_controllers.recordings.recording();
    // Without a recording the button is hidden, and that test also has to come before the
    // recording is dereferenced. An included sample hides it too, whereas canTranscribe() below
    // only greys it out.
    m_transcribe->setVisible(recording && !m_controllers.recordings.isIncludedSample(*recording));
    setTextIfChanged(m_transcribe,
                     m_controllers.shownTranscript.transcript() ? QStringLiteral("Retranscribe")
                                                                : QStringLiteral("Transcribe"));
    m_transcribe->setEnabled(m_transcription.canTranscribe());

    const TranscriptionLanguage selected = m_transcription.selectedTranscriptionLanguage();
    setTextIfChanged(m_language, title(selected));
    for (QAction *action : m_language->menu()->actions()) {
        // The selected entry wears a checkmark in place of its usual symbol. The others get theirs
        // back here, which clears the mark of the language selected before.
        const bool isSelected = action->data().toInt() == int(selected);
        action->setIcon(SymbolIcons::icon(isSelected ? QStringLiteral("checkmark") : QStringLiteral("character.bubble")));
    }

    const LocalModelInstallState::Case installState = m_transcription.modelInstallState().state;
    // Offered in the states from which an install can be started or tried again. While one is
    // running, the sheet stands in for the button.
    m_installModel->setVisible(installState == LocalModelInstallState::Case::missing
                               || installState == LocalModelInstallState::Case::cancelled
                               || installState == LocalModelInstallState::Case::failed);

    // During a run no detected language is shown, whatever the controller reports, and the label
    // leaves its room to the progress group.
    const std::optional<QString> detected =
        isRunning ? std::nullopt : m_transcription.detectedTranscriptionLanguageText();
    m_detectedLanguage->setVisible(detected.has_value());
    if (detected && m_detectedLanguage->text() != *detected)
        m_detectedLanguage->setText(*detected);

    m_share->setEnabled(m_controllers.shownTranscript.transcript().has_value());
    refreshSheet();
    // Comes last, as the titles and visibilities set above decide how much width the bar asks for.
    fitButtonTexts();
}

void TranscriptToolbar::refreshProgress()
{
    const bool isRunning = m_transcription.isRunning();
    m_progressGroup->setVisible(isRunning);
    // The second argument is the length of the elapsed time's text, counted in the same units as
    // the whole text, so that the label can tell that part from the step.
    if (isRunning)
        m_progressText->setText(m_transcription.transcriptionProgressText(),
                                m_transcription.transcriptionElapsedText().size());
    else
        m_progressText->setText(QString());
    // The group appearing, going or changing its text alters the room left for the buttons.
    fitButtonTexts();
}

void TranscriptToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitButtonTexts();
}

// Starts from every title shown and gives them up in a fixed order, measuring before each step and
// stopping at the first fit. In a bar 600 wide that needs 660, collapsing Share may save 40 and
// the language 50: the need falls to 620, then 570, and the other titles stay. After the last step
// nothing is measured, as there is nothing left to give up.
void TranscriptToolbar::fitButtonTexts()
{
    // Measured with every text shown, so that a wider window brings them back.
    for (CollapsibleTextButton *button : {m_backToArchive, m_showRecording, m_backToRecordings, m_transcribe,
                                          m_installModel})
        button->setTextCollapsed(false);
    for (QToolButton *button : {m_language, m_share})
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The run's progress text gives way first: it is shortened before any button loses its words.
    const int progressGiving = !m_progressGroup->isHidden()
        ? m_progressText->sizeHint().width() - m_progressText->minimumSizeHint().width()
        : 0;
    // progressGiving is how far the progress text can shrink: a hint of 300 with a minimum of 80
    // gives 220, so a layout asking for 900 fits in 680. The group is tested with isHidden(),
    // since isVisible() would also be false while the window itself is not yet shown. Invalidating
    // makes the layout measure again after each collapse instead of answering from its cache.
    const auto fits = [&] {
        layout()->invalidate();
        return width() >= layout()->sizeHint().width() - progressGiving;
    };
    // Then the titles go one at a time, those whose symbol says enough first; Transcribe, what the bar is
    // for, keeps its word longest.
    const std::array<std::function<void()>, 7> collapses{
        [this] { m_share->setToolButtonStyle(Qt::ToolButtonIconOnly); },
        [this] { m_language->setToolButtonStyle(Qt::ToolButtonIconOnly); },
        [this] { m_showRecording->setTextCollapsed(true); },
        [this] { m_installModel->setTextCollapsed(true); },
        [this] { m_backToArchive->setTextCollapsed(true); },
        [this] { m_backToRecordings->setTextCollapsed(true); },
        [this] { m_transcribe->setTextCollapsed(true); },
    };
    // Collapsing a button that is hidden saves no width, as the layout leaves it out; the next
    // test then fails as before and the loop moves on.
    for (const std::function<void()> &collapse : collapses) {
        if (fits())
            return;
        collapse();
    }
}

// A sheet that was closed lives on until the event loop deletes it, so a pointer alone does not
// mean that it is on screen. Null in that case too.
ModelInstallSheet *TranscriptToolbar::modelInstallSheet() const
{
    return m_sheet && m_sheet->isVisible() ? m_sheet.data() : nullptr;
}

QMessageBox *TranscriptToolbar::retranscribeConfirmation() const
{
    return m_retranscribeConfirmation && m_retranscribeConfirmation->isVisible() ? m_retranscribeConfirmation.data()
                                                                                 : nullptr;
}

// Brings the sheet in line with the install state: none when nothing is being installed, the open
// one updated during an install, or a new one made. As it runs on each refresh, it must not open a
// second sheet over a visible one.
void TranscriptToolbar::refreshSheet()
{
    const bool isInstalling = m_transcription.modelInstallState().state == LocalModelInstallState::Case::installing;
    // A sheet the user dismissed goes at once, so that an install started again before it is deleted shows
    // a sheet of its own.
    if (m_sheet && (!isInstalling || !m_sheet->isVisible())) {
        // Closing it here cancels nothing: the install has ended, or the user's dismissal already cancelled it.
        m_sheet->disconnect(this);
        m_sheet->close();
        m_sheet->deleteLater();
        // Deletion waits for the event loop, so the pointer is cleared by hand. With an install
        // running, the code below then makes a new sheet in this same call.
        m_sheet = nullptr;
    }
    if (!isInstalling)
        return;
    if (m_sheet) {
        // A model chosen in the sheet goes to the controller, whose change signals lead back here,
        // so the sheet shows the controller's selection.
        m_sheet->setSelection(m_transcription.selectedWhisperModel(), m_transcription.selectedTranscriptionLanguage());
        return;
    }
    m_sheet = new ModelInstallSheet(m_transcription.selectedWhisperModel(),
                                    m_transcription.selectedTranscriptionLanguage(), this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_sheet, &ModelInstallSheet::modelChosen, this,
            [this](WhisperModel model) { m_transcription.selectWhisperModel(model, true); });
    connect(m_sheet, &ModelInstallSheet::cancelRequested, this, [this] { m_transcription.cancelModelInstall(); });
    // open() returns at once, where exec() would hold refresh() halfway and leave the button
    // titles unfitted until the sheet closed.
    m_sheet->open();
}

// The second branch does not ask whether there are recordings to return to. It relies on refresh()
// having hidden the buttons and turned off the shortcuts when there are none.
void TranscriptToolbar::goBack()
{
    if (m_controllers.navigation.isViewingArchiveSearchResult())
        m_controllers.navigation.returnToArchiveSearchResults();
    else
        m_controllers.navigation.returnToRecordingChoices();
}

void TranscriptToolbar::escape()
{
    // A text field that has the keyboard takes Escape first, to cancel its own edit; leaving the transcript
    // would lose what was typed there.
    if (QWidget *field = focusedTextField(window())) {
        // Sent on with this shortcut off, as the key would otherwise come straight back here.
        m_escapeShortcut->setEnabled(false);
        // The shortcut has used up the key press that was typed, so the field gets one made here.
        // sendEvent() returns only when the field has dealt with it, which lets the event live on
        // the stack and keeps the shortcut off for just that long.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &escape);
        m_escapeShortcut->setEnabled(true);
        return;
    }
    goBack();
}

// Does nothing without a recording. The local copy keeps the reference passed on valid even if
// selecting changes what the navigation holds.
void TranscriptToolbar::showRecording()
{
    if (const std::optional<MeetingRecording> recording = m_controllers.navigation.currentTranscriptRecording())
        m_controllers.recordingOpening.selectRecording(*recording);
}

// Asks before edits are replaced, one question at a time: a further click while the box is open is
// ignored. The transcription starts from the box's finished signal, not from this method.
void TranscriptToolbar::confirmRetranscription()
{
    if (retranscribeConfirmation())
        return;
    m_retranscribeConfirmation =
        makeAlert(QMessageBox::Warning, QStringLiteral("Replace current transcript?"), this);
    m_retranscribeConfirmation->setInformativeText(
        QStringLiteral("Retranscribing replaces the current transcript, including edits."));
    QPushButton *retranscribe =
        m_retranscribeConfirmation->addButton(QStringLiteral("Retranscribe"), QMessageBox::DestructiveRole);
    // Return must not throw away the transcript's edits: the safe answer is the default.
    m_retranscribeConfirmation->setDefaultButton(m_retranscribeConfirmation->addButton(QMessageBox::Cancel));
    m_retranscribeConfirmation->setAttribute(Qt::WA_DeleteOnClose);
    // The handler holds on to its own box, as the member may be cleared or point to a later one.
    QMessageBox *confirmation = m_retranscribeConfirmation;
    // Only the Retranscribe button starts a run; Cancel, Escape or closing the box leaves the
    // transcript as it is. The box still exists at this point, since deletion on close is
    // deferred, so its clicked button can be read.
    connect(confirmation, &QMessageBox::finished, this, [this, confirmation, retranscribe] {
        if (confirmation->clickedButton() == retranscribe)
            m_transcription.transcribe();
    });
    confirmation->open();
}
