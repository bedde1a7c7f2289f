#pragma once

#include <QWidget>

class ArchiveSearchController;
class PeopleController;
class WorkspaceNavigationController;

// The screen of the transcripts section: the archive search under its title and surface switch.
class SavedTranscriptSearchView final : public QWidget {
    Q_OBJECT

public:
    explicit SavedTranscriptSearchView(WorkspaceNavigationController &navigation,
                                       ArchiveSearchController &archiveSearch, PeopleController &peopleCatalog,
                                       QWidget *parent = nullptr);
};
