// Any bytes as the search index's file of an archive of two transcripts, read by a later start: the file is only
// a cache, whatever it holds. "@ARCHIVE@" in the input stands for the archive's folder, so that entries can name
// its transcript files. The listing must always succeed with exactly the two files, each with a document and a
// summary that agree, and whatever the index then writes must read back as the same listing.
#include "services/TranscriptSearchIndex.h"
#include "models/TranscriptSummary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "%s\ninput (%lld bytes):\n%s\n", what, static_cast<long long>(input.size()),
                 input.constData());
    std::abort();
}

bool writeFile(const QString &path, const QByteArray &content, const QDateTime &modified)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
        && file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// The archive's two transcripts, written an hour before the index file's date, so that its entries are trusted.
QStringList writeArchive(const QString &root)
{
    QStringList files;
    const QDateTime written(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    for (const QString &title : {QStringLiteral("Alpha"), QStringLiteral("Beta")}) {
        TranscriptDocument document;
        document.recordingFolderPath = QStringLiteral("/meetings/") + title;
        document.title = title;
        document.createdAt = written;
        document.updatedAt = written;
        document.body = QStringLiteral("[00:01] Speaker 1\nThe budget of ") + title;
        const QString path = QDir(root).filePath(QStringLiteral("Transcripts/") + title + QStringLiteral(".quorvane.json"));
        if (!QDir().mkpath(QFileInfo(path).path()) || !writeFile(path, document.toJsonText(QJsonDocument::Indented), written))
            std::abort();
        files.append(path);
    }
    return files;
}

QStringList listed(TranscriptSearchIndex &index, const QStringList &files, const QByteArray &input)
{
    const Result<QList<IndexedTranscript>> entries = index.transcripts([&files] { return Result<QStringList>(files); });
    if (!entries || entries->size() != files.size())
        fail("the listing failed or lost a file", input);
    QStringList titles;
    for (const IndexedTranscript &entry : *entries) {
        if (!files.contains(entry.sourceURL) || !entry.isDecodable())
            fail("an entry names another file or has no document", input);
        const TranscriptDocument transcript = entry.transcript();
        if (entry.summary() != TranscriptSummary::of(transcript))
            fail("an entry's summary is not its document's", input);
        titles.append(transcript.title);
    }
    titles.sort();
    return titles;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir archive(QDir::tempPath() + QStringLiteral("/quorvane-fuzz-XXXXXX"));
    static const QStringList files = writeArchive(archive.path());
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray index = input;
    index.replace("@ARCHIVE@", archive.path().toUtf8());
    const QDir root(archive.path());
    QFile::remove(root.filePath(TranscriptSearchIndex::gramsFileName));
    if (!writeFile(root.filePath(TranscriptSearchIndex::fileName), index, QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)))
        std::abort();

    TranscriptSearchIndex laterStart(archive.path());
    const QStringList titles = listed(laterStart, files, input);
    TranscriptSearchIndex nextStart(archive.path());
    if (listed(nextStart, files, input) != titles)
        fail("what the index wrote lists otherwise", input);
    return 0;
}
