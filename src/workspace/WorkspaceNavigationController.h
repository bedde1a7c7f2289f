#pragma once

#include "models/MeetingRecording.h"
#include "workspace/Observed.h"
#include "workspace/WorkspaceSurfaceSwitching.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ArchiveHealthRefreshing;
class RecordingsController;
class ReviewSourceSelecting;
class SavedTranscriptOpening;
class ShownTranscriptController;
class ShownTranscriptLeaving;
class StatusReporting;
struct ArchiveHealthItem;

enum class ArchiveScreen;

// Where the window is: whether the sidebar shows, which archive screen stands in place of the recording list,
// and the moves between them. A screen that only switches surfaces subscribes here alone.
class WorkspaceNavigationController : public QObject, public WorkspaceSurfaceSwitching {
    Q_OBJECT

public:
    struct Controllers {
        RecordingsController &recordings;
        ShownTranscriptController &shown;
        ShownTranscriptLeaving &leaving;
        SavedTranscriptOpening &opener;
        ReviewSourceSelecting &review;
        ArchiveHealthRefreshing &archiveHealth;
        StatusReporting &statusAlerts;
    };

    explicit WorkspaceNavigationController(Controllers controllers, QObject *parent = nullptr);
    // Says what the search screen's list holds, for the status line on the way back to it. The archive search
    // is built on this controller, so the workspace wires it afterwards; until then the line is cleared.
    void setArchiveSearchStatusText(std::function<QString()> archiveSearchStatusText)
    {
        m_archiveSearchStatusText = std::move(archiveSearchStatusText);
    }

    // ---- Observed state ----

    bool isSidebarVisible() const { return m_isSidebarVisible.get(); }
    // The frame shows and hides the sidebar; a list that comes or goes shows or hides it too.
    void setSidebarVisible(bool visible) override { m_isSidebarVisible.set(visible); }
    ArchiveScreen archiveScreen() const override { return m_archiveScreen.get(); }
    // Every feature that opens or leaves an archive screen says so here.
    void setArchiveScreen(ArchiveScreen screen) override { m_archiveScreen.set(screen); }
    bool isViewingArchiveSearch() const;
    bool isViewingArchiveHealth() const;
    // A transcript opened from either archive list.
    bool isViewingArchiveSearchResult() const;
    bool isViewingArchiveHealthResult() const;

    // ---- Derived state (computed on every read) ----

    bool isSidebarAvailable() const;
    bool canSwitchWorkspaceSections() const;
    bool canReturnToRecordingChoices() const;
    std::optional<MeetingRecording> recordingForSidebar() const;
    // The listed recording whose folder the shown transcript names.
    std::optional<MeetingRecording> currentTranscriptRecording() const;

    // ---- Moving between surfaces ----

    void showArchiveHealth();
    void showArchiveSearch();
    // Closes the open recording and its transcript for the recording list; only while the list can be shown.
    void returnToRecordingChoices();
    void returnToRecordingChoicesFromArchiveSearch();
    void returnToArchiveSearchResults();
    // Reads the record's transcript on a worker and shows it once read, unless the window moved on meanwhile;
    // `whenShown` runs then.
    void openArchiveHealthItem(const ArchiveHealthItem &item, std::function<void()> whenShown = {});
    // Whether a record opened from the health list is still being read.
    bool isOpeningArchiveHealthItem() const { return m_healthItemOpening.has_value(); }

    // Leaves a transcript opened from an archive list for the recording list: the list it came from no longer
    // shows what it was opened from.
    void forgetOpenedArchiveResult();

signals:
    void isSidebarVisibleChanged();
    void archiveScreenChanged();

private:
    QCoro::Task<> openHealthRecord(QString path, std::optional<QString> reviewSource, std::function<void()> whenShown);

    Controllers m_controllers;
    std::function<QString()> m_archiveSearchStatusText = [] { return QString(); };
    // The open of the record last chosen in the health list, while it is read: one read for an earlier one is
    // dropped.
    std::optional<quint64> m_healthItemOpening;

    Observed<WorkspaceNavigationController, bool> m_isSidebarVisible{
        this, &WorkspaceNavigationController::isSidebarVisibleChanged, true};
    // No archive screen at first; set in the constructor, where the screens are known.
    Observed<WorkspaceNavigationController, ArchiveScreen> m_archiveScreen;
};
