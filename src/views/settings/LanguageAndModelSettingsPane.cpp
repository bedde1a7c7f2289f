/*
 * Lets the user choose the spoken language and the model, and shows the model's install state and
 * the transcription tool. The three section builders create the widgets, and refresh() fills them
 * from the controller, which holds the actual choices. A pick goes to the controller and is read
 * back by refresh(), so the pickers show what the controller holds. Changes made elsewhere arrive
 * as signals and take the deferred path through m_refresh.
 */
#include "views/settings/LanguageAndModelSettingsPane.h"

#include "views/widgets/ChoicePicker.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/QuietUpdates.h"
#include "views/widgets/Style.h"
#include "workspace/TranscriptionController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    Style::apply(label, Style::TextStyle::caption, true);
    label->setWordWrap(true);
    return label;
}

} // namespace

LanguageAndModelSettingsPane::LanguageAndModelSettingsPane(TranscriptionController &transcription, QWidget *parent)
    : QWidget(parent)
    , m_transcription(transcription)
    , m_refresh(this, [this] { refresh(); })
{
    auto *layout = new QVBoxLayout(this);
    // The builders must run before refresh(), which uses their widgets without checking for null.
    layout->addWidget(makeLanguageSection());
    layout->addWidget(makeModelSection());
    layout->addWidget(makeToolSection());
    layout->addStretch(1);

    // A braced list like this needs all its member pointers to have one type. A signal with
    // different parameters would have to be connected on its own.
    for (const auto changed : {&TranscriptionController::selectedTranscriptionLanguageChanged,
                               &TranscriptionController::selectedWhisperModelChanged,
                               &TranscriptionController::modelInstallStateChanged,
                               &TranscriptionController::whisperToolChanged})
        connect(&m_transcription, changed, this, [this] { m_refresh.request(); });
    refresh();
}

QWidget *LanguageAndModelSettingsPane::makeLanguageSection()
{
    auto *section = new QGroupBox(QStringLiteral("Transcription Language"), this);
    auto *form = new QFormLayout(section);
    m_languagePicker = new QComboBox(section);
    fillChoices<TranscriptionLanguage>(m_languagePicker);
    m_languagePicker->setAccessibleName(QStringLiteral("Spoken language"));
    form->addRow(QStringLiteral("Spoken language"), m_languagePicker);
    form->addRow(caption(QStringLiteral("Auto-detect and Chinese transcribe speech as spoken and require the "
                                        "multilingual model. Translation is not enabled."),
                         section));
    // Qt emits activated for a choice made by the user, not for one set in code, so refresh() can
    // move the picker without coming back here. It is also emitted when the same entry is picked
    // again.
    connect(m_languagePicker, &QComboBox::activated, this, &LanguageAndModelSettingsPane::chooseLanguage);
    return section;
}

QWidget *LanguageAndModelSettingsPane::makeModelSection()
{
    auto *section = new QGroupBox(QStringLiteral("Local Model"), this);
    auto *form = new QFormLayout(section);

    m_modelPicker = new QComboBox(section);
    // Row numbers follow the order of this table. chooseModel() turns a row back into a model and
    // refresh() looks rows up by model, so an extra or reordered entry here would make them pick
    // the wrong one.
    for (const auto &[model, storedName] : StoredNames<WhisperModel>::table)
        m_modelPicker->addItem(title(model) + QStringLiteral(" \u2014 ") + detail(model));
    m_modelPicker->setAccessibleName(QStringLiteral("Model"));
    form->addRow(QStringLiteral("Model"), m_modelPicker);
    connect(m_modelPicker, &QComboBox::activated, this, &LanguageAndModelSettingsPane::chooseModel);

    auto *installLine = new QHBoxLayout;
    m_installProgress = new QProgressBar(section);
    // Equal limits of zero make the bar a busy indicator: it shows that a download runs, not how
    // far it has come.
    m_installProgress->setRange(0, 0);
    m_installProgress->setTextVisible(false);
    m_installProgress->setFixedSize(48, 8);
    m_installProgress->setAccessibleName(QStringLiteral("Downloading"));
    m_installState = new ElidedLabel(ElidedLabel::everyLine, Qt::ElideRight, section);
    Style::makeSecondary(m_installState);
    installLine->addWidget(m_installProgress, 0, Qt::AlignVCenter);
    installLine->addWidget(m_installState, 1, Qt::AlignVCenter);
    form->addRow(installLine);

    // Starts without text; refresh() names the selected model on it and hides it when there is
    // nothing to download.
    m_downloadButton = new QPushButton(section);
    connect(m_downloadButton, &QPushButton::clicked, this, [this] { m_transcription.installLocalModel(false, false); });
    form->addRow(m_downloadButton);

    form->addRow(caption(QStringLiteral("Audio, models, and transcripts remain on this computer."), section));
    return section;
}

// The label stays empty until refresh() writes the tool's description into it.
QWidget *LanguageAndModelSettingsPane::makeToolSection()
{
    auto *section = new QGroupBox(QStringLiteral("Transcription Tool"), this);
    auto *column = new QVBoxLayout(section);
    m_tool = new QLabel(section);
    m_tool->setWordWrap(true);
    // Paths are there to be copied into a terminal.
    m_tool->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_tool->setAccessibleName(QStringLiteral("Transcription tool"));
    column->addWidget(m_tool);
    return section;
}

// Starts a new look at the tool. A changed result comes back as whisperToolChanged, which requests
// the refresh, so the label is not updated here.
void LanguageAndModelSettingsPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The tool may have been installed or removed since the pane was last shown.
    m_transcription.refreshWhisperTool();
}

// Refreshes at once because the language also decides which models can be chosen.
void LanguageAndModelSettingsPane::chooseLanguage(int index)
{
    m_transcription.selectTranscriptionLanguage(choiceAt<TranscriptionLanguage>(index), false);
    refresh();
}

// The read-back matters here too: the install state and the download button's text depend on the
// selected model.
void LanguageAndModelSettingsPane::chooseModel(int index)
{
    m_transcription.selectWhisperModel(choiceAt<WhisperModel>(index), false);
    refresh();
}

void LanguageAndModelSettingsPane::refresh()
{
    const TranscriptionLanguage language = m_transcription.selectedTranscriptionLanguage();
    const WhisperModel model = m_transcription.selectedWhisperModel();
    showChoice(m_languagePicker, language);
    showChoice(m_modelPicker, model);
    // A model that cannot serve the language stays listed but cannot be chosen.
    auto *choices = static_cast<QStandardItemModel *>(m_modelPicker->model());
    for (const auto &[candidate, storedName] : StoredNames<WhisperModel>::table)
        choices->item(choiceIndex(candidate))->setEnabled(supports(candidate, language));

    const LocalModelInstallState &install = m_transcription.modelInstallState();
    const bool isInstalling = install.state == LocalModelInstallState::Case::installing;
    showVisible(m_installProgress, isInstalling);
    showText(m_installState, install.label());
    // The button shows for states that are neither installing nor installed, so after a failed
    // download it is there to try again.
    showVisible(m_downloadButton, !isInstalling && install.state != LocalModelInstallState::Case::installed);
    showText(m_downloadButton, QStringLiteral("Download ") + title(model));

    // An empty optional means there is no description to show, which the label words as a search
    // in progress.
    const std::optional<WhisperToolDescription> &tool = m_transcription.whisperTool();
    showText(m_tool, tool ? tool->text() : QStringLiteral("Looking for the transcription tool…"));
}
