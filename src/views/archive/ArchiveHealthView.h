#pragma once

#include "models/ArchiveHealth.h"
#include "views/archive/ArchiveHealthRow.h"

#include <QList>
#include <QWidget>

#include <functional>

class ArchiveHealthController;
class ArchiveHealthRecordList;
class ArchiveMetricTile;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class ArchiveHealthController;
class ReviewController;
class WorkspaceNavigationController;
class WorkspacePlatformPort;

// The archive health screen: a local, read-only check of every saved transcript record, of the playback media
// they reference and of the disk space the archive and its models take. Everything it shows is the last
// inspection of the view model's archive health controller; it starts inspections there and touches no file
// itself.
//
// The screen readies itself ahead of its first showing, a part per turn of the event loop while it is hidden:
// built, then painted once off screen, so that the fonts, glyphs and symbols its first frame needs are loaded by
// then. Shown before that is done, it builds what is left first.
class ArchiveHealthView final : public QWidget {
    Q_OBJECT

public:
    explicit ArchiveHealthView(ArchiveHealthController &archiveHealth, WorkspaceNavigationController &navigation,
                               WorkspacePlatformPort &platformPort, ReviewController &review,
                               QWidget *parent = nullptr);

    // The record cards, for tests and the benchmark; none until the screen is built.
    ArchiveHealthRecordList *recordList() const { return m_records; }
    // Built and painted once: its first showing only fills it.
    bool isReady() const { return m_readyingSteps.isEmpty(); }

    // "1 local model file measured", "0 local model files measured": the detail of a model storage tile.
    static QString fileCountDetail(qint64 count);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs the next step of readying the screen.
    void readyNextPart();
    // What is left of building the screen, at once: it is about to be shown.
    void finishBuilding();
    // Into the page's column, to be painted off screen once the whole screen is built.
    void addSection(QWidget *section, Qt::Alignment alignment = {});
    void placeRecords();
    void paintOffScreen(int band);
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
    // What is left of readying the screen, in order: the building steps first, then the painting ones.
    QList<std::function<void()>> m_readyingSteps;
    qsizetype m_buildingStepsLeft = 0;
    QTimer *m_readyingTimer = nullptr;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_column = nullptr;

    QPushButton *m_refreshButton = nullptr;
    QProgressBar *m_refreshProgress = nullptr;
    QList<ArchiveMetricTile *> m_summaryTiles;
    QList<ArchiveMetricTile *> m_storageTiles;
    QWidget *m_inspectingRow = nullptr;
    QWidget *m_emptyPanel = nullptr;
    ArchiveHealthRecordList *m_records = nullptr;
    QScrollArea *m_scroll = nullptr;
};
