#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class ArchiveSearchController;
class RecordingListApplying;
class RecordingSelecting;
class RecordingsController;
class SampleArchiveProvider;
class ShownTranscriptController;
class ShownTranscriptLeaving;
class StatusReporting;
class TranscriptFileStore;
class TranscriptSessionController;
class WorkspaceSurfaceSwitching;

// The included sample: opening it (installed on a worker first), resetting it to the transcript it shipped with,
// and removing it. Each says on the status line how it went.
class SampleArchiveController : public QObject {
    Q_OBJECT

public:
    struct Collaborators {
        std::shared_ptr<const TranscriptFileStore> store;
        std::shared_ptr<const SampleArchiveProvider> provider;
        std::function<QDateTime()> now;
    };

    struct Controllers {
        RecordingsController &recordings;
        ShownTranscriptController &shown;
        TranscriptSessionController &session;
        ArchiveSearchController &archiveSearch;
        WorkspaceSurfaceSwitching &surfaces;
        ShownTranscriptLeaving &leaving;
        RecordingSelecting &opening;
        RecordingListApplying &import;
        StatusReporting &statusAlerts;
    };

    SampleArchiveController(Collaborators collaborators, Controllers controllers, QObject *parent = nullptr);

    void openSampleArchive();
    void resetSampleArchive();
    void removeSampleArchive();

private:
    // The sample's transcript is shown, or its recording is open.
    bool isSampleOpen() const;
    // Once its files are gone: the lists, the shown transcript and the status line without the sample.
    void showSampleRemoved();

    Collaborators m_collaborators;
    Controllers m_controllers;
};
