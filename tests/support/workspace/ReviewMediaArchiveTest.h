#pragma once

#include "ArchiveControllersTest.h"
#include "models/TranscriptDocument.h"

#include <QStringList>
#include <QTemporaryDir>

// A test of the archive's controllers whose saved transcripts reference review media in a folder of their own, each file existing
// or missing as the test made it: the ground of the archive health tests.
class ReviewMediaArchiveTest : public ArchiveControllersTest {
protected:
    // A saved transcript of that title whose review sources point at these files of the media folder.
    TranscriptDocument save(const QString &title, const QStringList &mediaFiles = {});
    // An existing media file of that name.
    QString mediaFile(const QString &name);

    QTemporaryDir media;
};
