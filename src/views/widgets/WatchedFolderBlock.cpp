/*
 * Shows one watched folder with its switches, pickers and status lines, and passes the user's
 * changes on to the controllers. present() is the single way in for data: it copies the source
 * into m_source and sets every part from it. A change by the user goes to a controller with
 * m_source.id, and showStored() then presents what is stored. The constructor connects only the
 * block's own controls, so a later answer shows when present() is called again. It must also be
 * called once before the controls mean anything, as they act on m_source.
 */
#include "views/widgets/WatchedFolderBlock.h"

#include "views/widgets/CheckBoxEdgeStyle.h"
#include "views/widgets/ChoicePicker.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/QuietUpdates.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Positions in the form, used both to insert the rows and to show or hide them. The rows are
// inserted in this order; changing one without the other would hide the wrong picker.
enum PickerRow { modeRow, languageRow, modelRow };

QLabel *captionLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    Style::apply(label, Style::TextStyle::caption, true);
    // Keeps a text that happens to contain markup from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

WatchedFolderBlock::WatchedFolderBlock(RecordingsController &recordings, RecordingWatchController &watching,
                                       AutoTranscriptionQueueController &autoTranscriptionQueue,
                                       RecordingImportController &recordingImport, QWidget *parent)
    : QFrame(parent)
    , m_recordings(recordings)
    , m_watching(watching)
    , m_autoTranscriptionQueue(autoTranscriptionQueue)
    , m_recordingImport(recordingImport)
    , m_watchToggle(new QCheckBox(this))
    , m_notifyToggle(new QCheckBox(QStringLiteral("Notify when a stable recording is added"), this))
    , m_pickers(new QFormLayout)
    , m_modePicker(new QComboBox(this))
    , m_languagePicker(new QComboBox(this))
    , m_modelPicker(new QComboBox(this))
    , m_setupStatus(new SymbolLabel(Style::TextStyle::caption, SymbolLabel::Tone::plain, this))
    , m_path(new ElidedLabel(1, Qt::ElideMiddle, this))
    , m_lastError(new SymbolLabel(Style::TextStyle::caption, SymbolLabel::Tone::plain, this))
    , m_lastChecked(captionLabel(this))
    , m_policy(captionLabel(this))
{
    // Named for the tests that find them.
    m_watchToggle->setObjectName(QStringLiteral("watch"));
    m_notifyToggle->setObjectName(QStringLiteral("notify"));
    // A widget does not take ownership of a style set on it, so both boxes can use the one
    // instance.
    for (QCheckBox *toggle : {m_watchToggle, m_notifyToggle})
        toggle->setStyle(CheckBoxEdgeStyle::instance());
    m_modePicker->setObjectName(QStringLiteral("mode"));
    m_languagePicker->setObjectName(QStringLiteral("language"));
    m_modelPicker->setObjectName(QStringLiteral("model"));
    m_setupStatus->setObjectName(QStringLiteral("setupStatus"));
    m_path->setObjectName(QStringLiteral("path"));
    m_lastError->setObjectName(QStringLiteral("lastError"));
    m_lastChecked->setObjectName(QStringLiteral("lastChecked"));
    m_policy->setObjectName(QStringLiteral("policy"));

    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Style::margins(Style::Spacing::inset, Style::Spacing::relaxed));
    layout->setSpacing(Style::Spacing::regular);
    layout->addWidget(m_watchToggle);
    m_notifyToggle->setFont(Style::font(Style::TextStyle::caption));
    layout->addWidget(m_notifyToggle);

    // Each picker is filled from one type, and its handler below turns the index back with
    // choiceAt of the same type. The two must match, or an index would stand for a different
    // choice.
    fillChoices<WatchedRootImportMode>(m_modePicker);
    fillChoices<TranscriptionLanguage>(m_languagePicker);
    fillChoices<WhisperModel>(m_modelPicker);
    m_pickers->setContentsMargins(0, 0, 0, 0);
    // Keeps the pickers at their natural width instead of stretching across the block where the
    // platform's style would grow them.
    m_pickers->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_pickers->insertRow(modeRow, QStringLiteral("New recordings"), m_modePicker);
    m_pickers->insertRow(languageRow, QStringLiteral("Language"), m_languagePicker);
    m_pickers->insertRow(modelRow, QStringLiteral("Model"), m_modelPicker);
    layout->addLayout(m_pickers);

    layout->addWidget(m_setupStatus);
    Style::apply(m_path, Style::TextStyle::caption, true);
    layout->addWidget(m_path);
    layout->addWidget(m_lastError);
    layout->addWidget(m_lastChecked);
    layout->addWidget(m_policy);

    // The switches ask an operation that answers later; they show the stored value until it has.
    connect(m_watchToggle, &QCheckBox::clicked, this, &WatchedFolderBlock::setWatching);
    // clicked and activated report only what the user does. Values set by present() do not come
    // back as new requests, as they would through toggled or currentIndexChanged.
    connect(m_notifyToggle, &QCheckBox::clicked, this, &WatchedFolderBlock::setNotifications);
    // The three settings are stored together, so each picker sends its own new value with the
    // other two from m_source. The order is mode, model, language, which is not the order of the
    // rows.
    connect(m_modePicker, &QComboBox::activated, this, [this](int index) {
        setImportMode(choiceAt<WatchedRootImportMode>(index), m_source.transcriptionModel,
                      m_source.transcriptionLanguage);
    });
    connect(m_languagePicker, &QComboBox::activated, this, [this](int index) {
        setImportMode(m_source.importMode, m_source.transcriptionModel, choiceAt<TranscriptionLanguage>(index));
    });
    connect(m_modelPicker, &QComboBox::activated, this, [this](int index) {
        setImportMode(m_source.importMode, choiceAt<WhisperModel>(index), m_source.transcriptionLanguage);
    });
}

