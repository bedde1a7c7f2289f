#pragma once

#include "ArchiveControllersTest.h"
#include "models/SourceArtifact.h"
#include "workspace/ArchiveSearchController.h"

#include <QList>
#include <QString>

// A test of the archive's controllers over numbered meetings saved with the bodies and supporting files the test gives: the ground
// of the archive search tests.
class SearchableArchiveTest : public ArchiveControllersTest {
protected:
    using ArchiveControllersTest::ArchiveControllersTest;

    ArchiveSearchController &search() { return controllers->archiveSearch(); }

    // "Meeting N", saved as a plain transcript of its own folder and updated a day later for each number, so
    // newer ones list first.
    TranscriptDocument save(int number, const QString &body, QList<SourceArtifact> artifacts = {});

    // Both change the search as the search field and the person filter do, and wait until its first hits show:
    // after the stored files changed, the search follows a count on a worker.
    void searchFor(const QString &query);
    void filterByPerson(const std::optional<QUuid> &personID);

    // A caption file kept with a transcript, holding one cue with the text, at "00:04" by Ana.
    static SourceArtifact captionsHolding(const QString &text);
};
