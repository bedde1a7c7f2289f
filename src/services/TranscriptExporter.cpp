/*
 * Renders a transcript as HTML, Markdown or plain text, either returned to the caller or written
 * to a file. Each rendering starts from preparedForExport(), which puts people's names into a
 * copy, so the caller's document stays as it was. exportFile() picks the writer for a format, and
 * temporaryExportURL() makes a folder and a file name before it calls exportFile().
 */
#include "services/TranscriptExporter.h"

#include "models/TranscriptBlock.h"
#include "models/UuidText.h"
#include "platform/FileContents.h"
#include "platform/ProducedFileContents.h"
#include "platform/TemporaryFolder.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptRendering.h"

#include <QDir>
#include <QUuid>

namespace {

VoidResult writeExport(const QString &path, const QByteArray &utf8)
{
    return writeFileAtomically(path, utf8, FileUse::handedOn);
}

} // namespace

TranscriptDocument TranscriptExporter::preparedForExport(const TranscriptDocument &transcript) const
{
    TranscriptDocument prepared = transcript;
    // Without linked people the body goes out exactly as stored. With them it is split into
    // blocks, the names are filled in and the blocks are written back as text, since the
    // renderings read the body.
    if (!prepared.speakerPersonIDs.isEmpty())
        prepared.body = TranscriptBlockParser::serialize(prepared.materializedBlocks(m_personLinks.personResolutions(prepared)));
    return prepared;
}

QString TranscriptExporter::markdown(const TranscriptDocument &transcript) const
{
    return QString::fromUtf8(renderedMarkdown(preparedForExport(transcript)));
}

QString TranscriptExporter::plainText(const TranscriptDocument &transcript) const
{
    return renderedPlainText(preparedForExport(transcript));
}

HTMLReviewContent TranscriptExporter::htmlReviewContent(const TranscriptDocument &transcript) const
{
    return renderedReviewContent(preparedForExport(transcript));
}

VoidResult TranscriptExporter::exportHTML(const TranscriptDocument &transcript, const QString &path) const
{
    // The producer below refers to this copy, so it must live until the write returns. The HTML
    // goes straight to the writer, where Markdown and plain text are first built whole.
    const TranscriptDocument prepared = preparedForExport(transcript);
    return writeFileAtomically(
        path, [&prepared](const ContentWriter &write) { return writeRenderedHTML(prepared, write); }, FileUse::handedOn);
}

VoidResult TranscriptExporter::exportMarkdown(const TranscriptDocument &transcript, const QString &path) const
{
    return writeExport(path, renderedMarkdown(preparedForExport(transcript)));
}

VoidResult TranscriptExporter::exportText(const TranscriptDocument &transcript, const QString &path) const
{
    // plainText() already prepares the document, so it is passed on unprepared.
    return writeExport(path, plainText(transcript).toUtf8());
}

Result<QString> TranscriptExporter::temporaryExportURL(const TranscriptDocument &transcript, TranscriptExportFormat format) const
{
    // The private folder keeps the meeting's text away from other users of the machine; a folder of its own
    // per call keeps two exports of the same title apart.
    const Result<QString> temporary = privateTemporaryFolder();
    if (!temporary)
        return std::unexpected(temporary.error());
    const QString folder = QDir(*temporary).filePath(uuidText(QUuid::createUuid()));
    if (VoidResult created = ensureFolder(folder); !created)
        return std::unexpected(created.error());

    // The title may hold characters that a file name cannot: "Q3: Plan/Budget" becomes "Q3-
    // Plan-Budget", an empty title "Untitled" and ".notes" becomes "_.notes", before the format's
    // extension is added.
    const QString path = QDir(folder).filePath(
        fittedFileName(folder, TranscriptFileStore::plainSaveBaseName(transcript.title), QLatin1Char('.') + fileExtension(format)));
    if (VoidResult written = exportFile(transcript, format, path); !written)
        return std::unexpected(written.error());
    return path;
}

VoidResult TranscriptExporter::exportFile(const TranscriptDocument &transcript, TranscriptExportFormat format,
                                       const QString &path) const
{
    switch (format) {
    case TranscriptExportFormat::html:
        return exportHTML(transcript, path);
    case TranscriptExportFormat::markdown:
        return exportMarkdown(transcript, path);
    case TranscriptExportFormat::text:
        return exportText(transcript, path);
    }
    // Reached only by a value outside the three cases, which a cast can produce; it then fails
    // without touching the path.
    return std::unexpected(Error::failure(QStringLiteral("Unknown export format.")));
}