void WatchedFolderBlock::present(const RecordingSource &source)
{
    // The copy is what the handlers read later. showStored() may pass m_source itself, in which
    // case this assigns it to itself and changes nothing.
    m_source = source;
    // The last part of the path is the folder's name: "/media/talks" shows as "talks". The full
    // path stands further down.
    const QString folderName = QFileInfo(source.path).fileName();
    showText(m_watchToggle, folderName);
    m_watchToggle->setAccessibleName(QStringLiteral("Watch ") + folderName);
    showChecked(m_watchToggle, source.isWatching);

    // Language, model and setup status matter only when new recordings are transcribed, so a
    // folder that is not watched hides them even if its stored mode would transcribe.
    const bool transcribes = source.isWatching && source.importMode == WatchedRootImportMode::addAndTranscribe;
    showVisible(m_notifyToggle, source.isWatching);
    showChecked(m_notifyToggle, source.notificationsEnabled);
    // Hiding the row takes its caption along with the picker. The pickers are still set while
    // hidden, so they are right when the row returns.
    m_pickers->setRowVisible(modeRow, source.isWatching);
    m_pickers->setRowVisible(languageRow, transcribes);
    m_pickers->setRowVisible(modelRow, transcribes);
    showChoice(m_modePicker, source.importMode);
    showChoice(m_languagePicker, source.transcriptionLanguage);
    showChoice(m_modelPicker, source.transcriptionModel);

    showVisible(m_setupStatus, transcribes);
    if (transcribes) {
        const QString status = m_autoTranscriptionQueue.configurationStatus(source);
        // The start of the wording decides between check mark and warning: a status that does not
        // begin with exactly "Ready" shows as a warning, so changing that text means changing this
        // test.
        const bool isReady = status.startsWith(QStringLiteral("Ready"));
        m_setupStatus->setContent(isReady ? QStringLiteral("checkmark.circle") : QStringLiteral("exclamationmark.triangle"),
                            status, isReady ? SymbolLabel::Tone::secondary : SymbolLabel::Tone::warning);
    }

    m_path->setText(source.path);
    showVisible(m_lastError, source.lastError.has_value());
    if (source.lastError)
        m_lastError->setContent(QStringLiteral("exclamationmark.triangle"), *source.lastError, SymbolLabel::Tone::warning);
    // An error takes the place of the time of the last check. With both present only the error
    // shows; with neither, both lines are hidden.
    showVisible(m_lastChecked, !source.lastError && source.lastScanAt);
    // The time is turned into local time and written in the locale's short form, without the date:
    // a scan at 14:05 UTC reads as 16:05 two hours east of it.
    if (!source.lastError && source.lastScanAt)
        showText(m_lastChecked, QStringLiteral("Last checked ")
                                    + QLocale().toString(source.lastScanAt->toLocalTime().time(), QLocale::ShortFormat));
    showText(m_policy, QStringLiteral("Policy: ") + title(source.importMode));
}

void WatchedFolderBlock::setWatching(bool watching)
{
    // The click has already flipped the box. If the stored value has not changed when the call
    // returns, showStored() flips it back until the block is presented with the new one.
    m_recordingImport.setWatching(watching, m_source.id);
    showStored();
}

void WatchedFolderBlock::setNotifications(bool enabled)
{
    m_watching.setWatchedRecordingNotifications(enabled, m_source.id);
    showStored();
}

void WatchedFolderBlock::setImportMode(WatchedRootImportMode mode, WhisperModel model, TranscriptionLanguage language)
{
    // As with the switches, the picker returns to the stored choice until the change has been
    // stored.
    m_autoTranscriptionQueue.setWatchedRootImportMode(mode, model, language, m_source.id);
    showStored();
}

void WatchedFolderBlock::showStored()
{
    const QList<RecordingSource> &sources = m_recordings.recordingSources();
    // The source is looked up by id because the list may have changed since it was last presented.
    // If it is no longer there, the last known copy is shown again, which still undoes the user's
    // click on the control.
    const auto stored = std::ranges::find(sources, m_source.id, &RecordingSource::id);
    present(stored != sources.end() ? *stored : m_source);
}
