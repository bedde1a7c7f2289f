#pragma once

#include "models/MeetingRecording.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/Observed.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ArchiveHealthController;
class RecordingsController;
class ReviewController;
class ReviewPlaybackController;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptSessionController;
class UnsavedWrites;
struct ArchiveHealthItem;

// Where the window is: whether the sidebar shows, which archive screen stands in place of the recording list,
// and the moves between them. Leaving the shown transcript for a list goes through here, whichever feature
// leaves it. A screen that only switches surfaces subscribes here alone.
class WorkspaceNavigationController : public QObject {
    Q_OBJECT

public:
    struct Controllers {
        RecordingsController &recordings;
        ShownTranscriptController &shown;
        TranscriptSessionController &session;
        ReviewController &review;
        ArchiveHealthController &archiveHealth;
        ReviewPlaybackController &playback;
        StatusAlertsController &statusAlerts;
        UnsavedWrites &unsavedWrites;
    };

    // A health record's transcript larger than `largestOpenedTranscriptSize` is refused as opening its recording
    // refuses it.
    WorkspaceNavigationController(Controllers controllers, qint64 largestOpenedTranscriptSize,
                                  QObject *parent = nullptr);
    // Says what the search screen's list holds, for the status line on the way back to it. The archive search
    // is built on this controller, so the workspace wires it afterwards; until then the line is cleared.
    void setArchiveSearchStatusText(std::function<QString()> archiveSearchStatusText)
    {
        m_archiveSearchStatusText = std::move(archiveSearchStatusText);
    }

    // ---- Observed state ----

    bool isSidebarVisible() const { return m_isSidebarVisible.get(); }
    // The frame shows and hides the sidebar; a list that comes or goes shows or hides it too.
    void setSidebarVisible(bool visible) { m_isSidebarVisible.set(visible); }
    ArchiveScreen archiveScreen() const { return m_archiveScreen.get(); }
    // Every feature that opens or leaves an archive screen says so here.
    void setArchiveScreen(ArchiveScreen screen) { m_archiveScreen.set(screen); }
    bool isViewingArchiveSearch() const { return archiveScreen() == ArchiveScreen::search; }
    bool isViewingArchiveHealth() const { return archiveScreen() == ArchiveScreen::health; }
    // A transcript opened from either archive list.
    bool isViewingArchiveSearchResult() const
    {
        return archiveScreen() == ArchiveScreen::openedFromSearch || archiveScreen() == ArchiveScreen::openedFromHealth;
    }
    bool isViewingArchiveHealthResult() const { return archiveScreen() == ArchiveScreen::openedFromHealth; }

    // ---- Derived state (computed on every read) ----

    bool isSidebarAvailable() const;
    bool isInTranscriptArchive() const { return archiveScreen() != ArchiveScreen::none; }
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
    bool isOpeningArchiveHealthItem() const { return m_isOpeningHealthItem; }

    // ---- Leaving the shown transcript ----

    // Runs the move away from the shown transcript once the transcript may be left: at once, unless edits of a
    // transcript could not be written; then once they are, or once the user discarded them. Not when the user
    // stays.
    void whenShownTranscriptMayBeLeft(std::function<void()> move);

    // What every way of leaving the shown transcript (closing it, or showing another recording's) must do: its
    // media stops and is let go, and its selected turns are forgotten, since their numbers mean nothing in the
    // next transcript.
    void leaveShownTranscript();
    // Leaving the shown transcript for a list also stops its playback: no sound may go on with no control on
    // screen.
    void closeShownTranscript();
    // Leaves a transcript opened from an archive list for the recording list: the list it came from no longer
    // shows what it was opened from.
    void forgetOpenedArchiveResult();

signals:
    void isSidebarVisibleChanged();
    void archiveScreenChanged();

private:
    Controllers m_controllers;
    std::function<QString()> m_archiveSearchStatusText = [] { return QString(); };
    // Counts the records opened from the health list: a record read for an earlier one is dropped.
    qint64 m_largestOpenedTranscriptSize;
    quint64 m_healthItemOpening = 0;
    bool m_isOpeningHealthItem = false;

    Observed<WorkspaceNavigationController, bool> m_isSidebarVisible{
        this, &WorkspaceNavigationController::isSidebarVisibleChanged, true};
    Observed<WorkspaceNavigationController, ArchiveScreen> m_archiveScreen{
        this, &WorkspaceNavigationController::archiveScreenChanged, ArchiveScreen::none};
};
