#pragma once

#include "ArchiveHealth.h"

#include <QList>
#include <QWidget>

class ArchiveHealthRow;
class ArchiveMetricTile;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class RecordingWorkspaceViewModel;

// The archive health screen: a local, read-only check of every saved transcript record, of the playback media
// they reference and of the disk space the archive and its models take. Everything it shows is the view
// model's last inspection; it starts inspections through the view model and touches no file itself.
class ArchiveHealthView final : public QWidget {
    Q_OBJECT

public:
    explicit ArchiveHealthView(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

    // "1 local model file measured", "0 local model files measured": the detail of a model storage tile.
    static QString fileCountDetail(qint64 count);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeOverview();
    QWidget *makeStorage();
    QWidget *makeRecords();
    void scheduleRefresh();
    void refresh();
    void showRecords(const QList<ArchiveHealthItem> &items, bool refreshing);

    RecordingWorkspaceViewModel &m_viewModel;
    bool m_isRefreshScheduled = false;

    QPushButton *m_refreshButton = nullptr;
    QProgressBar *m_refreshProgress = nullptr;
    QList<ArchiveMetricTile *> m_summaryTiles;
    QList<ArchiveMetricTile *> m_storageTiles;
    QWidget *m_inspectingRow = nullptr;
    QWidget *m_emptyPanel = nullptr;
    QWidget *m_rowList = nullptr;
    QVBoxLayout *m_rowLayout = nullptr;
    QList<ArchiveHealthRow *> m_rows;
};
