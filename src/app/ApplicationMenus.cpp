/*
 * Fills the window's menu bar and ties each item to the controller slot, lambda or signal that
 * answers it. The constructor builds the menus, then connects the change signals of the
 * transcription and recordings controllers, then refreshes once. A click changes no item by
 * itself: it reaches a controller, and the item's look follows when a change signal leads back to
 * the refresh. Undo and Redo stand apart, with a lambda of their own that follows the undo stack
 * and the shown transcript.
 */
#include "app/ApplicationMenus.h"

#include "models/StoredName.h"
#include "services/RecordingSourceStore.h"
#include "views/widgets/CommandTitles.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptUndoCommand.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

// The view model and undo stack are kept by reference, so both must outlive this object.
ApplicationMenus::ApplicationMenus(RecordingWorkspaceViewModel &viewModel, UpdateController &updater,
                                   QUndoStack &undoStack, QMenuBar *menuBar, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_updateCheck(updater, window)
{
    // The four builders fill the item pointers and lists that the refresh below uses without a
    // null check, so they run before it.
    buildFileMenu(menuBar->addMenu(QStringLiteral("&File")));
    buildEditMenu(menuBar->addMenu(QStringLiteral("&Edit")), undoStack);
    buildViewMenu(menuBar->addMenu(QStringLiteral("&View")));
    buildTranscriptionMenu(menuBar->addMenu(QStringLiteral("&Transcription")));

    // A braced list in a range-for needs one common type, so only signals with the same signature
    // can join this loop; one with other parameters needs its own connect.
    for (const auto changed : {&TranscriptionController::isTranscribingChanged,
                               &TranscriptionController::isBatchTranscribingChanged,
                               &TranscriptionController::selectedTranscriptionLanguageChanged,
                               &TranscriptionController::selectedWhisperModelChanged,
                               &TranscriptionController::installedWhisperModelsChanged})
        connect(&m_viewModel.transcription(), changed, this, &ApplicationMenus::refresh);
    for (const auto changed : {&RecordingsController::recordingChanged, &RecordingsController::recordingChoicesChanged,
                               &RecordingsController::recordingSourcesChanged})
        connect(&m_viewModel.recordings(), changed, this, &ApplicationMenus::refresh);
    // The signals above report later changes only, so the state at startup is applied here.
    refresh();
}

// The menu owns the action made here, and the pointer is good for as long as the menu lives. An
// empty key sequence leaves the item without a shortcut.
QAction *ApplicationMenus::addAction(QMenu *menu, const QString &text, const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(text);
    action->setShortcut(shortcut);
    return action;
}

void ApplicationMenus::buildFileMenu(QMenu *menu)
{
    connect(addAction(menu, importRecordingFolderTitle(), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, &m_viewModel.recordingImport(),
            &RecordingImportController::openRecordingFolderImporter);
    m_openIncludedSample = addAction(menu, QStringLiteral("Open Included Sample"));
    connect(m_openIncludedSample, &QAction::triggered, &m_viewModel.sampleArchive(),
            &SampleArchiveController::openSampleArchive);
    menu->addSeparator();
    m_forgetImportedFolders = addAction(menu, QStringLiteral("Forget Imported Folders"));
    connect(m_forgetImportedFolders, &QAction::triggered, &m_viewModel.recordingImport(),
            &RecordingImportController::forgetRecordingSources);
    // The folder list is not observed: it is read again each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &ApplicationMenus::refreshForgetImportedFolders);

    menu->addSeparator();
    QAction *settings = addAction(menu, QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // On macOS Qt moves an action into the application menu by its role; on other platforms it
    // stays where it was added. Setting the role also keeps Qt from guessing one from the item's
    // text.
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &ApplicationMenus::settingsRequested);
    menu->addSeparator();
    m_updateCheck.action()->setMenuRole(QAction::ApplicationSpecificRole);
    // This action comes from the update-check member, so the helper that creates actions is not
    // used. Adding an existing action does not hand it to the menu.
    menu->addAction(m_updateCheck.action());
    menu->addSeparator();
    QAction *quit = addAction(menu, QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &ApplicationMenus::quitRequested);
}

void ApplicationMenus::buildEditMenu(QMenu *menu, QUndoStack &undoStack)
{
    QAction *undo = addAction(menu, QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undo, &QAction::triggered, &undoStack, &QUndoStack::undo);
    QAction *redo = addAction(menu, QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(redo, &QAction::triggered, &undoStack, &QUndoStack::redo);
    // Each names the edit it would undo or redo ("Undo Split Turn"), and is offered only for an edit of the
    // transcript shown: the stack keeps the edits of transcripts shown before, where a step does nothing.
    const auto refreshEdits = [this, &undoStack, undo, redo] {
        // This lambda holds the stack by reference and both actions as bare pointers, and its
        // connections last as long as this object. The object must therefore be destroyed before
        // the window that owns the menu bar and the stack.
        const std::optional<TranscriptDocument> &shown = m_viewModel.shownTranscript().transcript();
        // The stack's index counts the applied edits, so Undo acts on the command at index - 1 and
        // Redo on the one at index. With three edits and one undone, the index is 2: Undo looks at
        // command 1, Redo at command 2.
        const int index = undoStack.index();
        // canUndo comes first so that an index of 0 never asks about command -1; canRedo below
        // likewise keeps the lookup from running past the last command.
        const bool canUndo = undoStack.canUndo() && editsShownTranscript(undoStack, index - 1, shown);
        const bool canRedo = undoStack.canRedo() && editsShownTranscript(undoStack, index, shown);
        undo->setEnabled(canUndo);
        // An item that is not offered falls back to its bare name, so it never names an edit of
        // another transcript.
        undo->setText(canUndo ? QStringLiteral("Undo ") + undoStack.undoText() : QStringLiteral("Undo"));
        redo->setEnabled(canRedo);
        redo->setText(canRedo ? QStringLiteral("Redo ") + undoStack.redoText() : QStringLiteral("Redo"));
    };
    connect(&undoStack, &QUndoStack::indexChanged, this, refreshEdits);
    connect(&undoStack, &QUndoStack::undoTextChanged, this, refreshEdits);
    connect(&undoStack, &QUndoStack::redoTextChanged, this, refreshEdits);
    // Showing another transcript leaves the stack's index alone but can change whether the edits
    // on either side of it belong to what is shown.
    connect(&m_viewModel.shownTranscript(), &ShownTranscriptController::transcriptChanged, this, refreshEdits);
    refreshEdits();
}

void ApplicationMenus::buildViewMenu(QMenu *menu)
{
    m_toggleSidebar = addAction(menu, QStringLiteral("Toggle Sidebar"), QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(m_toggleSidebar, &QAction::triggered, this, &ApplicationMenus::toggleSidebarRequested);
    menu->addSeparator();
    m_showRecordings = addAction(menu, QStringLiteral("Show Recordings"), QKeySequence(Qt::CTRL | Qt::Key_1));
    connect(m_showRecordings, &QAction::triggered, &m_viewModel.navigation(),
            &WorkspaceNavigationController::returnToRecordingChoicesFromArchiveSearch);
    m_showTranscripts = addAction(menu, QStringLiteral("Show Transcripts"), QKeySequence(Qt::CTRL | Qt::Key_2));
    connect(m_showTranscripts, &QAction::triggered, &m_viewModel.navigation(),
            &WorkspaceNavigationController::showArchiveSearch);
}

void ApplicationMenus::buildTranscriptionMenu(QMenu *menu)
{
    menu->addSection(QStringLiteral("Language"));
    for (const TranscriptionLanguage language : allCases<TranscriptionLanguage>()) {
        QAction *item = addAction(menu, title(language));
        // The language is captured by value, so each item keeps its own after the loop moves on.
        // The handler sets no icon: the checkmark moves when the controller's change signal
        // reaches refresh.
        connect(item, &QAction::triggered, this,
                [this, language] { m_viewModel.transcription().selectTranscriptionLanguage(language, true); });
        // Kept in pairs so that refresh can find the item for a language without reading menu
        // texts.
        m_languageItems.append({language, item});
    }
    menu->addSection(QStringLiteral("Model"));
    for (const WhisperModel model : allCases<WhisperModel>()) {
        QAction *item = addAction(menu, title(model));
        connect(item, &QAction::triggered, this,
                [this, model] { m_viewModel.transcription().selectWhisperModel(model, true); });
        m_modelItems.append({model, item});
    }
}

// Recomputes every item from current state, whichever signal called it, so repeated or surplus
// calls do no harm. Undo and Redo are not touched here.
void ApplicationMenus::refresh()
{
    // The sample item is hidden, not disabled, once the recordings include the sample.
    m_openIncludedSample->setVisible(!m_viewModel.recordings().hasIncludedSampleRecording());
    refreshForgetImportedFolders();
    m_toggleSidebar->setEnabled(m_viewModel.navigation().isSidebarAvailable());
    const bool canSwitch = m_viewModel.navigation().canSwitchWorkspaceSections();
    m_showRecordings->setEnabled(canSwitch);
    m_showTranscripts->setEnabled(canSwitch);

    // Read once for both loops: it places the language checkmark and decides which models can be
    // picked.
    const TranscriptionLanguage selectedLanguage = m_viewModel.transcription().selectedTranscriptionLanguage();
    for (const auto &[language, item] : m_languageItems)
        item->setIcon(SymbolIcons::icon(language == selectedLanguage ? QStringLiteral("checkmark")
                                                                     : QStringLiteral("character.bubble")));
    for (const auto &[model, item] : m_modelItems) {
        // Enabled state and image are worked out separately, so a chosen model that does not
        // support the new language is disabled but still carries its checkmark.
        item->setEnabled(supports(model, selectedLanguage));
        item->setIcon(SymbolIcons::icon(modelImage(model)));
    }
}

// The order of the tests matters: the chosen model shows the checkmark even when it is not
// installed, and the other two images tell apart only models that are not chosen.
QString ApplicationMenus::modelImage(WhisperModel model) const
{
    if (model == m_viewModel.transcription().selectedWhisperModel())
        return QStringLiteral("checkmark");
    if (m_viewModel.transcription().installedWhisperModels().contains(model))
        return QStringLiteral("internaldrive");
    // Still to be downloaded.
    return QStringLiteral("arrow.down.circle");
}

// Called by refresh and also on its own as the File menu opens, which brings this one item up to
// date without recomputing the rest.
void ApplicationMenus::refreshForgetImportedFolders()
{
    m_forgetImportedFolders->setEnabled(!m_viewModel.recordingSourceStore().folderURLs().isEmpty());
}
