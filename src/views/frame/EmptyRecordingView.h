#pragma once

#include <QWidget>

class ArchiveSearchController;
class PeopleController;
class RecordingImportController;
class SampleArchiveController;
class WorkspaceNavigationController;

// The first screen, shown while no recording is listed: import, the sample, the archive.
class EmptyRecordingView final : public QWidget {
    Q_OBJECT

public:
    // The controllers it shows and works on.
    struct Controllers {
        ArchiveSearchController &archiveSearch;
        WorkspaceNavigationController &navigation;
        PeopleController &peopleCatalog;
        RecordingImportController &recordingImport;
        SampleArchiveController &sampleArchive;
    };

    explicit EmptyRecordingView(const Controllers &controllers, QWidget *parent = nullptr);

private:
    Controllers m_controllers;
};
