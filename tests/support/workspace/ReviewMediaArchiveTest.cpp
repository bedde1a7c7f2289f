/*
 * Saves transcripts that point at review media in a temporary folder, where a file exists only
 * once mediaFile has written it.
 */
#include "ReviewMediaArchiveTest.h"

#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "services/TranscriptFileStore.h"

TranscriptDocument ReviewMediaArchiveTest::save(const QString &title, const QStringList &mediaFiles)
{
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/") + title, title);
    // Only the path is recorded, so naming a file that was never written gives a source whose
    // media is missing.
    for (const QString &file : mediaFiles)
        transcript.reviewMediaSources.append(audioReviewSource(media.filePath(file), file));
    EXPECT_TRUE(store.transcripts().save(transcript));
    return transcript;
}

QString ReviewMediaArchiveTest::mediaFile(const QString &name)
{
    EXPECT_TRUE(writeFileAtomically(media.filePath(name), "audio"));
    return media.filePath(name);
}
