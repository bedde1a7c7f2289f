#pragma once

#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/KeyedRowList.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class RecordingWorkspaceViewModel;
class WatchedFolderBlock;

// The remembered recording folders with their watch settings, and a scan of every watched folder at once.
// Folders are remembered by importing them in the main window: this pane adds and forgets none.
class RecordingInboxSettingsPane final : public QWidget {
    Q_OBJECT

public:
    explicit RecordingInboxSettingsPane(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    void refresh();

    RecordingWorkspaceViewModel &m_viewModel;
    DeferredRefresh m_refresh;
    QLabel *m_noFolders;
    KeyedRowList<QString, WatchedFolderBlock> m_blocks;
    QPushButton *m_checkNow;
};
