/*
 * Installs a bundled sample audio file in the archive folder, keeps it equal to the bundled one
 * and reads the folder back as a recording. An install checks the resource, creates the folder,
 * compares the bytes, writes the file only when needed and then parses the folder. Installing,
 * looking up and removing all take their path from recordingFolderURL, and no result is kept
 * between calls, so each one goes by what is on disk. The transcript is built in memory from fixed
 * text and touches no file.
 */
#include "services/SampleArchiveProvider.h"

#include "platform/ApplicationResources.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "platform/NativePath.h"
#include "platform/OpenedFile.h"
#include "services/RecordingFolderParser.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <system_error>

QString describe(SampleArchiveError error)
{
    switch (error) {
    case SampleArchiveError::missingBundledAudio:
        return QStringLiteral("The included sample audio is missing from Quorvane.");
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new error has no text.
    return {};
}

namespace {

const QString resourceFileName = QStringLiteral("Quorvane Sample.m4a");

// The empty strings become blank lines between the turns once the list is joined. The start times
// must stay within the duration that transcript() sets.
QString sampleBody()
{
    return QStringList{
        QStringLiteral("[00:00] Speaker 1"),
        QStringLiteral("Okay, before we wrap up, can we lock the plan for next week? I’d like archive search in "
                       "the beta by Wednesday."),
        QString(),
        QStringLiteral("[00:06] Speaker 2"),
        QStringLiteral("Yep, I can get that done. I’m finishing the Acorn interview notes today, then I’ll test "
                       "the export flow tomorrow."),
        QString(),
        QStringLiteral("[00:12] Speaker 1"),
        QStringLiteral("Perfect. And could we move the accessibility review to Thursday morning? That gives us a "
                       "little more time for fixes."),
        QString(),
        QStringLiteral("[00:19] Speaker 3"),
        QStringLiteral("Works for me. I’ll run the review and send the final checklist after lunch."),
    }
        .join(QLatin1Char('\n'));
}

// Compared piece by piece so that a large or very different file is not read whole.
Result<bool> sameContents(const QString &firstPath, const QString &secondPath)
{
    // Failing to open the first file is an error, since there is nothing to compare against.
    const Result<OpenedFile> first = OpenedFile::open(firstPath);
    if (!first)
        return std::unexpected(first.error());
    const Result<OpenedFile> second = OpenedFile::open(secondPath);
    // A second file that cannot be opened counts as different, which makes the install write it
    // anew. Equal sizes let one loop bound serve both files.
    if (!second || first->size() != second->size())
        return false;
    constexpr qint64 chunkSize = 64 * 1024;
    QByteArray firstChunk(chunkSize, Qt::Uninitialized);
    QByteArray secondChunk(chunkSize, Qt::Uninitialized);
    // The last piece may be shorter, and the buffers start uninitialized, so only the first length
    // bytes are compared. A file of 150000 bytes is read at 0, 65536 and 131072, the last time for
    // 18928 bytes. A failed read counts as a difference, and two empty files are equal without a
    // read.
    for (qint64 offset = 0; offset < first->size(); offset += chunkSize) {
        const qint64 length = std::min(chunkSize, first->size() - offset);
        if (!first->read(offset, firstChunk.data(), length) || !second->read(offset, secondChunk.data(), length)
            || QByteArrayView(firstChunk).first(length) != QByteArrayView(secondChunk).first(length))
            return false;
    }
    return true;
}

// Looks at the entry itself and does not follow a link, so a link whose target is gone still
// counts as present. A failed query gives false, and the install then goes straight to writing.
bool somethingExists(const QString &path)
{
    std::error_code error;
    return std::filesystem::symlink_status(nativePath(path).toStdString(), error).type() !=
           std::filesystem::file_type::not_found && !error;
}

} // namespace

SampleArchiveProvider::SampleArchiveProvider(std::optional<QString> storageDirectoryOverride)
    : m_storageDirectoryOverride(std::move(storageDirectoryOverride))
{
}

Result<SampleArchiveProvider::Installation> SampleArchiveProvider::installWithRefreshState() const
{
    return installWithRefreshState(applicationResourceFolder());
}

Result<SampleArchiveProvider::Installation>
SampleArchiveProvider::installWithRefreshState(const QString &resourcesFolder) const
{
    const QString resource = QDir(resourcesFolder).filePath(resourceFileName);
    // A folder of this name is turned away as well, as isFile() holds only for a file or a link to
    // one.
    if (!QFileInfo(resource).isFile())
        return std::unexpected(Error::from(SampleArchiveError::missingBundledAudio));

    const Result<QString> folder = recordingFolderURL();
    if (!folder)
        return std::unexpected(folder.error());
    if (VoidResult created = ensureFolder(*folder); !created)
        return std::unexpected(created.error());

    const QString destination = QDir(*folder).filePath(resourceFileName);
    // Stays true when there is no installed file; only a comparison that finds equal bytes clears
    // it and skips the write.
    bool refreshed = true;
    if (somethingExists(destination)) {
        const Result<bool> same = sameContents(resource, destination);
        if (!same)
            return std::unexpected(same.error());
        refreshed = !*same;
    }
    if (refreshed) {
        // Written whole and moved into place, so a reader never meets half an audio file.
        const Result<QByteArray> contents = readFileContents(resource);
        if (!contents)
            return std::unexpected(contents.error());
        if (VoidResult written = writeFileAtomically(destination, *contents); !written)
            return std::unexpected(written.error());
    }

    // Parsed even when nothing was written, so the result describes the folder as it is now.
    Result<QList<MeetingRecording>> recordings = RecordingFolderParser().recordings(*folder);
    if (!recordings)
        return std::unexpected(recordings.error());
    if (recordings->isEmpty())
        return std::unexpected(Error::from(RecordingFolderParserError::noRecordingFiles));
    return Installation{recordings->first(), refreshed};
}

std::optional<MeetingRecording> SampleArchiveProvider::installedRecording() const
{
    // Every failure on this path, and a folder without recordings, ends as none; the reason is
    // dropped.
    const Result<QString> folder = recordingFolderURL();
    if (!folder)
        return std::nullopt;
    const Result<QList<MeetingRecording>> recordings = RecordingFolderParser().recordings(*folder);
    if (!recordings || recordings->isEmpty())
        return std::nullopt;
    return recordings->first();
}

TranscriptDocument SampleArchiveProvider::transcript(const MeetingRecording &recording, const QDateTime &now) const
{
    // The fresh document is made from the recording first, then its title, duration and origin are
    // replaced by the sample's own. The 24 seconds leave room for the last turn, which starts at
    // 00:19.
    TranscriptDocument document = TranscriptDocument::fresh(recording, sampleBody(), now);
    document.title = QStringLiteral("Sample: Product Planning");
    document.audioDurationSeconds = 24.0;
    document.origin = TranscriptDocument::Origin::sample;
    return document;
}

VoidResult SampleArchiveProvider::removeRecording() const
{
    const Result<QString> folder = recordingFolderURL();
    if (!folder)
        return std::unexpected(folder.error());
    std::error_code error;
    // With an error code the call reports failure instead of throwing. A folder that does not
    // exist is no error, so removing twice succeeds. Only the meeting's own folder goes; the
    // Samples and Recordings folders above it stay.
    std::filesystem::remove_all(nativePath(*folder).toStdString(), error);
    if (error)
        return std::unexpected(Error::fileSystem(QStringLiteral("“%1” could not be removed: %2")
                                                     .arg(QFileInfo(*folder).fileName(),
                                                          QString::fromLocal8Bit(error.message().c_str()))));
    return {};
}

Result<QString> SampleArchiveProvider::storageDirectory() const
{
    return archiveFolder(m_storageDirectoryOverride);
}

Result<QString> SampleArchiveProvider::recordingFolderURL() const
{
    const Result<QString> storage = storageDirectory();
    if (!storage)
        return std::unexpected(storage.error());
    // Only joins the path; the folders below the storage folder are created by the install,
    // through ensureFolder.
    return QDir(*storage).filePath(QStringLiteral("Samples/Recordings/Product Planning"));
}
