#pragma once

#include "models/ArchiveHealth.h"
#include "views/archive/ArchiveHealthRow.h"

#include <QList>
#include <QWidget>

class ArchiveHealthController;
class ArchiveHealthRecordList;
class ArchiveMetricTile;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class ArchiveHealthController;
class ReviewController;
class WorkspaceNavigationController;
class WorkspacePlatformPort;

// The archive health screen: a local, read-only check of every saved transcript record, of the playback media
// they reference and of the disk space the archive and its models take. Everything it shows is the last
// inspection of the view model's archive health controller; it starts inspections there and touches no file
// itself.
class ArchiveHealthView final : public QWidget {
    Q_OBJECT

public:
    explicit ArchiveHealthView(ArchiveHealthController &archiveHealth, WorkspaceNavigationController &navigation,
                               WorkspacePlatformPort &platformPort, ReviewController &review,
                               QWidget *parent = nullptr);

    // The record cards, for tests and the benchmark.
    ArchiveHealthRecordList *recordList() const { return m_records; }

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
    void repair(const ArchiveHealthItem &item, ArchiveHealthRow::Action action);
    void scrollToCard(const QRect &card);

    WorkspaceNavigationController &m_navigation;
    WorkspacePlatformPort &m_platformPort;
    ReviewController &m_review;
    ArchiveHealthController &m_health;
    bool m_isRefreshScheduled = false;

    QPushButton *m_refreshButton = nullptr;
    QProgressBar *m_refreshProgress = nullptr;
    QList<ArchiveMetricTile *> m_summaryTiles;
    QList<ArchiveMetricTile *> m_storageTiles;
    QWidget *m_inspectingRow = nullptr;
    QWidget *m_emptyPanel = nullptr;
    ArchiveHealthRecordList *m_records = nullptr;
    QScrollArea *m_scroll = nullptr;
};
