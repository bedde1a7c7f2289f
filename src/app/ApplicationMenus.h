#pragma once

#include "app/UpdateCheckCommand.h"
#include "models/WhisperModel.h"

#include <QAction>
#include <QList>
#include <QObject>
#include <QPair>

class QMenu;
class QMenuBar;
class QUndoStack;
class RecordingWorkspaceViewModel;
class UpdateController;

// The menu bar of the main window: File, Edit, View and Transcription. Every item works on the one view model;
// which items are there, which are enabled and which image a Transcription item shows follow the view
// model's state as it changes.
class ApplicationMenus final : public QObject {
    Q_OBJECT

public:
    // Fills the window's menu bar; Undo and Redo act on the window's undo stack, update-check outcomes open
    // over `window`.
    ApplicationMenus(RecordingWorkspaceViewModel &viewModel, UpdateController &updater, QUndoStack &undoStack,
                     QMenuBar *menuBar, QWidget *window, QObject *parent = nullptr);

signals:
    // The items the window and the application answer themselves.
    void settingsRequested();
    void quitRequested();
    void toggleSidebarRequested();

private:
    void buildFileMenu(QMenu *menu);
    void buildEditMenu(QMenu *menu, QUndoStack &undoStack);
    void buildViewMenu(QMenu *menu);
    void buildTranscriptionMenu(QMenu *menu);
    QAction *addAction(QMenu *menu, const QString &text, const QKeySequence &shortcut = {});

    void refresh();
    void refreshForgetImportedFolders();
    // The symbol a model's item shows: chosen, installed, or still to be downloaded.
    QString modelImage(WhisperModel model) const;

    RecordingWorkspaceViewModel &m_viewModel;
    UpdateCheckCommand m_updateCheck;
    QAction *m_openIncludedSample = nullptr;
    QAction *m_forgetImportedFolders = nullptr;
    QAction *m_toggleSidebar = nullptr;
    QAction *m_showRecordings = nullptr;
    QAction *m_showTranscripts = nullptr;
    QList<QPair<TranscriptionLanguage, QAction *>> m_languageItems;
    QList<QPair<WhisperModel, QAction *>> m_modelItems;
};
